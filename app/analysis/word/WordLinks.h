// What both Word report windows read besides their templates: a company's ledger link.
#pragma once

#include <string>

namespace fis::analysis {

// The connection text of the company's link in use (empty when it has none), from the lookup
// module's links read again, or from a query of its own without the module.
std::string CompanyLinkConnStr(const std::string& companyNumber);

}  // namespace fis::analysis
