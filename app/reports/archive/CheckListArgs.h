// Check lists of "code|name" items driven by --open-arg lists and read back in order.
#pragma once

#include <string>
#include <vector>

class QListWidget;

namespace fis::reports {

// Checks exactly the items whose code is among `codes` (compared without regard to case);
// raises app::OpenArgError naming `key` and the first code the list does not hold.
void CheckListCodes(QListWidget* list, const std::vector<std::string>& codes, const std::string& key);
// The checked items in list order.
std::vector<std::string> CheckedItems(const QListWidget* list);

}  // namespace fis::reports
