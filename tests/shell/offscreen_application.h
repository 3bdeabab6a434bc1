// tests/shell/offscreen_application.h: the one Qt application of a window test program.
#pragma once

namespace qs {

// StartOffscreenApplication creates the application on the offscreen platform the first time
// it is called, with the program's page schemes registered (they must be before the
// application exists). The application lives until the program ends: the web engine cannot
// start a second time in one process.
void StartOffscreenApplication();

} // namespace qs
