// foundation/text/author.cpp: splitting author fields into name and address.
#include "foundation/text/author.h"

#include "foundation/text/text_util.h"

namespace qs {
namespace {

// Between returns the text after text[open] up to the next close character (or the end).
std::string_view Between(std::string_view text, size_t open, char close) {
  const std::string_view rest = text.substr(open + 1);
  return rest.substr(0, rest.find(close));
}

struct TAuthorParts {
  std::string_view Name, Address;
};

TAuthorParts SplitAuthor(std::string_view author) {
  const size_t lt = author.find('<');
  if (lt != std::string_view::npos)
    return {author.substr(0, lt), Between(author, lt, '>')};
  const size_t paren = author.find('(');
  if (paren != std::string_view::npos)
    return {Between(author, paren, ')'), Trim(author.substr(0, paren))};
  return {author, author};
}

} // namespace

std::string DisplayAuthor(std::string_view author) {
  const TAuthorParts parts = SplitAuthor(author);
  std::string_view name = Trim(parts.Name);
  if (name.starts_with('"'))
    name.remove_prefix(1);
  if (name.ends_with('"'))
    name.remove_suffix(1);
  return std::string(name.empty() ? parts.Address : name);
}

std::string ExtractEmail(std::string_view author) {
  return std::string(SplitAuthor(author).Address);
}

} // namespace qs
