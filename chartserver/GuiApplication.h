// Painting text and using the clipboard need a Qt GUI application in the process. A program
// with its own QGuiApplication keeps it; a host without one (a script runner, a test) gets
// one made here on first use and kept for the life of the process.
#pragma once

namespace fis::pellow {

// Raises std::runtime_error when the process has a Qt application that is not a GUI one.
void ensureGuiApplication();

}  // namespace fis::pellow
