/*
 * Turns the program's flag values into message requests and shows them as Qt boxes. The Show and
 * Ask helpers only choose flags; ShowMsgBox builds the request through messageRequest and hands it
 * to the process's message service. When that service is QtMessageService, show() either opens a
 * box or, where no window can be used, prints the text and answers the default. The caption is
 * looked up for every request, so a changed language or session caption takes effect with the next
 * box.
 */
#include "MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "DataClient.h"
#include "UserInfo.h"
#include "XorScramble.h"

namespace fis::app {

namespace {

// Built-in message captions by language, used while the title file has given none.
struct BuiltinCaption {
  int lang;
  const char* caption;
};
constexpr BuiltinCaption kBuiltinCaptions[] = {
    {2052, "财税分析评估"},
    {1033, "Fiscana Finance and Tax Analysis"},
};

com::MsgIcon iconOf(int flags) {
  // The icon is compared as a whole group of bits, not bit by bit: the warning value 0x30 contains
  // the bits of both error (0x10) and question (0x20).
  switch (flags & 0xF0) {
    case MB_ICONERROR_: return com::MsgIcon::Error;
    case MB_ICONQUESTION_: return com::MsgIcon::Question;
    case MB_ICONWARNING_: return com::MsgIcon::Warning;
    case MB_ICONINFORMATION_: return com::MsgIcon::Information;
    default: return com::MsgIcon::None;
  }
}

QMessageBox::Icon qtIcon(com::MsgIcon i) {
  switch (i) {
    case com::MsgIcon::Error: return QMessageBox::Critical;
    case com::MsgIcon::Warning: return QMessageBox::Warning;
    case com::MsgIcon::Question: return QMessageBox::Question;
    case com::MsgIcon::Information: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

com::MessageRequest messageRequest(const std::string& text, int flags, int timeoutMs) {
  com::MessageRequest r;
  r.text = text;
  r.caption = GetMsgCaption();
  r.icon = iconOf(flags);
  // The buttons sit in the lowest four bits. AskWarnYesNo passes 0x34: 0x30 selects the warning
  // icon and 0x4 the Yes and No buttons, with Yes as default.
  const bool yesNo = (flags & 0xF) == MB_YESNO_;
  r.buttons = yesNo ? com::MsgButtons::YesNo : com::MsgButtons::Ok;
  r.defaultButton = yesNo ? com::kIdYes : com::kIdOk;
  // 0 means no time limit; negative values are taken as that too.
  r.timeoutMs = timeoutMs > 0 ? timeoutMs : 0;
  r.topMost = true;
  return r;
}

int ShowMsgBox(const std::string& text, int flags, int timeoutMs) {
  const int answer = com::showMessage(messageRequest(text, flags | MB_TOPMOST_, timeoutMs));
  // This also turns the Ok of a plain timed box into IDYES_, so callers must not compare a timed
  // answer with IDOK_.
  if (timeoutMs > 0) return answer == IDNO_ ? IDNO_ : IDYES_;
  return answer;
}

void ShowErrorMsg(const std::string& text, int timeoutMs) { ShowMsgBox(text, MB_ICONERROR_, timeoutMs); }
void ShowWarnMsg(const std::string& text, int timeoutMs) { ShowMsgBox(text, MB_ICONWARNING_, timeoutMs); }
void ShowInfoMsg(const std::string& text, int timeoutMs) { ShowMsgBox(text, MB_ICONINFORMATION_, timeoutMs); }
int AskYesNo(const std::string& text, int timeoutMs) {
  return ShowMsgBox(text, MB_ICONQUESTION_ | MB_YESNO_, timeoutMs);
}
int AskWarnYesNo(const std::string& text, int timeoutMs) {
  return ShowMsgBox(text, MB_ICONWARNING_ | MB_YESNO_, timeoutMs);
}

std::string GetMsgCaption() {
  const std::string& scrambled = session().MsgCaption;
  // The session keeps its caption in scrambled form; it is made readable here on each call and is
  // not stored back.
  if (!scrambled.empty()) return XorScramble(scrambled);
  for (const auto& c : kBuiltinCaptions)
    if (c.lang == UserInfo.LangID) return c.caption;
  return {};
}

int QtMessageService::show(const com::MessageRequest& r) {
  // The cast fails when there is no application object or only one without widgets, and a message
  // box cannot be created then.
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  const QString platform = QGuiApplication::platformName();
  if (!app || platform == "offscreen" || platform == "minimal") {
    std::fprintf(stderr, "[%s] %s\n", r.caption.c_str(), r.text.c_str());
    return r.defaultButton;
  }
  QMessageBox box(qtIcon(r.icon), QString::fromStdString(r.caption), QString::fromStdString(r.text));
  if (r.topMost) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  const bool yesNo = r.buttons == com::MsgButtons::YesNo || r.buttons == com::MsgButtons::YesNoCancel;
  if (yesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(r.defaultButton == com::kIdNo ? QMessageBox::No : QMessageBox::Yes);
  } else {
    box.setStandardButtons(r.buttons == com::MsgButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                                  : QMessageBox::Ok);
  }
  const int defaultCode = r.defaultButton;
  // The box is the timer's context object, so a timer still pending when the box is destroyed
  // never fires.
  QPointer<QMessageBox> guard(&box);
  int timedOut = 0;
  if (r.timeoutMs > 0)
    QTimer::singleShot(r.timeoutMs, &box, [guard, &timedOut] {
      if (!guard) return;
      // Set before the box is closed, because the result 0 alone would not tell a time-out from
      // other ways of closing.
      timedOut = 1;
      guard->done(0);
    });
  const int res = box.exec();
  if (timedOut) return defaultCode;
  switch (res) {
    case QMessageBox::Yes: return com::kIdYes;
    case QMessageBox::No: return com::kIdNo;
    case QMessageBox::Cancel: return com::kIdCancel;
    case QMessageBox::Ok: return com::kIdOk;
    // A result that is none of the buttons counts as No in a yes/no box, so closing it never
    // agrees to the question.
    default: return yesNo ? com::kIdNo : com::kIdOk;
  }
}

}  // namespace fis::app
