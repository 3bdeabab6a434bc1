// forms/command_line.h: the addresses a command line hands to the program, whether it came
// with this start or was forwarded by a second start of the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qs {

// CommandLineAddresses splits the text into lines and returns the feed addresses among them:
// a first line "RSS" (any letter case) is dropped, then a first line "DELAYED"; a line
// beginning with "feed:" (any letter case) loses that prefix and a following "//", and gets
// "http://" in front unless it then begins with a scheme of its own (a host with a port,
// "example.org:8080/rss", has none); any other line is taken as it stands. Empty lines are
// skipped.
std::vector<std::string> CommandLineAddresses(std::string_view text);

// JoinedArguments joins the program's own arguments with CR LF, the form a forwarded
// command line arrives in.
std::string JoinedArguments(const std::vector<std::string>& arguments);

} // namespace qs
