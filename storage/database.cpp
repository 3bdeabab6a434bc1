// storage/database.cpp: loading and saving tree files and node files with the storage
// prompt, the checks on node file names read from files, and FlushToDisk.
#include "storage/database.h"

#include "foundation/base/atomic_file.h"
#include "foundation/base/format.h"
#include "foundation/filer/qs_reader.h"
#include "foundation/filer/qs_writer.h"
#include "model/news_container.h"
#include "storage/data_folder.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

namespace qs {
namespace {

// TRange is a run of bytes to be cut out of a stream.
struct TRange {
  size_t Begin, End;
};

void WalkValue(TQSReader& reader, bool dropAll, std::vector<TRange>& cuts);

// WalkElement walks one element of a list: a FILENAME pair is checked (and marked for
// cutting when its value is not a node file name, or when every one is dropped); any other
// value is walked.
void WalkElement(TQSReader& reader, bool dropAll, std::vector<TRange>& cuts) {
  if (reader.NextValue() != TQSValueType::Ident) {
    WalkValue(reader, dropAll, cuts);
    return;
  }
  const size_t begin = reader.Position();
  if (reader.ReadIdent() != "FILENAME" || reader.EndOfList()) {
    return;
  }
  bool keep = !dropAll;
  try {
    keep = keep && IsNodeFileName(reader.ReadUtf8());
  } catch (const EReadError& error) {
    if (std::string_view(error.what()) != kInvalidPropertyValue) {
      throw;
    }
    keep = false; // a FILENAME that is not a text (already skipped)
  }
  if (!keep) {
    cuts.push_back({begin, reader.Position()});
  }
}

void WalkValue(TQSReader& reader, bool dropAll, std::vector<TRange>& cuts) {
  if (reader.NextValue() != TQSValueType::List) {
    reader.SkipValue();
    return;
  }
  TQSReader::TNesting nesting(reader);
  reader.ReadValue();
  while (!reader.EndOfList()) {
    WalkElement(reader, dropAll, cuts);
  }
  reader.ReadListEnd();
}

// DropFileNames cuts the FILENAME pairs whose value is not "{GUID}.qsn" (with dropAll,
// every one) out of a tree file, so that no name read from a file leads outside Feeds/: such
// a node is read without a node file and gets a fresh name when it is saved. A damaged
// stream is left to the real read, which reports it. Returns how many pairs were cut.
size_t DropFileNames(std::string& bytes, bool dropAll) {
  std::vector<TRange> cuts;
  try {
    TQSReader reader(bytes);
    while (!reader.AtEnd()) {
      WalkElement(reader, dropAll, cuts);
    }
  } catch (const EReadError&) {
  }
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    bytes.erase(cut->Begin, cut->End - cut->Begin);
  }
  return cuts.size();
}

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

} // namespace

// TPhase marks what the database is doing for as long as it lives, so the prompt knows
// whether a failure is a read or a write.
class TDatabase::TPhase {
public:
  TPhase(TDatabase& database, TStorageOperation operation)
      : fDatabase(database), fSaved(database.fOperation) {
    database.fOperation = operation;
  }
  ~TPhase() { fDatabase.fOperation = fSaved; }
  TPhase(const TPhase&) = delete;
  TPhase& operator=(const TPhase&) = delete;

private:
  TDatabase& fDatabase;
  TStorageOperation fSaved;
};

std::string TStorageProblem::Text() const {
  std::string text = Message + "\r\nFile: " + Path;
  if (!BadCopy.empty()) {
    text += "\r\nA copy of the file was kept as " + BadCopy + ".";
  }
  return text;
}

void ForEachNode(TFolder& root, const std::function<void(TNodeItem&)>& visit) {
  visit(root);
  root.ForEach(
      [&](TNodeItem& node) {
        visit(node);
        return true;
      },
      true);
}

TDatabase::TDatabase(std::filesystem::path dataFolder, TDatabaseHooks hooks)
    : fDataFolder(std::move(dataFolder)), fHooks(std::move(hooks)),
      fJournal(fDataFolder / kJournalFile) {
  Roots().SetDataFolder(fDataFolder.string());
  Roots().SetStoragePrompt(
      [this](const std::string& message, const std::string& path) { return Ask(message, path); });
  Roots().SetNodeFileWritten([this](const TNodeItem& node) { fJournal.Forget(node.Guid); });
}

TDatabase::~TDatabase() {
  Roots().SetStoragePrompt({});
  Roots().SetNodeFileWritten({});
}

