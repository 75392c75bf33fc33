/*
 * Builds the SQL text for the shared test templates and lists the tables their packages fill.
 * Nothing here runs a statement. Values go into the SQL through app::QuotedSql, so callers pass
 * them unquoted.
 */
#include "TestTemplates.h"

#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::analysis {

std::string TemplateListSql(const std::string& vocationType, const std::string& typeName) {
  return "select FtempNumber as Fnumber,FTempName as Fname from vx_testTemp Where FVocationType=" +
         app::QuotedSql(vocationType) + " and  FtypeName =" + app::QuotedSql(typeName);
}

std::string TestTemplateRowSql(const std::string& number, const std::string& vocationType) {
  return "select * from vx_testTemp where FvocationType=" + app::QuotedSql(vocationType) +
         " and FtempNumber=" + app::QuotedSql(number);
}

std::string DeleteTestTemplateSql(const std::string& number) {
  const std::string q = app::QuotedSql(number);
  std::vector<std::string> lines;
  // Number "T1" gives four DELETE statements, from VX_TESTTEMP to VX_TESTRESULT, each ended by a
  // semicolon and put on its own line with CR LF.
  for (const char* t : {"VX_TESTTEMP", "VX_TESTITEM", "VX_TESTRULES", "VX_TESTRESULT"})
    lines.push_back(std::string("DELETE FROM ") + t + " WHERE FTEMPNUMBER=" + q + ";");
  return text::join(lines, "\r\n");
}

const std::vector<PackageTable>& testTemplateTables() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<PackageTable> t{{"vx_testTemp", "FtempNumber"},
                                           {"vx_testItem", "FtempNumber"},
                                           {"vx_testRules", "FtempNumber"},
                                           {"vx_testResult", "FtempNumber"},
                                           {"vx_testDispStruc", "FTempNumber"}};
  return t;
}

}  // namespace fis::analysis
