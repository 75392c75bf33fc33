// Parts the report windows build their panels from: a spin box, a captioned check list on the
// left, a caption with a drop-down and a period range "年 月 至 年 月" on top.
#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QSpinBox>

namespace fis::reports {

QSpinBox* SpinBox(QWidget* owner, const char* name, int lo, int hi, int value);

// The caption over a check list (object name `listName`) filling `panel`.
QListWidget* AddCheckList(QWidget* panel, const char* caption, const char* listName = "CheckListBox1");

// A top row of `panel`: the caption and a drop-down (`comboName`, at least `comboWidth` wide).
QComboBox* AddCaptionedCombo(QHBoxLayout* row, QWidget* panel, const char* caption, const char* comboName,
                             int comboWidth);

struct PeriodRange {
  QSpinBox *year1, *month1, *year2, *month2;
};
// The four spin boxes SpYear1, SpMonth1, SpYear2, SpMonth2 (2006-1 .. 2006-1) with their labels,
// then a stretch.
PeriodRange AddPeriodRange(QHBoxLayout* row, QWidget* panel);

}  // namespace fis::reports