TStorageAnswer TDatabase::Ask(const std::string& message, const std::string& path) {
  TStorageProblem problem{message, path, fOperation, {}};
  if (fOperation == TStorageOperation::Read && !fImporting && !fReadOnly) {
    problem.BadCopy = CopyAside(path).string();
  }
  fTreeMessage = message;
  fTreeCopy = problem.BadCopy;
  TStorageAnswer answer = TStorageAnswer::Ignore;
  if (fHooks.Prompt) {
    answer = fHooks.Prompt(problem);
  } else if (fOperation == TStorageOperation::Write) {
    throw Exception(problem.Text());
  }
  if (answer == TStorageAnswer::Ignore) {
    fWarnings.push_back(problem.Text());
    if (fOperation == TStorageOperation::Read) {
      fDamaged.insert(path);
    }
  }
  return answer;
}

bool TDatabase::WithPrompt(const std::filesystem::path& path, TStorageOperation operation,
                           const std::function<void()>& work) {
  TPhase phase(*this, operation);
  for (;;) {
    try {
      work();
      return true;
    } catch (const Exception& error) {
      switch (Ask(error.Message(), path.string())) {
      case TStorageAnswer::Retry:
        continue;
      case TStorageAnswer::Ignore:
        return false;
      case TStorageAnswer::Abort:
        throw EStorageAbort();
      }
    }
  }
}

std::optional<TDatabaseVersion>
TDatabase::ReadTree(TFolder& root, const std::filesystem::path& path, bool full, bool importing) {
  TDatabaseVersion version;
  fDamaged.clear();
  const bool savedImporting = fImporting;
  fImporting = importing;
  bool whole = true;
  const std::function<void()> read = [&] {
    root.Children().Clear();
    std::string bytes = ReadWholeFile(path);
    if (const size_t dropped = DropFileNames(bytes, importing); dropped > 0 && !importing) {
      fWarnings.push_back(
          Format("%zu node file names in %s were not of the form {GUID}.qsn; those nodes get "
                 "new node files.",
                 dropped, path.c_str()));
    }
    TQSReader reader(bytes);
    const std::string header = reader.NextValue() == TQSValueType::Ident ? reader.ReadIdent() : "";
    if (!IsKnownDatabaseHeader(header)) {
      throw Exception("The file does not begin with the header of a database of this program "
                      "(\"Quillstream <version>\"); it was not read.");
    }
    version = ParseDatabaseVersion(header);
    reader.SetLegacyTexts(version.AtMost(1, 6));
    if (version.AtMost(1, 7)) {
      fConversionPending = true;
    }
    // The node files the tree names are read together once the tree is read; those read
    // before a failure of the tree file are kept, as a partial tree is.
    TNodeFileBatch nodeFiles;
    try {
      root.ReadNode(reader, full);
    } catch (const EStorageAbort&) {
      throw;
    } catch (...) {
      nodeFiles.Load();
      throw;
    }
    nodeFiles.Load();
  };
  try {
    if (importing) {
      // A file being imported is the user's, not the data folder's: what cannot be read of
      // it fails the import, so nothing half read joins the trees, and no prompt offers to
      // end the program over it.
      TPhase phase(*this, TStorageOperation::Read);
      read();
    } else {
      whole = WithPrompt(path, TStorageOperation::Read, read);
    }
  } catch (...) {
    fImporting = savedImporting;
    throw;
  }
  fImporting = savedImporting;
  ForEachNode(root, [&](TNodeItem& node) {
    if (!node.FileName.empty() && fDamaged.count(node.NodeFilePath()) != 0) {
      node.FullyLoaded = false;
    }
  });
  fDamaged.clear();
  CheckFileNames(root);
  if (!whole) {
    return std::nullopt;
  }
  return version;
}

void TDatabase::CheckFileNames(TFolder& root) {
  std::unordered_set<std::string> claimed;
  Roots().ForEachRoot(root_set::kAll, [&](TFolder& other) {
    if (&other != &root) {
      ForEachNode(other, [&](TNodeItem& node) {
        if (!node.FileName.empty()) {
          claimed.insert(node.FileName);
        }
      });
    }
    return true;
  });
  ForEachNode(root, [&](TNodeItem& node) {
    if (node.FileName.empty() || claimed.insert(node.FileName).second) {
      return;
    }
    fWarnings.push_back(Format("Node \"%s\" named the node file %s of another node; it gets a "
                               "node file of its own.",
                               node.Name.c_str(), node.FileName.c_str()));
    node.FileName.clear();
    node.Guid = TGuid::NewGuid();
    node.FullyLoaded = true;
  });
}

