// foundation/text/author.h: the name and the mail address of an author field
// ("Ann Smith <ann@example.org>", "ann@example.org (Ann Smith)").
#pragma once

#include <string>
#include <string_view>

namespace qs {

// DisplayAuthor is the name of an author field: the text before "<", else the text between
// "(" and ")", else the whole field; trimmed, with one double quote removed at each end.
// An empty name gives the address.
std::string DisplayAuthor(std::string_view author);

// ExtractEmail is the address of an author field: the text between "<" and ">", else the
// trimmed text before "(", else the whole field.
std::string ExtractEmail(std::string_view author);

} // namespace qs
