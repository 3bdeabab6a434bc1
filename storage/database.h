// storage/database.h: TDatabase, the tree files and node files of one data folder: loading
// and saving the channel trees, FlushToDisk, the upgrade of older files, the storage prompt,
// and writing and reading a folder as a channel file or a plain text list.
//
// Everything is written through foundation/base/atomic_file.h, so a target is only ever replaced by
// a complete file. Node files are written before the tree file that names them, so a tree file
// never names a node file that a save has not written. A node whose content was not fully read (a
// tree-only load, or a node file that could not be read and was ignored) never writes its existing
// file over with less. A file that could not be read is copied aside as
// "<name>.bad" before the user is asked what to do about it. Layouts: database_format.h.
//
// The database installs itself as the model's storage prompt (TModelRoots::SetStoragePrompt)
// for its lifetime, so node files read and written by the model come through it as well.
#pragma once

#include "foundation/base/exception.h"
#include "model/folder.h"
#include "model/model_roots.h"
#include "storage/database_format.h"
#include "storage/stamp_journal.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qs {

enum class TStorageOperation { Read, Write };

// TStorageProblem is what the storage prompt shows: a file that could not be read or
// written.
struct TStorageProblem {
  std::string Message; // the error
  std::string Path;    // the file
  TStorageOperation Operation = TStorageOperation::Read;
  std::string BadCopy; // a read's copy of the damaged file ("" when none was made)

  // Text is the prompt's text: "<message>\r\nFile: <path>", and, when a copy was kept,
  // a line naming it.
  std::string Text() const;
};

// TDamagedFile is a tree file that could not be read whole: what was read of it is in its
// root, the file itself is left as it is, and a copy was kept aside.
struct TDamagedFile {
  const TFolder* Root = nullptr;
  std::filesystem::path File;    // the tree file, never written while it is damaged
  std::filesystem::path BadCopy; // its copy ("<file>.bad"; empty when none could be made)
  std::string Message;           // why it could not be read
};

// TStorageQuestion asks the user to abort, retry or ignore.
using TStorageQuestion = std::function<TStorageAnswer(const TStorageProblem& problem)>;

// TDatabaseHooks: what the front end and the higher layers lend to the database.
struct TDatabaseHooks {
  // Prompt asks about a file that cannot be read or written. Without one, a read error is
  // ignored (the file copied aside and the problem kept in Warnings) and a write error goes
  // to the caller as Exception.
  TStorageQuestion Prompt;
  // UpdateDialog is the "Database Update" dialog, shown once before older files are
  // upgraded; false (cancelled) ends the program with EUpdateCancelled. Without one the
  // upgrade goes ahead.
  std::function<bool()> UpdateDialog;
  // ConvertSearchChannel turns an old search channel into a smart folder over `source`
  // (null: the node is no search channel and is not converted). Without it, searched.qsw is
  // kept for a later conversion (OpenDataFolder lends model/search_conversion.h's).
  std::function<std::unique_ptr<TNodeItem>(TNodeItem& searchChannel, TFolder& source)>
      ConvertSearchChannel;
  // DecodeText decodes a text of a very old file with the encoder named by the channel's
  // encoding; without it texts are taken in the fixed 8-bit code page.
  std::function<std::string(const std::string& encoding, const std::string& text)> DecodeText;
};

// EUpdateCancelled ends the program after the user cancelled the database update.
class EUpdateCancelled : public EStorageAbort {
public:
  const char* what() const noexcept override { return "Database update cancelled"; }
};

class TDatabase {
public:
  // The data folder becomes the model's data folder (the node files lie in its Feeds/).
  explicit TDatabase(std::filesystem::path dataFolder, TDatabaseHooks hooks = {});
  ~TDatabase();
  TDatabase(const TDatabase&) = delete;
  TDatabase& operator=(const TDatabase&) = delete;

  const std::filesystem::path& DataFolder() const { return fDataFolder; }
  // AddMyViews names the Views root "My Views" and adds the default view folders and smart
  // folders (Status: Unread, Flagged, Enclosures; Recent: Today, Yesterday, Last Week).
  void AddMyViews(TFolder& views);
  // PathOf is a file of the data folder.
  std::filesystem::path PathOf(const char* fileName) const { return fDataFolder / fileName; }

