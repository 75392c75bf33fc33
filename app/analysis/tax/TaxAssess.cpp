/*
 * Builds the texts and SQL that the tax-assessment window needs from plain counts, page indexes
 * and template numbers, and moves its base period and company choices in and out of a GBK ini
 * file. The functions keep no state and do not depend on each other. When settings are loaded, an
 * entry the file lacks keeps the value the struct starts with.
 */
#include "TaxAssess.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TextRoutines.h"
#include "text/IniFile.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {
constexpr const char* kBase = "基期";
constexpr const char* kCompany = "企业信息";
}  // namespace

std::string SuspiciousRateText(int pageOneRows, int hits) {
  const int denominator = pageOneRows == 0 ? 1 : pageOneRows;
  text::CNumericLocale c;
  char buf[64];
  // The factor 100.0 makes this a floating division: 2 hits on 3 rows give 66.67, padded to "
  // 66.67%".
  std::snprintf(buf, sizeof buf, "%6.2f%%", hits * 100.0 / denominator);
  return buf;
}

std::string PageFilter(int pageIndex) {
  // Index 6 is the last filtered page and gives "FtypeName=7"; index 7 and negative indexes get no
  // filter.
  if (pageIndex < 0 || pageIndex >= kFilteredPages) return {};
  return "FtypeName=" + std::to_string(pageIndex + 1);
}

std::vector<std::string> PageCaptions(const std::string& titles, int count) {
  std::vector<std::string> parts = titles.empty() ? std::vector<std::string>{} : text::split(titles, "|");
  std::vector<std::string> out;
  // Surplus titles are dropped: "a|b|c" with a count of 2 gives "a" and "b".
  for (int i = 0; i < count; ++i) out.push_back(i < static_cast<int>(parts.size()) ? parts[i] : std::string());
  return out;
}

std::string TaxPagesSql(const std::string& number) {
  return "select fpagecount,fpageTitle from vx_testTemp Where FtempNumber=" + app::QuotedSql(number);
}

std::string TaxColumnsSql(const std::string& number) {
  return "select * from vx_testDispStruc where FtempType=" + app::QuotedSql(kTaxTemplateType) +
         " and  FTempNumber =" + app::QuotedSql(number) + " order by fxh";
}

DateTypeSettings DateTypeSettings::load(const std::string& path) {
  if (!std::filesystem::exists(path)) std::ofstream(path, std::ios::binary).close();
  text::IniFile ini(path, text::IniEncoding::Gbk);
  ini.load();
  DateTypeSettings s;
  s.baseYear = ini.readInteger(kBase, "基期年", s.baseYear);
  s.baseQuarter = ini.readInteger(kBase, "基期季", s.baseQuarter);
  s.baseMonth = ini.readInteger(kBase, "基期月", s.baseMonth);
  s.province = ini.readString(kCompany, "省", s.province);
  s.area = ini.readString(kCompany, "地区", s.area);
  s.nature = ini.readString(kCompany, "企业性质", s.nature);
  s.size = ini.readString(kCompany, "企业规模", s.size);
  return s;
}

void DateTypeSettings::save(const std::string& path) const {
  text::IniFile ini(path, text::IniEncoding::Gbk);
  // Loading first means the seven values are written over what the file already holds, not into an
  // empty ini.
  ini.load();
  ini.writeInteger(kBase, "基期年", baseYear);
  ini.writeInteger(kBase, "基期季", baseQuarter);
  ini.writeInteger(kBase, "基期月", baseMonth);
  ini.writeString(kCompany, "省", province);
  ini.writeString(kCompany, "地区", area);
  ini.writeString(kCompany, "企业性质", nature);
  ini.writeString(kCompany, "企业规模", size);
  ini.save();
}

}  // namespace fis::analysis
