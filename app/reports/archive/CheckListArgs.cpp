/*
 * Ticks a check list by the code part of each item's text and reads the ticked items back whole,
 * code and name together.
 */
#include "CheckListArgs.h"

#include <QListWidget>

#include "OpenArgs.h"
#include "PickLists.h"
#include "text/Strings.h"

namespace fis::reports {

void CheckListCodes(QListWidget* list, const std::vector<std::string>& codes, const std::string& key) {
  auto codeAt = [list](int i) { return text::trim(ItemCodeOf(list->item(i)->text().toStdString())); };
  // Look up every code before touching a tick, so an unknown one throws with the list unchanged.
  for (const auto& c : codes) {
    bool found = false;
    for (int i = 0; i < list->count() && !found; ++i) found = text::sameText(codeAt(i), c);
    if (!found) throw app::OpenArgError(key + "=" + c + ": 列表中没有此项");
  }
  // An empty code list clears every tick.
  for (int i = 0; i < list->count(); ++i) {
    bool on = false;
    for (const auto& c : codes) on = on || text::sameText(codeAt(i), c);
    list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
}

std::vector<std::string> CheckedItems(const QListWidget* list) {
  std::vector<std::string> out;
  for (int n = 1;; ++n) {
    std::string item = GetCheckedItem(list, n);
    if (item.empty()) break;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace fis::reports
