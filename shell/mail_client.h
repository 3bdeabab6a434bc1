// shell/mail_client.h: handing a message to the desktop's mail program (xdg-email), which
// shows it for the user to complete and send; nothing is sent without the user.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct TMailMessage {
  QString Recipient; // may be empty
  QString Subject;
  QString Body;
  QString Attachment; // a file's path, may be empty
};

// MailArguments are the mail program's arguments for the message. The recipient is passed as
// a mailto: address, and only when it looks like one, so no text of a feed or a setting can
// become an option of the program.
QStringList MailArguments(const TMailMessage& message);

// TMailFiles makes the files attached to mails: each in a folder of its own below the
// private temporary folder, so that every mail keeps its own file under a plain name while the
// mail program may still read it; all of them are removed when the TMailFiles goes.
class TMailFiles {
public:
  explicit TMailFiles(std::filesystem::path folder) : fFolder(std::move(folder)) {}
  ~TMailFiles();
  TMailFiles(const TMailFiles&) = delete;
  TMailFiles& operator=(const TMailFiles&) = delete;

  // Make writes a new file of that name holding text; raises Exception when it cannot.
  std::filesystem::path Make(std::string_view name, std::string_view text);

private:
  std::filesystem::path fFolder;
  std::vector<std::filesystem::path> fMade;
};

// SendMail starts the mail program with the message; false when it could not be started.
bool SendMail(const TMailMessage& message);

} // namespace qs