void TDatabase::LoadDatabase(TFolder& root, const std::filesystem::path& path, bool full) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    if (fReadOnly) {
      root.Children().Clear(); // shown empty; the file is not created
      return;
    }
    SaveDatabase(root, path, false, true);
  }
  std::erase_if(fDamagedFiles, [&](const TDamagedFile& damaged) { return damaged.Root == &root; });
  fTreeMessage.clear();
  fTreeCopy.clear();
  const std::optional<TDatabaseVersion> version = ReadTree(root, path, full, false);
  const auto known = std::find_if(fFiles.begin(), fFiles.end(),
                                  [&](const auto& entry) { return entry.first == &root; });
  if (known != fFiles.end()) {
    known->second = path;
  } else {
    fFiles.emplace_back(&root, path);
  }
  if (!version) {
    // What was read stays in the root, but the file keeps everything else: it is not
    // written (nor upgraded) until the user restores its backup or accepts the loss.
    fDamagedFiles.push_back({&root, path, fTreeCopy, fTreeMessage});
    return;
  }
  if (fReadOnly) {
    if (version->Major == 1 && version->AtMost(1, 8)) {
      fWarnings.push_back(Format("%s is of an older version (%d.%d); it is shown as stored, "
                                 "without the conversion an open for writing makes.",
                                 path.c_str(), version->Major, version->Minor));
    }
    fConversionPending = false;
    return;
  }
  RunUpgrades(root, path, *version, false);
}

bool TDatabase::IsDamaged(const TFolder& root) const {
  return std::any_of(fDamagedFiles.begin(), fDamagedFiles.end(),
                     [&](const TDamagedFile& damaged) { return damaged.Root == &root; });
}

std::optional<std::filesystem::path> TDatabase::NewestBackupOf(const TFolder& root) const {
  const std::filesystem::path file = DatabaseFileOf(root);
  if (file.empty()) {
    return std::nullopt;
  }
  // The backup written before an upgrade is a copy of the whole data folder beside it.
  const std::filesystem::path backup = DefaultBackupFolder(fDataFolder) / file.filename();
  std::error_code error;
  if (!std::filesystem::is_regular_file(backup, error)) {
    return std::nullopt;
  }
  return backup;
}

void TDatabase::RestoreBackup(TFolder& root) {
  const std::optional<std::filesystem::path> backup = NewestBackupOf(root);
  const std::filesystem::path file = DatabaseFileOf(root);
  if (!backup) {
    throw Exception(Format("There is no backup of %s in %s.", file.c_str(),
                           DefaultBackupFolder(fDataFolder).c_str()));
  }
  if (fReadOnly) {
    throw Exception("The data folder was opened read-only; nothing is written.");
  }
  const std::string bytes = ReadWholeFile(*backup);
  WithPrompt(file, TStorageOperation::Write, [&] { WriteFileAtomically(file, bytes); });
  LoadDatabase(root, file, true);
}

void TDatabase::AcceptDamaged(const TFolder& root) {
  std::erase_if(fDamagedFiles, [&](const TDamagedFile& damaged) { return damaged.Root == &root; });
}

void TDatabase::ForgetRoot(const TFolder& root) {
  std::erase_if(fFiles, [&](const auto& entry) { return entry.first == &root; });
  AcceptDamaged(root);
}

std::filesystem::path TDatabase::DatabaseFileOf(const TFolder& root) const {
  for (const auto& [folder, path] : fFiles) {
    if (folder == &root) {
      return path;
    }
  }
  return {};
}

bool TDatabase::SaveDatabase(TFolder& root, const std::filesystem::path& path,
                             bool inlineProperties, bool full) {
  if (fReadOnly) {
    throw Exception(
        Format("The data folder was opened read-only; %s is not written.", path.c_str()));
  }
  for (const TDamagedFile& damaged : fDamagedFiles) {
    if (damaged.Root == &root && !inlineProperties) {
      throw Exception(Format(
          "%s could not be read whole (%s), so it is not saved: saving would lose what could "
          "not be read. A copy is kept as %s. Restore its backup, or accept what was read, "
          "before saving.",
          damaged.File.c_str(), damaged.Message.c_str(),
          damaged.BadCopy.empty() ? "(none)" : damaged.BadCopy.c_str()));
    }
  }
  // Outside an export the walk only names the node files; they are written below, before
  // the tree file that names them.
  const std::string bytes = TreeFileBytes(root, inlineProperties, inlineProperties && full);
  if (!inlineProperties) {
    SaveNodeFiles(root, full);
    SyncFolder(fDataFolder / kFeedsFolder);
  }
  return WithPrompt(path, TStorageOperation::Write, [&] { WriteFileAtomically(path, bytes); });
}

