/*
 * Shows a window over a sheet grid that searches for a text and, in its replace form, changes what
 * it finds. The ShowFindDialog and ShowReplaceDialog functions pick a set of texts by kind and
 * open the window without blocking. Each search reads its options afresh from the buttons, starts
 * from the remembered current cell and moves that cell to the match. The grid and the texts are
 * held by reference, so both must outlive the window.
 */
#include "GridFindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "MessageService.h"

namespace fis::reports {

const FindDialogTexts& ChineseFindTexts() {
  // The texts are filled in by position, so their order must follow the fields of FindDialogTexts;
  // {} marks a role this dialog has no text for. Being static, the set outlives every dialog that
  // refers to it.
  static const FindDialogTexts t{
      "查找", "查找内容：", {}, "方向 ", "范围", "所有单元格", "当前行", "当前列", "特性", "从首字符开始匹配",
      "全字匹配", "通配符", "区分大小写", "忽略HTML标签", "选定范围", "向前(上到下)", "向前(左到右)",
      "向后(下到上)", "向后(右到左)", {}, "确定", "放弃", {}, "没有找到", "没有找到", {}};
  return t;
}

const FindDialogTexts& ChineseReplaceTexts() {
  static const FindDialogTexts t{
      "替换 ", "内容：", "替换为：", "方向", "范围", "所有单元格", "当前行", "当前列", " 特性", "从首字符开始匹配",
      "全字匹配", {}, "区分大小写", "忽略HTML标签", "选定范围", "向前(上到下)", "向前(左到右)", "向后(下到上)",
      "向后(右到左)", "替换时提示", "确认", "放弃", "全部替换", "没有找到", "没有继续找到", "确认替换"};
  return t;
}

const FindDialogTexts& PlainFindTexts() {
  static const FindDialogTexts t{
      "Find", "Text to find:", {}, "Direction", "Scope", "All cells", "Current row", "Current column", "Options",
      "Match from first character", "Whole words", "Wildcards", "Case sensitive", "Ignore HTML tags",
      "Selected range", "Forward (top to bottom)", "Forward (left to right)", "Backward (bottom to top)",
      "Backward (right to left)", {}, "OK", "Cancel", {}, "Not found", "No more found", {}};
  return t;
}

TGridFindDialog::TGridFindDialog(sheet::SheetModel& grid, const FindDialogTexts& t, bool replace, QWidget* parent)
    : QDialog(parent), grid_(grid), texts_(t) {
  setWindowTitle(t.caption);
  auto* lay = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  find_ = new QLineEdit(this);
  form->addRow(t.findLabel, find_);
  if (replace) {
    // Created only for the replace form; replaceAll() takes a null replaceWith_ as the sign of a
    // find dialog.
    replaceWith_ = new QLineEdit(this);
    form->addRow(t.replaceLabel, replaceWith_);
  }
  lay->addLayout(form);
  auto* dir = new QGroupBox(t.direction, this);
  auto* dl = new QVBoxLayout(dir);
  // Not kept as a member: when neither of the other two buttons is checked, the search runs
  // forward, left to right. Sharing one parent makes the three exclusive.
  auto* rows = new QRadioButton(t.forwardLeftRight, dir);
  byColumns_ = new QRadioButton(t.forwardTopDown, dir);
  backward_ = new QRadioButton(t.backwardRightLeft, dir);
  rows->setChecked(true);
  for (auto* b : {rows, byColumns_, backward_}) dl->addWidget(b);
  lay->addWidget(dir);
  auto* opt = new QGroupBox(t.options, this);
  auto* ol = new QVBoxLayout(opt);
  fromFirst_ = new QCheckBox(t.fromFirstChar, opt);
  whole_ = new QCheckBox(t.wholeWords, opt);
  case_ = new QCheckBox(t.caseSensitive, opt);
  for (auto* b : {fromFirst_, whole_, case_}) ol->addWidget(b);
  lay->addWidget(opt);
  auto* buttons = new QDialogButtonBox(this);
  auto* ok = buttons->addButton(t.ok, QDialogButtonBox::AcceptRole);
  if (replace) {
    auto* all = buttons->addButton(t.replaceAll, QDialogButtonBox::ActionRole);
    connect(all, &QPushButton::clicked, this, [this] { replaceAll(); });
  }
  buttons->addButton(t.cancel, QDialogButtonBox::RejectRole);
  // OK leaves the window open, so pressing it again goes on to the next match. In the replace form
  // the cell is changed only after a match and a yes; after a no the match is still the current
  // cell.
  connect(ok, &QPushButton::clicked, this, [this, replace] {
    if (findNext() && replace && app::AskYesNo(texts_.confirmReplace.toStdString()) == com::kIdYes)
      sheet::replaceInCell(grid_, row_, column_, find_->text(), replaceWith_->text(), options());
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  lay->addWidget(buttons);
}

sheet::FindOptions TGridFindDialog::options() const {
  sheet::FindOptions o;
  o.byColumns = byColumns_->isChecked();
  o.backward = backward_->isChecked();
  o.caseSensitive = case_->isChecked();
  o.wholeCell = whole_->isChecked();
  o.fromFirstCharacter = fromFirst_->isChecked();
  return o;
}

// The search works on copies, so a failed one leaves the current cell where it was.
bool TGridFindDialog::findNext() {
  int r = row_, c = column_;
  if (sheet::findNext(grid_, find_->text(), options(), r, c)) {
    row_ = r, column_ = c;
    // Never reset, so once something has been found, later failures show the "no more" text even
    // for a new search text.
    foundOnce_ = true;
    return true;
  }
  app::ShowInfoMsg((foundOnce_ ? texts_.noMoreFound : texts_.notFound).toStdString());
  return false;
}

// Answers the number reported by sheet::replaceAll(). It asks for no confirmation and neither uses
// nor moves the current cell.
int TGridFindDialog::replaceAll() {
  if (!replaceWith_) return 0;
  const int n = sheet::replaceAll(grid_, find_->text(), replaceWith_->text(), options());
  if (n == 0) app::ShowInfoMsg(texts_.notFound.toStdString());
  return n;
}

namespace {
TGridFindDialog* show(sheet::SheetModel& grid, const FindDialogTexts& t, bool replace, QWidget* parent) {
  auto* d = new TGridFindDialog(grid, t, replace, parent);
  // Closing or cancelling deletes the dialog, so a caller must not use the returned pointer after
  // that.
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->show();
  return d;
}
}  // namespace

TGridFindDialog* ShowFindDialog(int kind, sheet::SheetModel& grid, QWidget* parent) {
  if (kind == 1) return show(grid, ChineseFindTexts(), false, parent);
  if (kind == 2) return show(grid, PlainFindTexts(), false, parent);
  return nullptr;
}

TGridFindDialog* ShowReplaceDialog(int kind, sheet::SheetModel& grid, QWidget* parent) {
  // Only kind 1 has replace texts; kind 2, valid for finding, gives null here.
  return kind == 1 ? show(grid, ChineseReplaceTexts(), true, parent) : nullptr;
}

}  // namespace fis::reports
