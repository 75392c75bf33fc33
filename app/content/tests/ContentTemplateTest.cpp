// A set the manager makes comes from acctTemplate.dat, which the build writes with the content
// applied: restored, it holds the content's rows table by table as an apply writes them.
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentFixture.h"
#include "DbConnection.h"
#include "FirebirdConnection.h"
#include "FirebirdServices.h"

namespace fis::content::testing {
namespace {

// The content's rows of each table, without the ids a set hands out (header ids, template ids).
const char* const kContentQueries[] = {
    "select Fnumber, Fname, FgroupCount, Fsystem, FtypeName from zq_TableManage where Fnumber in "
    "('BALANCE','PROFIT','CASHFLOW','ANALYSIS','DUPON','Tax-2005-cwzb','GXXS-BZ','DXPJ') order by 1",
    "select p.* from zq_ColProperty p join zq_TableManage t on t.Fnumber=p.Fnumber where t.FtypeName='标准表' or "
    "t.Fnumber in ('BALANCE','PROFIT','CASHFLOW','ANALYSIS','DUPON') order by 1, 2",
    "select * from zq_ColCode where Fnumber in ('BALANCE','PROFIT','CASHFLOW','ANALYSIS','DUPON','Tax-2005-cwzb',"
    "'GXXS-BZ','DXPJ') order by 1, 2, 3",
    "select * from zq_KeyItemTable where Fnumber in ('BALANCE','PROFIT','CASHFLOW','ANALYSIS','DUPON','Tax-2005-cwzb',"
    "'GXXS-BZ','DXPJ') order by 2, 1",
    "select * from zq_DataArea where Fnumber in ('BALANCE','PROFIT','CASHFLOW','ANALYSIS','DUPON','Tax-2005-cwzb',"
    "'GXXS-BZ','DXPJ') order by 1, 2",
    "select * from zq_TitleArea where Fnumber in ('BALANCE','PROFIT','CASHFLOW','ANALYSIS','DUPON','Tax-2005-cwzb',"
    "'GXXS-BZ','DXPJ') order by 1",
    "select * from ZQ_TABLEFORMULARTEMP where Fnumber in ('BALANCE','PROFIT','CASHFLOW','ANALYSIS','DUPON',"
    "'Tax-2005-cwzb','GXXS-BZ','DXPJ') order by 1, 2, 3",
    // The workbooks carry the time they were written: their presence is compared.
    "select Fnumber, FtypeId, Fname, octet_length(FsFile) > 1000 from zq_TableDispTemp where Fnumber in ('BALANCE','PROFIT',"
    "'CASHFLOW','ANALYSIS','DUPON','Tax-2005-cwzb','GXXS-BZ','DXPJ') order by 1, 2",
    "select * from zq_TableVerify where Fnumber in ('BALANCE','PROFIT','CASHFLOW') order by 1, 3",
    "select FvocationType, FtempNumber, Fnumber, FType, FArea from zq_LibStandard where FtempNumber in ('NSPG-001', "
    "'GXXS-001') order by 1, 2, 3, 4",
    "select h.FvocationType, h.FtempNumber, h.FType, e.fentryid, e.Fposition, e.FRow, e.Fvalue from "
    "zq_LibStandardentry e join zq_LibStandard h on h.Finterid=e.FinterId where h.FtempNumber in ('NSPG-001', "
    "'GXXS-001') order by 1, 2, 3, 4",
    "select * from zq_indexLib where FvocationNumber in ('0000','0101') order by 1, 6",
    "select * from zq_dupontprintrelation order by 1",
    "select * from vx_vocation where FNumber='0000'",
};

// Opens its own connection to the file, apart from the session, so the same reader serves the
// restored set and the applied one. Each row becomes one line of text, which lets a failed
// comparison print readable rows.
std::vector<std::string> dump(const std::string& database, const std::string& sql) {
  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.database = database;
  auto c = dbx::openConnection(p);
  auto cursor = c->openCursor(sql);
  std::vector<std::string> out;
  dbx::Row row;
  while (cursor->fetch(row)) {
    std::string line;
    // A bar follows each value, and a null is spelled out so that it differs from an empty string:
    // the values A, null and empty give "A|(null)||".
    for (const auto& v : row) line += v.toStringOr("(null)") + "|";
    out.push_back(line);
  }
  // The cursor is closed before the connection it was opened on.
  cursor->close();
  c->close();
  return out;
}

// Compares two routes to the same content: the template file restored into a new database, and an
// apply on the demo set in this process. A difference means that the template was built from other
// content than the source tree now holds, or that one route loses or changes rows.
TEST_F(ContentSetTest, ASetMadeFromTheTemplateHoldsTheContentTableByTable) {
  const std::string dir = app::testing::freshFolder("content_from_template");
  const std::string made = dir + "/MADE.FDB";
  // The restored database goes into a folder of its own, away from the demo's DBlib, and is read
  // there without a catalogue.
  dbx::FirebirdServices("", "", "").restore(std::string(std::getenv("FISCANA_BIN")) + "/acctTemplate.dat", made, false);
  apply();
  // The session ends here, so it no longer holds the demo's database when dump opens the file
  // directly. TearDown calls CloseSession once more, which therefore has to work with no session
  // open.
  app::CloseSession();
  const std::string applied = demo + "/DBlib/DEMO.FDB";
  for (const char* sql : kContentQueries) {
    SCOPED_TRACE(sql);
    // The applied set is the reference and the restored one is measured against it. Lists are
    // compared in order, so a query that can give several rows needs an order by that settles
    // their sequence in both databases.
    const std::vector<std::string> expected = dump(applied, sql);
    // Without this check, a query whose filter matches nothing in either database would pass as
    // equal. A table number renamed in the content shows up here once none of the query's numbers
    // match.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(dump(made, sql), expected);
  }
}

}  // namespace
}  // namespace fis::content::testing