bool TDatabase::SaveTree(TFolder& root) {
  const std::filesystem::path file = DatabaseFileOf(root);
  if (file.empty()) {
    throw Exception("the tree of " + root.Name + " has no file to be saved in");
  }
  return SaveDatabase(root, file, false, false);
}

std::string TDatabase::TreeFileBytes(TFolder& root, bool inlineProperties, bool withNews) {
  TQSWriter writer;
  writer.WriteIdent(kDatabaseHeader);
  root.WriteNode(writer, inlineProperties, withNews);
  return writer.Data();
}

void TDatabase::SaveNodeFiles(TFolder& root, bool full) {
  ForEachNode(root, [&](TNodeItem& node) {
    if (full || !IsRegularFile(node.NodeFilePath())) {
      SaveNodeFile(node);
    }
  });
}

bool TDatabase::SaveNodeFile(TNodeItem& node) {
  if (fReadOnly) {
    throw Exception(Format("The data folder was opened read-only; the node file of \"%s\" is "
                           "not written.",
                           node.Name.c_str()));
  }
  if (!node.FullyLoaded && !node.FileName.empty() && IsRegularFile(node.NodeFilePath())) {
    return false;
  }
  TPhase phase(*this, TStorageOperation::Write);
  node.SaveNodeFile(true);
  return true;
}

void TDatabase::LoadRoots(bool full) {
  const std::pair<const char*, const char*> folders[] = {
      {kFeedsFolder, "Can't create feeds folder."}, {"Favicons", "Can't create favicons folder."}};
  for (const auto& [folder, failure] : folders) {
    if (fReadOnly) {
      break;
    }
    std::error_code error;
    std::filesystem::create_directories(fDataFolder / folder, error);
    if (error) {
      throw Exception(failure);
    }
  }
  TModelRoots& roots = Roots();
  LoadDatabase(roots.Channels(), PathOf(kChannelsFile), full);
  LoadDatabase(roots.Outgoing(), PathOf(kOutgoingFile), full);
  LoadDatabase(roots.MyBlogs(), PathOf(kWeblogsFile), full);
  LoadDatabase(roots.Favourites(), PathOf(kFavouritesFile), full);
  LoadDatabase(roots.Views(), PathOf(kViewsFile), full);
  if (fHooks.ConvertSearchChannel) {
    // An old searched.qsw that an upgrade left for later (no converter then, or a views
    // file that could not be saved) is converted now; the upgrade itself converts it first.
    ConvertSearched(roots.Views());
  }
  if (full) {
    MergeJournal();
  }
}

void TDatabase::MergeJournal() {
  TModelRoots& roots = Roots();
  TFolder* const trees[] = {&roots.Channels(), &roots.Outgoing(), &roots.MyBlogs(),
                            &roots.Favourites(), &roots.Views()};
  try {
    fJournal.Load();
    fJournal.MergeInto(trees, std::size(trees));
  } catch (const Exception& error) {
    // Only stamps are lost: the channels are checked early, or fetched in full once.
    TStorageProblem problem{error.Message(), fJournal.File().string(), TStorageOperation::Read, {}};
    if (!fReadOnly) {
      problem.BadCopy = CopyAside(fJournal.File()).string();
    }
    fWarnings.push_back(problem.Text());
    fJournal.Clear();
  }
}

void TDatabase::FlushToDisk(bool full) {
  TModelRoots& roots = Roots();
  const std::pair<TFolder*, const char*> files[] = {{&roots.Channels(), kChannelsFile},
                                                    {&roots.Outgoing(), kOutgoingFile},
                                                    {&roots.MyBlogs(), kWeblogsFile},
                                                    {&roots.Favourites(), kFavouritesFile},
                                                    {&roots.Views(), kViewsFile}};
  for (const auto& [root, file] : files) {
    if (IsDamaged(*root)) {
      fWarnings.push_back(
          Format("%s was not saved: it could not be read whole.", PathOf(file).c_str()));
      continue;
    }
    SaveDatabase(*root, PathOf(file), false, full);
  }
  if (full) {
    fJournal.Write();
  }
}

} // namespace qs
