// Reading a tax return from a tax-filing product's database: the parameters handed to the
// interface script, the interface of a report and product, the script's answer written into
// the report grid, and the deletion of a report's interfaces.
#pragma once

#include <string>
#include <vector>

#include "ClientDataSet.h"
#include "SheetModel.h"
#include "com/Variant.h"

namespace fis::analysis {

// The nine texts a tax interface script reads (0 "scnn", 1 year, 2 two-digit month, 3 interface
// id, 7 the connection text; the others empty), and the same as a script parameter array.
std::vector<std::string> TaxReportItems(int year, int month, const std::string& interfaceId,
                                        const std::string& connText);
com::Variant TaxReportVector(int year, int month, const std::string& interfaceId, const std::string& connText);

// The product of the default link: its FSystemType as an integer text, "-1" when the dataset
// has no row or the value is not a whole number.
std::string ProductOfLinks(dataset::ClientDataSet& usedLinks);
std::string DefaultLinkProduct();  // of "select FSystemType from zq_DbList where fused = 1"

// The interface of a report for a product: its id ("-1" when there is none) and script.
struct TaxInterface {
  std::string id = "-1";
  std::string script;
};
TaxInterface FindTaxInterface(const std::string& report, const std::string& product);

// Each result row's fvalue into the grid cell its FPosition names; rows naming no cell of the
// grid are skipped. Answers the number of cells written.
int WriteTaxResult(dataset::ClientDataSet& result, sheet::SheetModel& grid);

// The statements that delete every interface of a report number and the entry rows of all of
// them; with no interface of the number, the interface statement alone.
std::vector<std::string> DeleteInterfaceStatements(const std::string& number, bool anyInterface);

}  // namespace fis::analysis