  // LoadDatabase: a missing file is first created from the (empty) root; then the root's
  // children are cleared, the tree is read (full: node files with their news), the root
  // remembers the file, and files of older versions are upgraded.
  void LoadDatabase(TFolder& root, const std::filesystem::path& path, bool full);
  // SaveDatabase writes the root's tree file; with inlineProperties every property and, when
  // full, every news item goes into it (an exported channel file). Otherwise, with full,
  // every fully loaded node writes its node file first; without full only nodes that have
  // no node file yet get one.
  // Returns false when the tree file was not written because the storage prompt gave it up
  // (Ignore).
  bool SaveDatabase(TFolder& root, const std::filesystem::path& path, bool inlineProperties,
                    bool full);
  // SaveTree is SaveDatabase of a root into the file it was loaded from, after the node files
  // of nodes that have none yet (new nodes); the node files of the others keep their content.
  // Raises Exception when the root has no tree file.
  bool SaveTree(TFolder& root);
  // LoadRoots creates Feeds/ and Favicons/ (not when read-only) and loads the five roots
  // from their files. With a ConvertSearchChannel hook, an old searched.qsw still in the
  // data folder is then converted into the Views root (see ConvertSearched). With full,
  // the stamps journal is merged last; a journal that cannot be read is copied aside,
  // noted in Warnings and taken as empty.
  void LoadRoots(bool full);
  // FlushToDisk saves Channels, Outgoing, My Blogs, Favourites and Views, in this order;
  // a damaged root is passed over (noted in Warnings) and the others are saved. With full,
  // the journal is written afterwards (without the entries the node files took in).
  void FlushToDisk(bool full);
  // Journal holds the stamps of checks that found nothing new; every node file written
  // drops its node's entry (the file holds them now).
  TStampJournal& Journal() { return fJournal; }

  // --- Damaged tree files ----------------------------------------------------------------
  // A tree file that cannot be read whole (a broken or truncated stream, a header of no
  // known version) is copied aside as "<file>.bad" and its root marked damaged: the root
  // holds what could be read, and SaveDatabase of that root into that file raises
  // Exception until the user chooses RestoreBackup or AcceptDamaged. A file of a header this
  // program does not know is neither read nor upgraded.
  bool IsDamaged(const TFolder& root) const;
  const std::vector<TDamagedFile>& DamagedFiles() const { return fDamagedFiles; }
  // NewestBackupOf is the newest copy of the root's tree file in the data folder's backup
  // (DefaultBackupFolder, written before upgrades); nullopt when there is none.
  std::optional<std::filesystem::path> NewestBackupOf(const TFolder& root) const;
  // RestoreBackup puts that backup in place of the damaged file (the damaged file stays
  // as its ".bad" copy) and loads the root from it; raises Exception when there is no
  // backup. The root stays damaged when the backup cannot be read whole either.
  void RestoreBackup(TFolder& root);
  // AcceptDamaged takes what was read as the root's content: the mark goes, and the next
  // save writes the tree file from it.
  void AcceptDamaged(const TFolder& root);

  // --- Read-only use ---------------------------------------------------------------------
  // A read-only database reads everything and writes nothing: no folder or missing file is
  // created, no file is upgraded (files of older versions are shown as read), no ".bad"
  // copy is made, and every save raises Exception.
  void SetReadOnly(bool readOnly) { fReadOnly = readOnly; }
  bool ReadOnly() const { return fReadOnly; }
  // SaveNodeFile writes one node's file (the front end's save of a modified node); false
  // when the node was not fully loaded and its existing file was kept.
  bool SaveNodeFile(TNodeItem& node);
  // DatabaseFileOf is the file a root was loaded from (empty when none).
  std::filesystem::path DatabaseFileOf(const TFolder& root) const;
  // ForgetRoot drops what the database remembers of a root loaded for a while (a wizard's
  // list) before that root is freed.
  void ForgetRoot(const TFolder& root);

