// The template list of the assessment and evaluation windows: one item "<number>|<name>" per
// template, of which at most one stays checked.
#pragma once

#include <QListWidget>
#include <functional>
#include <string>

#include "ClientDataSet.h"
#include "TestTemplates.h"

namespace fis::analysis {

class TemplateCheckList : public QListWidget {
 public:
  explicit TemplateCheckList(QWidget* parent = nullptr);

  // Reads the list through the session's data-access object (nothing checked afterwards).
  void load(const std::string& sql);
  // Fills the list from rows with Fnumber and Fname.
  void loadRows(dataset::ClientDataSet& ds);

  // The checked item's text and its number (the text before "|"); empty when none.
  std::string checkedText() const;
  std::string checkedNumber() const;
  // Checks the item of a template number (the others are unchecked, the handler runs);
  // false when no item has it.
  bool checkNumber(const std::string& number);

  // Called with the item text when an item becomes the checked one.
  std::function<void(const std::string& itemText)> onChecked;

 private:
  void itemTicked(QListWidgetItem* item);
  bool updating_ = false;
};

}  // namespace fis::analysis
