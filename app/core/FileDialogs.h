// The shared save and open dialogs, and the program's folder and version routines.
#pragma once

#include <string>

namespace fis::app {

// The export dialog: default extension "htm", the given filter or HTML / Excel, and the name
// "Rep_" + today's short date (made safe for a file name) in the work folder. Answers the
// chosen filter index (1-based) and sets `fileName`, or -1 when cancelled.
int SelectExportFile(std::string& fileName, const std::string& filter = {});
// Answers true after OK with the chosen name in `fileName` (a name without "." gets the
// filter's extension); after cancel `fileName` is empty. The title is not shown.
bool SaveFileDialog(const std::string& title, std::string& fileName, const std::string& defaultExt, const std::string& filter);
bool OpenFileDialog(const std::string& title, std::string& fileName, const std::string& defaultExt, const std::string& filter);

// "Name|*.a;*.b|Other|*.c" as a Qt filter "Name (*.a *.b);;Other (*.c)".
std::string qtFileFilter(const std::string& filter);
// The extension a filter gives a name without one: the text from the filter's last "."
// (".xls" for "Excel (*.xls)|*.xls"); empty when it has none.
std::string filterExtension(const std::string& filter);
std::string DefaultExportName(const std::string& shortDate);  // "Rep_<date>" made safe

std::string GetAppDir();
int GetDefFontSize();
std::string GetProgramVersion();

}  // namespace fis::app
