// The manager's message boxes, through the process's message service. The error, warning
// and information boxes carry the unscrambled caption; the question box the main window's.
#pragma once

#include <string>

namespace fis::manager {

inline constexpr const char* kMainCaption = "帐套维护";

void MsgError(const std::string& text);
void MsgInfo(const std::string& text);
int MsgQuestion(const std::string& text);      // IDYES 6 / IDNO 7
int MsgWarnQuestion(const std::string& text);  // IDYES 6 / IDNO 7
std::string messageCaption();

}  // namespace fis::manager
