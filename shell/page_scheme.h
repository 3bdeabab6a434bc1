// shell/page_scheme.h: how the browser reaches the program's own pages. Rendered pages are
// served through the private scheme "quillstream-page:" (the page file's name as the path),
// never opened as files: their origin is opaque, so a page cannot read local files, other
// pages of the program, or anything of the web as "same origin". The scheme "qs:" of the
// command links is registered too, so that every command link reaches the browser's
// navigation check (which runs or refuses it) instead of the desktop's protocol handlers.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <filesystem>
#include <optional>

class QWebEngineProfile;

namespace qs {

inline constexpr char kPageScheme[] = "quillstream-page";
inline constexpr char kCommandScheme[] = "qs";

// RegisterPageSchemes registers both schemes with the web engine; it must run before the
// application object is created.
void RegisterPageSchemes();

// PageUrl is the address of a page file; IsProgramPage tells such an address.
QUrl PageUrl(const std::filesystem::path& pageFile, int serial);
bool IsProgramPage(const QUrl& url);

// TPageSchemeHandler answers "quillstream-page:" requests with the page files of folder
// (only names that page files are given) and the prepared template images of its "Images"
// folder (asked for by their absolute path, as the sheets write "/" + AppImagesPath + name);
// "qs:" requests are always refused.
class TPageSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

public:
  TPageSchemeHandler(std::filesystem::path folder, QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

  struct TServed {
    std::filesystem::path File;
    QByteArray Type;
  };
  // FileOf is the file (and its MIME type) that the path of a "quillstream-page:" address
  // names in folder; nullopt for anything else.
  static std::optional<TServed> FileOf(const std::filesystem::path& folder, const QString& path);

  // InstallOn installs the handler on the profile, or points the installed one to folder.
  static void InstallOn(QWebEngineProfile* profile, const std::filesystem::path& folder);

private:
  std::filesystem::path fFolder;
};

} // namespace qs
