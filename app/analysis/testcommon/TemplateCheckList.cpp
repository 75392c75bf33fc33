/*
 * Keeps a check list down to one ticked template and reports the tick. Rows are loaded with
 * updating_ set, so filling the list reports nothing. Afterwards a tick, by hand or through
 * checkNumber, reaches itemTicked, which clears the other items and calls onChecked.
 */
#include "TemplateCheckList.h"

#include "DataSetHelpers.h"

namespace fis::analysis {

TemplateCheckList::TemplateCheckList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { itemTicked(item); });
}

void TemplateCheckList::load(const std::string& sql) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, sql);
  loadRows(ds);
}

void TemplateCheckList::loadRows(dataset::ClientDataSet& ds) {
  updating_ = true;
  app::FillCodeNameCheckList(ds, this);
  updating_ = false;
}

void TemplateCheckList::itemTicked(QListWidgetItem* item) {
  if (updating_ || item->checkState() != Qt::Checked) return;
  // Each uncheck below emits itemChanged again, and the flag makes those nested calls return at
  // once.
  updating_ = true;
  for (int i = 0; i < count(); ++i)
    if (this->item(i) != item) this->item(i)->setCheckState(Qt::Unchecked);
  updating_ = false;
  setCurrentItem(item);
  if (onChecked) onChecked(item->text().toStdString());
}

std::string TemplateCheckList::checkedText() const {
  for (int i = 0; i < count(); ++i)
    if (item(i)->checkState() == Qt::Checked) return item(i)->text().toStdString();
  return {};
}

std::string TemplateCheckList::checkedNumber() const {
  const std::string t = checkedText();
  return t.substr(0, t.find('|'));
}

bool TemplateCheckList::checkNumber(const std::string& number) {
  for (int i = 0; i < count(); ++i) {
    const std::string t = item(i)->text().toStdString();
    if (t.substr(0, t.find('|')) == number) {
      // setCheckState on an item already checked emits nothing, so the handler is called directly.
      if (item(i)->checkState() == Qt::Checked) itemTicked(item(i));
      else item(i)->setCheckState(Qt::Checked);
      return true;
    }
  }
  return false;
}

}  // namespace fis::analysis
