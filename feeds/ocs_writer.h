// feeds/ocs_writer.h: export of a folder as an OCS directory (the Export command's "*.ocs"
// choice): every feed channel of the subtree becomes one directory entry with one format, in
// the RDF form that TOCS::LoadDirectory reads back.
//
//   <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
//            xmlns:dc="http://purl.org/dc/elements/1.1/"
//            xmlns:ocs="http://alchemy.openjava.org/ocs/directory#">
//     <rdf:Description rdf:about="">
//       <dc:title>folder name</dc:title>
//       <rdf:Description rdf:about="LINK">
//         <dc:title>channel name</dc:title>
//         <dc:description>DESC</dc:description>
//         <ocs:image>IMGURL</ocs:image>
//         <rdf:Description rdf:about="URL">
//           <ocs:language>LANG</ocs:language>
//           <ocs:format>http://my.netscape.com/rdf/simple/0.9/</ocs:format>
//         </rdf:Description>
//       </rdf:Description>
//     </rdf:Description>
//   </rdf:RDF>
//
// Elements with empty text are left out.
#pragma once

#include <filesystem>
#include <string>

namespace qs {

class TFolder;
class TOCS;

// FillOcsFromFolder replaces the directory's contents with the folder: Title = the folder's
// Name, one entry for each feed channel anywhere below it, depth-first in tree order.
void FillOcsFromFolder(TOCS& directory, const TFolder& folder);

// WriteOcs is the OCS text of a directory (UTF-8, indented).
std::string WriteOcs(const TOCS& directory);

// ExportOcs saves the folder as an OCS file, replacing an existing file only once the new
// one is complete. Raises qs::Exception when the file cannot be written (also when its folder
// does not exist: none is created).
void ExportOcs(const TFolder& folder, const std::filesystem::path& fileName);

} // namespace qs
