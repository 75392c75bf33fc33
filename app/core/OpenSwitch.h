// The program's --open switch: a function opened after the login by the launcher's path, its
// --open-arg items applied, and with --screenshot a picture of the window once it has loaded.
#pragma once

#include <string>

class QPixmap;
class QWidget;

namespace fis::app {

// Opens `id` (a metadata form takes `argText` as its parameter text; a built-in window that is
// an OpenArgsTarget applies the items), waits while the window carries "fisBusy" and, when
// `screenshot` is given, saves its picture. Answers the exit status: 1 when nothing opened,
// an item could not be applied or the picture could not be written, with the reason on
// standard error.
int openFunctionSwitch(int id, const std::string& argText, const std::string& screenshot, QWidget* mainWindow);

// The window's picture with the dialogs it has open (a preset that opens one) drawn over it where
// they stand, each kept inside the picture.
QPixmap WindowPicture(QWidget* w);

// Processes events until `w` no longer carries "fisBusy" (or `timeoutMs` passed); false on time-out.
bool waitWhileBusy(QWidget* w, int timeoutMs);

}  // namespace fis::app
