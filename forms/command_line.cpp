// forms/command_line.cpp: the "RSS", "DELAYED" and "feed:" rules of a command line.
#include "forms/command_line.h"

#include <algorithm>
#include <cctype>

namespace qs {
namespace {

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
           // Only text is uppercased, so the second argument must already be uppercase, as every
           // call here passes it.
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

bool StartsIgnoringCase(std::string_view text, std::string_view upper) {
  return text.size() >= upper.size() && EqualsIgnoringCase(text.substr(0, upper.size()), upper);
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Using <= makes a trailing newline yield a final empty line, and empty text yields one empty
  // line. CommandLineAddresses drops both.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    // One trailing CR is stripped, so CR LF text splits the same as LF text.
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// HasScheme: the address begins with a scheme ("https:", "ftp:"), not with a host and port
// ("example.org:8080/feed").
bool HasScheme(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(address[0]))) {
    return false;
  }
  for (const char c : address.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
      return false;
    }
  }
  std::string_view rest = address.substr(colon + 1);
  const size_t digits = rest.find_first_not_of("0123456789");
  const bool port = digits != 0 && (digits == std::string_view::npos || rest[digits] == '/');
  return !port;
}

std::string FeedAddress(std::string_view line) {
  if (!StartsIgnoringCase(line, "FEED:")) {
    return std::string(line);
  }
  line.remove_prefix(5);
  if (line.starts_with("//")) {
    line.remove_prefix(2);
  }
  if (!HasScheme(line)) {
    return "http://" + std::string(line);
  }
  return std::string(line);
}

} // namespace

std::vector<std::string> CommandLineAddresses(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  // Empty lines are removed before the RSS and DELAYED checks, so blank lines ahead of those words
  // do not stop them being dropped.
  std::erase_if(lines, [](std::string_view line) { return line.empty(); });
  auto first = lines.begin();
  if (first != lines.end() && EqualsIgnoringCase(*first, "RSS")) {
    ++first;
  }
  if (first != lines.end() && EqualsIgnoringCase(*first, "DELAYED")) {
    ++first;
  }
  std::vector<std::string> addresses;
  for (; first != lines.end(); ++first) {
    addresses.push_back(FeedAddress(*first));
  }
  return addresses;
}

std::string JoinedArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    if (!text.empty()) {
      // The separator goes only between arguments: one argument comes back unchanged, and none
      // gives empty text.
      text += "\r\n";
    }
    text += argument;
  }
  return text;
}

} // namespace qs
