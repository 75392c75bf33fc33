/*
 * Turns the four box functions into one request to the message service and hands back the id of
 * the button pressed, which only the two question boxes pass on.
 */
#include "ManagerMessages.h"

#include "com/MessageService.h"
#include "XorText.h"

namespace fis::manager {

namespace {
int show(const std::string& text, const std::string& caption, com::MsgIcon icon, com::MsgButtons buttons) {
  com::MessageRequest r;
  r.text = text;
  r.caption = caption;
  r.icon = icon;
  r.buttons = buttons;
  // Yes is preselected in both question boxes, the warning one too, so a caller must word its
  // question for that.
  r.defaultButton = buttons == com::MsgButtons::YesNo ? com::kIdYes : com::kIdOk;
  return com::showMessage(r);
}
}  // namespace

std::string messageCaption() { return XorText(scrambledCaption()); }

void MsgError(const std::string& text) { show(text, messageCaption(), com::MsgIcon::Error, com::MsgButtons::Ok); }
void MsgInfo(const std::string& text) { show(text, messageCaption(), com::MsgIcon::Information, com::MsgButtons::Ok); }
int MsgQuestion(const std::string& text) {
  return show(text, kMainCaption, com::MsgIcon::Question, com::MsgButtons::YesNo);
}
int MsgWarnQuestion(const std::string& text) {
  return show(text, messageCaption(), com::MsgIcon::Warning, com::MsgButtons::YesNo);
}

}  // namespace fis::manager
