// The find and replace dialogs of the statement grids, with the Chinese texts of the program.
#pragma once

#include <QDialog>
#include <QString>

#include "SheetFind.h"
#include "SheetModel.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace fis::reports {

// The texts of one dialog, by role.
struct FindDialogTexts {
  QString caption, findLabel, replaceLabel, direction, scope, allCells, currentRow, currentColumn, options,
      fromFirstChar, wholeWords, wildcards, caseSensitive, ignoreHtml, selectedRange, forwardTopDown,
      forwardLeftRight, backwardBottomUp, backwardRightLeft, promptOnReplace, ok, cancel, replaceAll, notFound,
      noMoreFound, confirmReplace;
};
const FindDialogTexts& ChineseFindTexts();
const FindDialogTexts& ChineseReplaceTexts();
const FindDialogTexts& PlainFindTexts();  // the toolkit's own (English) texts

class TGridFindDialog : public QDialog {
 public:
  TGridFindDialog(sheet::SheetModel& grid, const FindDialogTexts& texts, bool replace, QWidget* parent = nullptr);
  // The next match from the current cell; shows "没有找到" (the first time) or the "no more" text.
  bool findNext();
  int replaceAll();
  void setCurrent(int row, int column) { row_ = row, column_ = column; }
  int currentRow() const { return row_; }
  int currentColumn() const { return column_; }
  QLineEdit* findEdit() const { return find_; }
  QLineEdit* replaceEdit() const { return replaceWith_; }

 private:
  sheet::FindOptions options() const;
  sheet::SheetModel& grid_;
  const FindDialogTexts& texts_;
  QLineEdit* find_ = nullptr;
  QLineEdit* replaceWith_ = nullptr;
  QCheckBox *fromFirst_ = nullptr, *whole_ = nullptr, *case_ = nullptr;
  QRadioButton *byColumns_ = nullptr, *backward_ = nullptr;
  int row_ = 0, column_ = 0;
  bool foundOnce_ = false;
};

// Kind 1: the Chinese texts; kind 2 (find only): the toolkit's texts; another kind does nothing.
// Non-modal; the dialog frees itself when closed. Answers the dialog shown, or null.
TGridFindDialog* ShowFindDialog(int kind, sheet::SheetModel& grid, QWidget* parent = nullptr);
TGridFindDialog* ShowReplaceDialog(int kind, sheet::SheetModel& grid, QWidget* parent = nullptr);

}  // namespace fis::reports
