// shell/site_exchange_dialogs.cpp: the order of the questions of Export Folder... and Import
// Folder..., the formats behind their filter entries, and their messages.
#include "shell/site_exchange_dialogs.h"

#include "foundation/base/notifier.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "model/node_item.h"
#include "session/application_session.h"
#include "session/site_exchange.h"
#include "shell/folder_picker_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include <exception>
#include <optional>

namespace qs {
namespace {

// Pairs a filter text with its format. Its position in a table is the index the choosers report
// back.
struct TFilterEntry {
  const char* Text;
  TExchangeFormat Format;
};

// The chosen entry is mapped back by position, so text and format must stay paired. "opml", the
// default suffix in ExportFolderWithDialogs, matches the first entry.
constexpr TFilterEntry kExportFilters[] = {
    {"OPML files (*.opml)", TExchangeFormat::Opml},
    {"Open Content Syndication Directory (*.ocs)", TExchangeFormat::Ocs},
    {"Quillstream Channels (*.qsw)", TExchangeFormat::Channels},
    {"Plain text feed list (*.txt)", TExchangeFormat::Text},
};

// This table has no OCS entry, so the same index means different formats in the two tables, and
// each caller must use its own.
constexpr TFilterEntry kImportFilters[] = {
    {"OPML files (*.opml)", TExchangeFormat::Opml},
    {"Quillstream Channels (*.qsw)", TExchangeFormat::Channels},
    {"Plain text feed list (*.txt)", TExchangeFormat::Text},
};

template <size_t N> QStringList FilterTexts(const TFilterEntry (&entries)[N]) {
  QStringList texts;
  for (const TFilterEntry& entry : entries) {
    texts << QString::fromLatin1(entry.Text);
  }
  return texts;
}

// FormatOfFilter is the format of a chosen filter entry; none for an index out of range.
template <size_t N>
std::optional<TExchangeFormat> FormatOfFilter(const TFilterEntry (&entries)[N], int index) {
  // A negative index comes from indexOf finding no match (-1), for example when the selected
  // filter text is not in the list.
  if (index < 0 || static_cast<size_t>(index) >= N) {
    return std::nullopt;
  }
  return entries[index].Format;
}

// SuffixOfFilter is the extension of a filter entry's pattern ("opml" of "... (*.opml)").
QString SuffixOfFilter(const QString& filter) {
  // Captures the text between "(*." and ")" with no spaces: "OPML files (*.opml)" gives "opml". No
  // match gives an empty string, which adds no suffix.
  static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^)\\s]+)\\)"));
  const QRegularExpressionMatch match = pattern.match(filter);
  return match.hasMatch() ? match.captured(1) : QString();
}

// TWaitCursor shows the busy cursor while an import or export runs.
class TWaitCursor {
public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  // The destructor restores the cursor even when an import or export throws, so the cursor is not
  // left busy.
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// StartFolder is where the folder question starts: current when it lies in root.
TFolder* StartFolder(TFolder& root, TFolder* current) {
  // A null current folder, or one not under root, starts the question at root.
  return current != nullptr && root.IsAncestorOf(current, true) ? current : &root;
}

QString Plural(int count, const char* one, const char* many) {
  // Plural(1, "channel", "channels") gives "1 channel", and Plural(0, ...) gives "0 channels".
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

// ImportReport is what the box after an import says.
QString ImportReport(const TFolderImport& result, const QString& file) {
  QStringList lines;
  const int known = static_cast<int>(result.AlreadySubscribed.size());
  // A null Added means no folder was created: either every channel was already subscribed (known >
  // 0) or the file held none.
  if (result.Added == nullptr) {
    lines << (known > 0 ? QObject::tr("Nothing new to import from %1: %2 already subscribed.")
                              .arg(file, Plural(known, "channel is", "channels are"))
                        : QObject::tr("%1 holds no channels to import.").arg(file));
  } else {
    lines << QObject::tr("Imported %1 and %2 into the new folder \"%3\".")
                 .arg(Plural(result.Channels, "channel", "channels"),
                      Plural(result.Folders, "folder", "folders"),
                      QString::fromStdString(result.Added->Name));
    if (known > 0) {
      lines << QObject::tr("%1 already subscribed and left out.")
                   .arg(Plural(known, "channel was", "channels were"));
    }
  }
  // The skipped line is added in both cases.
  if (result.Skipped > 0) {
    lines << QObject::tr("%1 of channel kinds this program lacks skipped.")
                 .arg(Plural(result.Skipped, "outline was", "outlines were"));
  }
  return lines.join(QStringLiteral("\n"));
}

} // namespace

QStringList ExportFilters() {
  return FilterTexts(kExportFilters);
}

QStringList ImportFilters() {
  return FilterTexts(kImportFilters);
}

TSiteExchangeChoosers DialogChoosers() {
  TSiteExchangeChoosers choosers;
  choosers.ChooseFolder = &TFolderPickerDialog::PickFolder;
  choosers.ChooseSaveFile = [](QWidget* parent, const QString& caption, const QStringList& filters,
                               const QString& suggestedName, const QString& defaultSuffix) {
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(suggestedName);
    // A name typed without an extension gets the one of the chosen entry.
    QObject::connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog](const QString& filter) { dialog.setDefaultSuffix(SuffixOfFilter(filter)); });
    // Cancel, or no selected file, gives an empty TFileChoice. Callers treat an empty File as
    // cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return TFileChoice{};
    }
    // The filter index is found by looking up the selected filter's text in the list given; it is
    // -1 when the text is not found.
    return TFileChoice{dialog.selectedFiles().front(),
                       static_cast<int>(filters.indexOf(dialog.selectedNameFilter()))};
  };
  choosers.ChooseOpenFile = [](QWidget* parent, const QString& caption,
                               const QStringList& filters) {
    QString selected;
    const QString file = QFileDialog::getOpenFileName(
        parent, caption, QString(), filters.join(QStringLiteral(";;")), &selected);
    return file.isEmpty() ? TFileChoice{}
                          : TFileChoice{file, static_cast<int>(filters.indexOf(selected))};
  };
  choosers.Tell = [](QWidget* parent, bool error, const QString& caption, const QString& text) {
    if (error) {
      QMessageBox::critical(parent, caption, text);
    } else {
      QMessageBox::information(parent, caption, text);
    }
  };
  return choosers;
}

