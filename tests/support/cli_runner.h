// tests/support/cli_runner.h: runs the real quillstream-cli as a child process, without a
// shell, and captures what it prints.
#pragma once

#include <string>
#include <vector>

namespace qs::test {

struct TCliRun {
  int Status = -1; // the exit status, or -1 when the program did not end normally
  std::string Out;
  std::string Err;
};

// RunCli runs quillstream-cli with the arguments (each passed as it is) and waits for it.
TCliRun RunCli(const std::vector<std::string>& arguments);

} // namespace qs::test
