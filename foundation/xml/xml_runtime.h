// foundation/xml/xml_runtime.h: process-wide set-up of libxml2 and libxslt, private to qs_xml.
//
// The libraries are initialised once. The only process-wide hooks (the external entity
// loader, libxslt's generic error sink and default security preferences) are installed
// once and never changed afterwards; what they allow or where they report is decided by
// a scope object that lives on the calling thread's stack, so threads never race on them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qs::xml_detail {

// EnsureXmlRuntime initialises libxml2 and libxslt and installs the hooks; cheap after the
// first call and safe from any thread.
void EnsureXmlRuntime();

// TExternalAccess says which outside resources the current thread's parse or transform may
// read. Nothing is readable by default; the network is never readable.
struct TExternalAccess {
  // Named entity and DTD files: a system or public identifier as written in the document,
  // mapped to the local file that stands in for it.
  std::map<std::string, std::filesystem::path> NamedFiles;
  // Folders whose files may be read (style-sheet imports and document()); canonical paths.
  std::vector<std::filesystem::path> ReadableFolders;
};

// TThreadScope makes an access policy current on this thread and gathers the messages that
// the libraries report outside a parser context (style-sheet compilation, transformation).
// Scopes nest; the innermost one wins.
class TThreadScope {
public:
  explicit TThreadScope(const TExternalAccess& access);
  ~TThreadScope();
  TThreadScope(const TThreadScope&) = delete;
  TThreadScope& operator=(const TThreadScope&) = delete;

  // AddMessage records one library message (trailing line breaks removed).
  void AddMessage(std::string message);
  // Messages joined by line breaks; empty when nothing was reported.
  std::string JoinedMessages() const;

  const TExternalAccess& Access() const { return fAccess; }
  static TThreadScope* Current();

private:
  const TExternalAccess& fAccess;
  std::vector<std::string> fMessages;
  TThreadScope* fOuter;
};

// IsInsideFolders is true when file (made canonical) lies below one of the folders.
bool IsInsideFolders(const std::filesystem::path& file,
                     const std::vector<std::filesystem::path>& folders);

} // namespace qs::xml_detail