bool ExportFolderWithDialogs(QWidget* parent, TApplicationSession& session, TFolder* current,
                             const TSiteExchangeChoosers& choosers) {
  TFolder& channels = Roots().Channels();
  TFolder* folder = choosers.ChooseFolder(parent, QObject::tr("Select the folder for exporting:"),
                                          channels, StartFolder(channels, current));
  if (folder == nullptr) {
    return false;
  }
  const QString name = QString::fromStdString(folder->Name);
  // Choosing the root itself gets the whole-tree caption. The folder's name is offered as the file
  // name.
  const QString caption = folder == &channels ? QObject::tr("Export whole tree")
                                              : QObject::tr("Export Folder \"%1\"").arg(name);
  const TFileChoice choice =
      choosers.ChooseSaveFile(parent, caption, ExportFilters(), name, QStringLiteral("opml"));
  if (choice.File.isEmpty()) {
    return false;
  }
  const std::optional<TExchangeFormat> format = FormatOfFilter(kExportFilters, choice.Filter);
  // The format is checked before any file is written.
  if (!format) {
    choosers.Tell(parent, true, QObject::tr("Error"), QObject::tr("Unsupported format"));
    return false;
  }
  try {
    TWaitCursor busy;
    ExportFolder(session, *folder, choice.File.toStdString(), *format);
  } catch (const EStorageAbort&) {
    throw;
  } catch (const std::exception& failure) {
    choosers.Tell(parent, true, QObject::tr("Error"), QString::fromUtf8(failure.what()));
    return false;
  }
  return true;
}

TFolder* ImportFolderWithDialogs(QWidget* parent, TApplicationSession& session, TFolder* current,
                                 const TSiteExchangeChoosers& choosers) {
  const TFileChoice choice =
      choosers.ChooseOpenFile(parent, QObject::tr("Import Site Tree"), ImportFilters());
  if (choice.File.isEmpty()) {
    return nullptr;
  }
  const std::optional<TExchangeFormat> format = FormatOfFilter(kImportFilters, choice.Filter);
  if (!format) {
    choosers.Tell(parent, true, QObject::tr("Error"), QObject::tr("Unsupported format"));
    return nullptr;
  }
  TFolder& channels = Roots().Channels();
  TFolder* target = choosers.ChooseFolder(
      parent,
      QObject::tr("Select the folder to place the channels to. New subfolder will be created "
                  "automatically."),
      channels, StartFolder(channels, current));
  if (target == nullptr) {
    return nullptr;
  }
  TFolderImport result;
  try {
    TWaitCursor busy;
    // The result is assigned inside the try, so the busy cursor ends before the report box
    // appears.
    result = ImportFolder(session, *target, choice.File.toStdString(), *format);
  } catch (const EStorageAbort&) {
    throw;
  } catch (const std::exception& failure) {
    choosers.Tell(parent, true, QObject::tr("Error"),
                  QObject::tr("Import Error: %1").arg(QString::fromUtf8(failure.what())));
    return nullptr;
  }
  // The tree is rebuilt only when a folder was added and the session has a window.
  if (result.Added != nullptr && session.Window() != nullptr) {
    session.Window()->Send(msg::kRebuildTree, 0, 0);
  }
  choosers.Tell(parent, false, QObject::tr("Import Folder"),
                ImportReport(result, QFileInfo(choice.File).fileName()));
  // The new folder is returned, or null when nothing was added; the report box has already been
  // shown by then.
  return result.Added;
}

} // namespace qs
