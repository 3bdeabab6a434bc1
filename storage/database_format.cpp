// storage/database_format.cpp: the version of a tree file's header.
#include "storage/database_format.h"

#include <charconv>

namespace qs {
namespace {

// NumberOr is the whole text as a decimal number, or fallback when it is not one.
int NumberOr(std::string_view text, int fallback) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return fallback;
  }
  return value;
}

} // namespace

TDatabaseVersion ParseDatabaseVersion(std::string_view header) {
  const size_t blank = header.rfind(' ');
  const std::string_view version =
      blank == std::string_view::npos ? header : header.substr(blank + 1);
  const size_t dot = version.find('.');
  if (dot == std::string_view::npos) {
    return {};
  }
  return {NumberOr(version.substr(0, dot), 1), NumberOr(version.substr(dot + 1), 0)};
}

bool IsKnownDatabaseHeader(std::string_view header) {
  constexpr std::string_view kProduct = "Quillstream ";
  if (!header.starts_with(kProduct)) {
    return false;
  }
  const std::string_view version = header.substr(kProduct.size());
  const std::string_view major = version.substr(0, version.find('.'));
  return NumberOr(major, -1) >= 1;
}

} // namespace qs
