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
  // The serial makes each page a new address, so showing a page always loads it afresh.
  return QUrl(
      QStringLiteral("%1:%2?%3")
          .arg(QLatin1String(kPageScheme), QString::fromStdString(pageFile.filename().string()))
          .arg(serial));
}

bool IsProgramPage(const QUrl& url) {
  return url.scheme() == QLatin1String(kPageScheme);
}

TPageSchemeHandler::TPageSchemeHandler(std::filesystem::path folder, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), fFolder(std::move(folder)) {}

void TPageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  const std::string name = url.path().toStdString();
  if (url.scheme() != QLatin1String(kPageScheme) || !IsPageFileName(name)) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  std::string bytes;
  try {
    bytes = ReadFileText(fFolder / name);
  } catch (const std::exception&) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(QByteArray::fromStdString(bytes));
  buffer->open(QIODevice::ReadOnly);
  // The page names its encoding (a byte order mark or its meta element).
  job->reply("text/html", buffer);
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
