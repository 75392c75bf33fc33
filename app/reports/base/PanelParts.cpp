/*
 * Creates input widgets with the given panel as parent, so Qt frees them with it and callers keep
 * plain pointers. AddPeriodRange builds on SpinBox, which leaves the placing to its caller.
 */
#include "PanelParts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace fis::reports {

QSpinBox* SpinBox(QWidget* owner, const char* name, int lo, int hi, int value) {
  auto* s = new QSpinBox(owner);
  s->setObjectName(name);
  // The range comes first because setValue clamps to it: under the default 0 to 99 a year of 2006
  // would become 99.
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

QListWidget* AddCheckList(QWidget* panel, const char* caption, const char* listName) {
  // This installs the panel's layout, so the panel must not have one yet.
  auto* left = new QVBoxLayout(panel);
  left->setContentsMargins(2, 2, 2, 2);
  left->addWidget(new QLabel(caption, panel));
  auto* list = new QListWidget(panel);
  list->setObjectName(listName);
  left->addWidget(list);
  return list;
}

QComboBox* AddCaptionedCombo(QHBoxLayout* row, QWidget* panel, const char* caption, const char* comboName,
                             int comboWidth) {
  row->addWidget(new QLabel(caption, panel));
  auto* combo = new QComboBox(panel);
  combo->setObjectName(comboName);
  combo->setMinimumWidth(comboWidth);
  row->addWidget(combo);
  return combo;
}

// The two ends are independent: nothing here keeps the first month from lying after the second.
PeriodRange AddPeriodRange(QHBoxLayout* row, QWidget* panel) {
  PeriodRange r{SpinBox(panel, "SpYear1", 2000, 2050, 2006), SpinBox(panel, "SpMonth1", 1, 12, 1),
                SpinBox(panel, "SpYear2", 2000, 2050, 2006), SpinBox(panel, "SpMonth2", 1, 12, 1)};
  row->addWidget(r.year1);
  row->addWidget(new QLabel("年", panel));
  row->addWidget(r.month1);
  row->addWidget(new QLabel("月  至", panel));
  row->addWidget(r.year2);
  row->addWidget(new QLabel("年", panel));
  row->addWidget(r.month2);
  row->addWidget(new QLabel("月", panel));
  row->addStretch();
  return r;
}

}  // namespace fis::reports
