// shell/desktop_program.h: the desktop program's life: the single-instance check (a second
// start hands its command line to the running copy and ends), the data folder (the start-up
// wizard on a first start), loading behind a splash window, the main window, the event loop,
// and the shutdown order.
#pragma once

#include <string>
#include <vector>

namespace qs {

// RunDesktopProgram runs the program with its arguments (feed addresses) once the
// QApplication exists; returns the exit status.
int RunDesktopProgram(const std::vector<std::string>& arguments);

} // namespace qs
