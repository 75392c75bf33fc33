// What both Word report windows read besides their templates: a company's ledger link; and
// their tool buttons.
#pragma once

#include <QString>
#include <string>

class QToolBar;
class QToolButton;

namespace fis::analysis {

// The connection text of the company's link in use (empty when it has none), from the lookup
// module's links read again, or from a query of its own without the module.
std::string CompanyLinkConnStr(const std::string& companyNumber);
// A text button for a window's tool bar.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption);

}  // namespace fis::analysis
