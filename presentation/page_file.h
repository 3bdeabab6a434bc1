// presentation/page_file.h: TPageFile, the file a browser frame shows its rendered pages from,
// and the writing of a content into it (or into a file the user chose).
//
// A page file is "fra" + six random characters + ".html" in the per-user temporary folder,
// created exclusively (a name that exists is never taken over) and readable by the user
// alone; it is deleted with its owner. Writing is retried: ten attempts on one name, then a
// new name, at most ten names; the last failure is raised.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qs {

class TContent;

class TPageFile {
public:
  // The file is created in folder at once. Raises Exception when no file can be created.
  explicit TPageFile(std::filesystem::path folder);
  ~TPageFile();
  TPageFile(const TPageFile&) = delete;
  TPageFile& operator=(const TPageFile&) = delete;

  const std::filesystem::path& Path() const { return fPath; }
  // Renew gives the frame a new page file (the old one is deleted).
  void Renew();

  // Write runs writer on the page file's path with the retries described above; between
  // names the thread yields once. Raises the last failure.
  void Write(const std::function<void(const std::filesystem::path&)>& writer);

private:
  std::filesystem::path fFolder;
  std::filesystem::path fPath;
};

// IsPageFileName: a name the page files are given ("fra??????.html").
bool IsPageFileName(const std::string& name);

// How a written content is to be shown.
enum class TPageTarget {
  StartPage, // nothing to show (kind 0): the start page
  Address,   // navigate to the content's address (kind 1)
  PageFile,  // the page file holds the page
};

// WriteContentPage writes a content into the page file as a frame shows it: a stored page
// byte for byte, ready HTML as UTF-16 with a byte order mark, the content document through
// styleSheet (nothing is written without an existing sheet file). Raises the page file's
// last write failure.
TPageTarget WriteContentPage(TContent& content, const std::filesystem::path& styleSheet,
                             TPageFile& page);

// SaveContent writes a content into a file the user chose: nothing gives an empty file, an
// address an Internet shortcut, pages as WriteContentPage writes them.
void SaveContent(TContent& content, const std::filesystem::path& styleSheet,
                 const std::filesystem::path& file);

// ChooseStyleSheet is the sheet of a page: the node's own style when it names a file in the
// styles folder, else the global style (empty when neither is a file).
std::filesystem::path ChooseStyleSheet(const std::filesystem::path& stylesFolder,
                                       const std::string& nodeStyle,
                                       const std::string& globalStyle);

// ViewStyles are the files of the styles folder whose extension is ".qsxsl" (any letter
// case), by name.
std::vector<std::string> ViewStyles(const std::filesystem::path& stylesFolder);

// BuildStartPage makes the content the start page ("clear": the program's name and home).
void BuildStartPage(TContent& content);

} // namespace qs