  // Export of a folder: as a channel file (every property and news item inline), or as a
  // plain text list of the addresses of the feed channels below it. The file is the user's,
  // not the data folder's: it is written (kExportWrite) also by a read-only database, and a
  // failure raises Exception without the storage prompt, the target left as it was.
  void ExportChannelFile(TFolder& folder, const std::filesystem::path& file);
  void ExportTextList(TFolder& folder, const std::filesystem::path& file);
  // ReadChannelFile reads a channel file into a new folder outside the trees, for an import:
  // its nodes are new nodes of this database (no node file yet, and a fresh GUID wherever
  // theirs is in use). A file that cannot be read whole raises Exception; it is only read.
  std::unique_ptr<TFolder> ReadChannelFile(const std::filesystem::path& file);
  // ReadTextList makes a feed channel of every line of the file that is an address, in a new
  // folder named after the file.
  static std::unique_ptr<TFolder> ReadTextList(const std::filesystem::path& file);

  // ConversionPending is set while a file of version 1.7 or older is being converted
  // (retention waits until it is done).
  bool ConversionPending() const { return fConversionPending; }
  // Warnings lists what was read around (ignored errors, unsafe node file names, ...).
  const std::vector<std::string>& Warnings() const { return fWarnings; }

private:
  class TPhase;
  friend class TPhase;

  // Ask is the storage prompt for one failed read or write of path.
  TStorageAnswer Ask(const std::string& message, const std::string& path);
  // WithPrompt runs a file operation until it succeeds or the prompt says otherwise; false
  // when the file was given up (Ignore).
  bool WithPrompt(const std::filesystem::path& path, TStorageOperation operation,
                  const std::function<void()>& work);
  // ReadTree reads a tree file into root (no creation, no upgrade) and returns its version;
  // nullopt when the file could not be read whole (the root is then marked damaged, unless
  // importing).
  std::optional<TDatabaseVersion> ReadTree(TFolder& root, const std::filesystem::path& path,
                                           bool full, bool importing);
  void SaveNodeFiles(TFolder& root, bool full);
  // TreeFileBytes is the tree file of root: the node files it names, or (inlineProperties)
  // every property, and withNews every news item, inline.
  static std::string TreeFileBytes(TFolder& root, bool inlineProperties, bool withNews);
  // CheckFileNames gives a fresh identity to every node that claims a node file already
  // claimed in the loaded trees.
  void CheckFileNames(TFolder& root);
  // Upgrades (database_upgrade.cpp).
  void RunUpgrades(TFolder& root, const std::filesystem::path& path, TDatabaseVersion version,
                   bool importing);
  void ConvertTexts(TFolder& root);
  void ConvertTree(TFolder& root);
  void UpgradeCompanions();
  // ConvertSearched turns the search channels of an old searched.qsw into smart folders in
  // views (its folders copied as folders), saves views.qsw, and only then deletes the old
  // file and the node files it names, so it runs once. A file that cannot be read whole, or
  // a views root that cannot be saved, keeps it for later.
  void ConvertSearched(TFolder& views);
  // MergeJournal reads the stamps journal into the loaded trees.
  void MergeJournal();
  std::string Decode(const std::string& encoding, const std::string& text) const;

  std::filesystem::path fDataFolder;
  TDatabaseHooks fHooks;
  TStampJournal fJournal;
  TStorageOperation fOperation = TStorageOperation::Read;
  bool fImporting = false;
  bool fUpdateDialogShown = false;
  bool fConversionPending = false;
  // fDamaged holds the files whose read was given up during the current read.
  std::set<std::string> fDamaged;
  std::vector<std::pair<const TFolder*, std::filesystem::path>> fFiles;
  std::vector<std::string> fWarnings;
  std::vector<TDamagedFile> fDamagedFiles;
  bool fReadOnly = false;
  // fTreeFailure is the last failure of a tree file read (message, copy), for the damage
  // mark that ReadTree sets when the read was given up.
  std::string fTreeMessage;
  std::string fTreeCopy;
};

// ForEachNode visits the root and every node below it, a folder before its children.
void ForEachNode(TFolder& root, const std::function<void(TNodeItem&)>& visit);

} // namespace qs
