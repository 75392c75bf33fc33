/*
 * Converts between title rows and a client-dataset file. Both functions work through a temporary
 * dataset and must agree on the names FLangID, FTitle and FLogoImg; an empty logo is written as
 * null and read back as empty.
 */
#include "TitleFile.h"

#include <filesystem>

#include "ClientDataSet.h"

namespace fis::app {

std::vector<TitleRow> readTitleFile(const std::string& path) {
  // A missing file means no titles, not an error.
  if (!std::filesystem::exists(path)) return {};
  dataset::ClientDataSet cds;
  cds.loadFromFile(path);
  dataset::Field& lang = cds.fieldByName("FLangID");
  dataset::Field& title = cds.fieldByName("FTitle");
  // A file may lack this column, so it is looked up as a pointer and tested for each row.
  dataset::Field* logo = cds.findField("FLogoImg");
  std::vector<TitleRow> rows;
  for (cds.first(); !cds.eof(); cds.next()) {
    TitleRow t;
    t.langId = lang.asInteger();
    t.title = title.asString();
    if (logo && !logo->isNull()) t.logo = logo->asBytes();
    rows.push_back(std::move(t));
  }
  return rows;
}

void writeTitleFile(const std::string& path, const std::vector<TitleRow>& rows) {
  dataset::ClientDataSet cds;
  cds.fieldDefs() = {{.name = "FLangID", .type = dataset::FieldType::Integer},
                     {.name = "FTitle", .type = dataset::FieldType::String, .size = 100},
                     {.name = "FLogoImg", .type = dataset::FieldType::Blob}};
  cds.createDataSet();
  for (const auto& t : rows)
    cds.appendRecord({com::Variant(static_cast<int32_t>(t.langId)), com::Variant(t.title),
                      t.logo.empty() ? com::Variant::null() : com::Variant(t.logo)});
  cds.mergeChangeLog();
  cds.saveToFile(path);
}

}  // namespace fis::app
