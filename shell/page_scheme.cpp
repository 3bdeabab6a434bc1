// shell/page_scheme.cpp: the private page scheme and its handler.
#include "shell/page_scheme.h"

#include "foundation/text/text_file.h"
#include "presentation/page_file.h"

#include <QBuffer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace qs {

void RegisterPageSchemes() {
  for (const char* name : {kPageScheme, kCommandScheme}) {
    if (QWebEngineUrlScheme::schemeByName(name).name() == name) {
      continue;
    }
    QWebEngineUrlScheme scheme(name);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // An opaque origin: no access to files, to other program pages or to the web's cookies.
    scheme.setFlags(QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
  }
}

QUrl PageUrl(const std::filesystem::path& pageFile, int serial) {
  // The serial makes each page a new address, so showing a page always loads it afresh. The
  // path begins with "/" so that the page's root-relative references (the template images,
  // "/" + AppImagesPath + name) lead back to this scheme.
  return QUrl(
      QStringLiteral("%1:/%2?%3")
          .arg(QLatin1String(kPageScheme), QString::fromStdString(pageFile.filename().string()))
          .arg(serial));
}

bool IsProgramPage(const QUrl& url) {
  return url.scheme() == QLatin1String(kPageScheme);
}

TPageSchemeHandler::TPageSchemeHandler(std::filesystem::path folder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), fFolder(std::move(folder)) {}

std::optional<TPageSchemeHandler::TServed>
TPageSchemeHandler::FileOf(const std::filesystem::path& folder, const QString& path) {
  if (!path.startsWith('/')) {
    return std::nullopt;
  }
  const std::filesystem::path asked(path.toStdString());
  const std::string name = asked.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return std::nullopt;
  }
  if (asked.parent_path() == "/" && IsPageFileName(name)) {
    return TServed{folder / name, "text/html"};
  }
  // A template image: only a plain file name directly inside the images folder.
  const std::filesystem::path images = (folder / "Images").lexically_normal();
  if (asked.parent_path().lexically_normal() != images) {
    return std::nullopt;
  }
  static const std::pair<const char*, const char*> kTypes[] = {
      {".bmp", "image/bmp"},    {".png", "image/png"},   {".gif", "image/gif"},
      {".jpg", "image/jpeg"},   {".jpeg", "image/jpeg"}, {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"}, {".webp", "image/webp"},
  };
  const QString extension = QString::fromStdString(asked.extension().string()).toLower();
  for (const auto& [suffix, type] : kTypes) {
    if (extension == QLatin1String(suffix)) {
      return TServed{images / name, type};
    }
  }
  return std::nullopt;
}

void TPageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  const std::optional<TServed> served =
      url.scheme() == QLatin1String(kPageScheme) ? FileOf(fFolder, url.path()) : std::nullopt;
  if (!served) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  std::string bytes;
  try {
    bytes = ReadFileText(served->File);
  } catch (const std::exception&) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(QByteArray::fromStdString(bytes));
  buffer->open(QIODevice::ReadOnly);
  // A page names its encoding (a byte order mark or its meta element).
  job->reply(served->Type, buffer);
}

void TPageSchemeHandler::InstallOn(QWebEngineProfile* profile,
                                   const std::filesystem::path& folder) {
  auto* installed = qobject_cast<TPageSchemeHandler*>(
      const_cast<QWebEngineUrlSchemeHandler*>(profile->urlSchemeHandler(kPageScheme)));
  if (installed != nullptr) {
    installed->fFolder = folder;
    return;
  }
  profile->installUrlSchemeHandler(kPageScheme, new TPageSchemeHandler(folder, profile));
  profile->installUrlSchemeHandler(kCommandScheme, new TPageSchemeHandler(folder, profile));
}

} // namespace qs
