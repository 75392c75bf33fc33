#include "TitleFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "DataPacket.h"
#include "text/IniFile.h"

namespace fis::app {

std::vector<TitleRow> readTitleFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  const com::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const dataset::DataPacket p = dataset::DataPacket::decode(bytes);
  const int fl = p.fieldIndex("FLangID"), ft = p.fieldIndex("FTitle"), fi = p.fieldIndex("FLogoImg");
  if (fl < 0 || ft < 0) throw std::runtime_error("TitleInfo.Dat: FLangID or FTitle missing");
  std::vector<TitleRow> rows;
  for (const auto& r : p.rows) {
    TitleRow t;
    t.langId = r[static_cast<size_t>(fl)].isEmptyOrNull() ? 0 : r[static_cast<size_t>(fl)].toInt32();
    t.title = r[static_cast<size_t>(ft)].toStringOr();
    if (fi >= 0 && r[static_cast<size_t>(fi)].kind() == com::VarKind::Bytes) t.logo = r[static_cast<size_t>(fi)].asBytes();
    rows.push_back(std::move(t));
  }
  return rows;
}

void writeTitleFile(const std::string& path, const std::vector<TitleRow>& rows) {
  dataset::DataPacket p;
  p.fields = {{.name = "FLangID", .type = dataset::FieldType::Integer},
              {.name = "FTitle", .type = dataset::FieldType::String, .size = 100},
              {.name = "FLogoImg", .type = dataset::FieldType::Blob}};
  for (const auto& t : rows)
    p.rows.push_back({com::Variant(static_cast<int32_t>(t.langId)), com::Variant(t.title),
                      t.logo.empty() ? com::Variant::null() : com::Variant(t.logo)});
  const com::Bytes b = p.encode();
  text::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

}  // namespace fis::app
