// shell/mail_client.cpp: the message handed to xdg-email.
#include "shell/mail_client.h"

#include "foundation/base/exception.h"
#include "foundation/text/text_file.h"

#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <cstdlib>

namespace qs {

// Builds the xdg-email command line for a message and starts it detached, while TMailFiles keeps
// each attachment's temporary folder until it is destroyed. The subject is always passed. Body and
// attachment are added only when they are not empty, and a recipient only when it looks like one
// address.
QStringList MailArguments(const TMailMessage& message) {
  QStringList arguments{QStringLiteral("--utf8"), QStringLiteral("--subject"), message.Subject};
  if (!message.Body.isEmpty()) {
    arguments << QStringLiteral("--body") << message.Body;
  }
  if (!message.Attachment.isEmpty()) {
    arguments << QStringLiteral("--attach") << message.Attachment;
  }
  // Rejects whitespace, angle brackets, quotes and a second @, and a leading '-' that xdg-email
  // could read as an option: "a@b" passes, "-x@b" does not.
  static const QRegularExpression address(
      QStringLiteral("^[^@\\s<>\"-][^@\\s<>\"]*@[^@\\s<>\"]+$"));
  const QString recipient = message.Recipient.trimmed();
  if (address.match(recipient).hasMatch()) {
    arguments << QStringLiteral("mailto:") +
                     QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@"));
  }
  return arguments;
}

TMailFiles::~TMailFiles() {
  for (const std::filesystem::path& folder : fMade) {
    std::error_code ignored;
    // Errors are ignored so the destructor cannot throw.
    std::filesystem::remove_all(folder, ignored);
  }
}

std::filesystem::path TMailFiles::Make(std::string_view name, std::string_view text) {
  std::string pattern = (fFolder / "mail-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so pattern names the new folder. Each attachment gets
  // its own folder, so equal file names do not clash.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw Exception("Can't create a file for the mail in " + fFolder.string());
  }
  fMade.emplace_back(pattern);
  const std::filesystem::path file = fMade.back() / std::string(name);
  WriteFileText(file, text, true);
  return file;
}

bool SendMail(const TMailMessage& message) {
  return QProcess::startDetached(QStringLiteral("xdg-email"), MailArguments(message));
}

} // namespace qs
