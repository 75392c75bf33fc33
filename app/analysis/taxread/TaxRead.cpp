/*
 * Supplies the database and grid steps behind the tax report window. The default link's product
 * and the report number select an interface, whose id goes into the script's parameter array; the
 * rows the script answers are then written cell by cell. A product that is missing or not a whole
 * number travels as "-1", and lookups that find nothing answer defaults instead of raising an
 * error.
 */
#include "TaxRead.h"

#include <charconv>

#include "CellNames.h"
#include "DataClient.h"
#include "DataSetHelpers.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr int kVectorItems = 9;

std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The field of the first row of a query; `found` false when there is no row.
std::string firstField(const std::string& sql, const char* field, bool blob, bool& found) {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, sql);
  found = ds.active() && !ds.isEmpty();
  if (!found) return {};
  ds.first();
  return blob ? app::BlobFieldToStr(ds, field) : ds.fieldByName(field).asString();
}
}  // namespace

std::vector<std::string> TaxReportItems(int year, int month, const std::string& interfaceId,
                                        const std::string& connText) {
  // Scripts read the items by position, so 4, 5, 6 and 8 must exist although they stay empty.
  std::vector<std::string> v(kVectorItems);
  v[0] = "scnn";
  v[1] = std::to_string(year);
  v[2] = twoDigits(month);
  v[3] = interfaceId.empty() ? "-1" : interfaceId;
  v[7] = connText;
  return v;
}

com::Variant TaxReportVector(int year, int month, const std::string& interfaceId, const std::string& connText) {
  const std::vector<std::string> items = TaxReportItems(year, month, interfaceId, connText);
  // The bounds are inclusive: 0 to 8 makes nine items.
  com::Variant v = com::Variant::array(0, kVectorItems - 1);
  for (int i = 0; i < kVectorItems; ++i) v.atMut(i) = com::Variant(items[i]);
  return v;
}

std::string ProductOfLinks(dataset::ClientDataSet& usedLinks) {
  if (!usedLinks.active() || usedLinks.isEmpty()) return "-1";
  usedLinks.first();
  const std::string t = text::trim(usedLinks.fieldByName("FSystemType").asString());
  int n = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
  // from_chars stops at the first character that is no digit, so "80x" parses as 80; comparing end
  // with the end of the text is what rejects it.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return "-1";
  return std::to_string(n);
}

std::string DefaultLinkProduct() {
  dataset::ClientDataSet ds;
  app::OpenDataSetBySQL(ds, "select FSystemType from zq_DbList where fused = 1");
  return ProductOfLinks(ds);
}

TaxInterface FindTaxInterface(const std::string& report, const std::string& product) {
  // The product is an integer text made by DefaultLinkProduct; anything else finds nothing.
  int n = 0;
  const auto [end, ec] = std::from_chars(product.data(), product.data() + product.size(), n);
  if (product.empty() || ec != std::errc() || end != product.data() + product.size()) return {};
  // The product enters the SQL as the parsed number, never as the text received: "801 or 1=1" has
  // already returned the defaults above.
  const std::string where = " from zq_TaxTableInterface where fnumber = " + app::QuotedSql(report) +
                            " and FVenderID = " + std::to_string(n);
  TaxInterface f;
  bool found = false;
  const std::string id = text::trim(firstField("select FID" + where, "FID", false, found));
  // Without a row, or with a blank FID, the id keeps its default "-1".
  if (found && !id.empty()) f.id = id;
  f.script = firstField("select FScriptText" + where, "FScriptText", true, found);
  return f;
}

int WriteTaxResult(dataset::ClientDataSet& result, sheet::SheetModel& grid) {
  if (!result.active()) return 0;
  dataset::Field& position = result.fieldByName("FPosition");
  dataset::Field& value = result.fieldByName("fvalue");
  int written = 0;
  for (result.first(); !result.eof(); result.next()) {
    const std::string name = text::trim(position.asString());
    const int column = reports::CellColumn(name), row = reports::CellRow(name);
    // "C5" is row 5, column 3. An empty name, "5B" or a cell beyond the template's area is not in
    // the grid, and its row is passed over without being counted.
    if (!grid.contains(row, column)) continue;
    grid.setText(row, column, QString::fromStdString(value.asString()));
    ++written;
  }
  return written;
}

std::vector<std::string> DeleteInterfaceStatements(const std::string& number, bool anyInterface) {
  const std::string quoted = app::QuotedSql(number);
  std::vector<std::string> out;
  // The entry rows must go first: the subselect finds their FIDs through the interface rows, and
  // once those are deleted the entries could no longer be matched.
  if (anyInterface)
    out.push_back("DELETE FROM ZQ_TAXTABLEINTERFACEENTRY WHERE FID in (select FID from ZQ_TAXTABLEINTERFACE where "
                  "FNUMBER=" + quoted + ");");
  out.push_back("DELETE FROM ZQ_TAXTABLEINTERFACE WHERE FNUMBER=" + quoted + ";");
  return out;
}

}  // namespace fis::analysis
