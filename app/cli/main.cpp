// app/cli/main.cpp: quillstream-cli, the headless front end of Quillstream.
#include "app/cli/cli_options.h"

#include "model/base/exception.h"
#include "qs_version.h"

#include <iostream>

int main(int argc, char** argv) {
  try {
    const qs::cli::TCliOptions options =
        qs::cli::ParseCliOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.ShowVersion) {
      std::cout << "quillstream-cli " QS_VERSION_TEXT "\n";
      return 0;
    }
    if (options.ShowHelp || options.Command.empty()) {
      std::cout << qs::cli::UsageText();
      return options.ShowHelp ? 0 : 2;
    }
    throw qs::Exception("unknown command '" + options.Command + "'");
  } catch (const qs::Exception& e) {
    std::cerr << "quillstream-cli: " << e.Message() << "\n"
              << "Try 'quillstream-cli --help'.\n";
    return 2;
  }
}
