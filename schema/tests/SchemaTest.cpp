// The account-set schema on a fresh embedded Firebird file, and the fiscana-accountset tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "AccountSetSchema.h"
#include "FirebirdEnv.h"
#include "SqlScript.h"
#include "StoredUserPass.h"
#include "Gbk.h"
#include "Strings.h"

namespace fis::schema {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder under the test directory. Leftovers are removed first because
// createAccountSet refuses to write over an existing set, and the folder is created again because
// the tests put their files straight into it.
std::string folderFor(const std::string& name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  fs::path p = base && *base ? fs::path(base) : fs::temp_directory_path();
  p /= "schema";
  p /= name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// Puts FISCANA_BIN in front of the tool's name, or leaves the bare name for the shell to find on
// the PATH.
std::string binary(const std::string& name) {
  const char* bin = std::getenv("FISCANA_BIN");
  return (bin ? std::string(bin) + "/" : std::string()) + name;
}

// Reads the whole file as it is. A file that cannot be opened gives an empty string, so the
// searches in it fail rather than throw.
std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tables the account set must hold, and the views.
const std::set<std::string> kTables = {
    "S_USERINFO",  "S_CORPGROUP",   "S_ROLE",       "S_USERROLE",  "S_USERFUNCPRM", "S_ROLEFUNCPRM",
    "S_FORMSET",   "S_FORMTABLES",  "S_FORMFIELDS", "S_FORMLINK",  "S_FORMSCRIPTS", "S_BASALITEMENTRY",
    "S_QUERYLIST", "S_QUERYPLUS",   "S_UNCENTER",   "VX_SCRIPTER", "VX_TESTSCRIPT",
    // financial reports
    "ZQ_FINANCEDATA", "ZQ_FINANCEDATAENTRY", "ZQ_MAXINTERID", "ZQ_LIBSTANDARD", "ZQ_LIBSTANDARDENTRY",
    "ZQ_TABLEMANAGE", "ZQ_COLPROPERTY", "ZQ_COLCODE", "ZQ_KEYITEMTABLE", "ZQ_DATAAREA", "ZQ_TITLEAREA",
    "ZQ_TABLEFORMULARTEMP", "ZQ_TABLEDISPTEMP", "ZQ_TABLEVERIFY", "ZQ_ITEMDICTION", "ZQ_FILELIST", "ZQ_COMPANY",
    "ZQ_VENDOR", "ZQ_DBLIST", "ZQ_GETACCTDATATYPE", "ZQ_GETDATASQL", "ZQ_OUTERACCTOUNTDICTIONARY", "VX_REGIONALISM",
    "ZQ_DATAFILENOTE",
    // tax-return interfaces
    "ZQ_TAXTABLEINTERFACE", "ZQ_TAXTABLEINTERFACEENTRY",
    // analyses
    "VX_VOCATION", "ZQ_INDEXLIB", "ZQ_DUPONTPRINTRELATION", "ZQ_SHOWPRINTDUPONT", "VX_TESTTEMP",
    // analysis-report and evaluation templates
    "VX_TEMPLATE", "VX_MAINSTRUCT", "VX_INDEXDATA", "VX_TABLEDATA", "VX_CHARTDATA", "VX_FACTBEWRITE",
    "VX_COMPAREJUDGE", "VX_COMPARESTANDARD", "VX_JUDGERESULT", "VX_KNOWLEDGE", "VX_WORDTEMPLATE", "VX_TESTWORD",
    "VX_THINKOVER", "VX_PRODUCTLINE", "VX_TESTITEM", "VX_TESTRULES", "VX_TESTRESULT", "VX_TESTDISPSTRUC"};
// Names are in capitals because Firebird stores unquoted names that way, and the tests compare
// them with its system tables.
const std::set<std::string> kViews = {"V_S_USERFUNCPRMDEF", "V_S_USERFORMLIST"};

// Builds a fresh account set for each test and keeps a connection to it, so rows that one test
// inserts cannot reach another.
class AccountSet : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the name of the running test, which keeps the sets of different tests
    // apart.
    folder_ = folderFor(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The apostrophe in the password would break a statement that pasted it in without escaping,
    // so creating the set already tests this.
    file_ = createAccountSet(folder_, "demo", "s3cret'pw");
    dbx::ConnectionParams p;
    p.kind = dbx::kind::Firebird;
    p.database = file_;
    conn_ = dbx::openConnection(p);
  }
  // Lists the user's tables or views from Firebird's system table. Views are the relations with a
  // stored view definition, and system relations are filtered out by their flag. The names are
  // trimmed because they may be padded with blanks.
  std::set<std::string> relations(bool views) {
    std::set<std::string> out;
    const auto rs = conn_->query(std::string("select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and ") +
                                 (views ? "rdb$view_blr is not null" : "rdb$view_blr is null"));
    for (const auto& r : rs.rows) out.insert(r[0].toString());
    return out;
  }
  std::string folder_, file_;
  std::unique_ptr<dbx::Connection> conn_;
};

TEST_F(AccountSet, HoldsTheTablesAndViews) {
  // createAccountSet returns the absolute path, with .FDB added to the given name.
  EXPECT_EQ(file_, fs::absolute(folder_ + "/demo.FDB").string());
  // The whole sets are compared, so an extra table fails the test as well as a missing one. A new
  // table in the scripts therefore needs an entry in kTables.
  EXPECT_EQ(relations(false), kTables);
  EXPECT_EQ(relations(true), kViews);
  // Filled without forced writes for speed, then switched on for the users.
  EXPECT_EQ(conn_->scalar("select mon$forced_writes from mon$database").toInt32(), 1);
}

TEST_F(AccountSet, AdminCanLogInWithTheGivenPasswordOnly) {
  const auto rs = conn_->query("select * from S_UserInfo where FUserCode = 'ADMIN' and FActived=1 ");
  ASSERT_EQ(rs.rows.size(), 1u);
  // The row comes from select *, so the password is found by position: column 4 here and FNewPass
  // at 5 below. Moving columns of S_UserInfo breaks these checks.
  const std::string stored = rs.rows[0][4].toString();
  EXPECT_TRUE(StoredUserPass::isStoredForm(stored));
  EXPECT_TRUE(StoredUserPass::matches(stored, "s3cret'pw"));
  EXPECT_FALSE(StoredUserPass::matches(stored, "admin"));
  // The stored form carries a day number, which for a new set must be the day of its creation.
  EXPECT_EQ(StoredUserPass::dayOf(stored), todayDayNumber());
  EXPECT_EQ(rs.rows[0][5].toString(), "");  // FNewPass
}

TEST_F(AccountSet, DefaultsServeTheNumberingInsert) {
  // FCodeFlag and FCtrlType are left out on purpose. The read below must give their defaults, an
  // empty text and 0, rather than nulls that a caller would have to handle.
  conn_->execute("insert into S_UNCenter (FormID,FType,FBegin,FCurCode,FStep,FCodeLen) Values (7,100,1000000000,0,1,10)");
  // Reserves three numbers in one statement: 0 + 3 * 1 gives the 3 expected below.
  conn_->execute("update S_UNCenter set FCurCode = FCurCode + 3*FStep  where FormID =7 and FType =100");
  const auto rs = conn_->query(
      "select FCodeFlag,FCurCode,FStep,FBegin,FCodeLen,FCtrlType,FType from S_UNCenter where FormID =7 and FType =100");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].toString(), "");
  EXPECT_EQ(rs.rows[0][1].toInt32(), 3);
  EXPECT_EQ(rs.rows[0][5].toInt32(), 0);
  // FormID and FType together form the key, and the pair 7 and 100 is already taken by the first
  // insert.
  EXPECT_THROW(conn_->execute("insert into S_UNCenter (FormID,FType) values (7,100)"), dbx::DbError);  // key
}

TEST_F(AccountSet, RightsViewsJoinUserAndRoleRows) {
  conn_->execute("insert into S_UserInfo (FUserID, FUserCode, FUserName) values (2, 'U2', 'user')");
  conn_->execute("insert into S_Role (FRoleID, FRoleName) values (1, 'clerks')");
  conn_->execute("insert into S_UserRole (FUserID, FRoleID) values (2, 1)");
  // User 2 holds a right on form 10 directly and another through role 1. Forms -5100 and 20 are
  // reached only through the role, and form 20 has a mask without a single 1.
  conn_->execute("insert into S_UserFuncPrm (FUserID, FormID, FPrmMask) values (2, 10, '1100')");
  conn_->execute("insert into S_RoleFuncPrm (FRoleID, FormID, FPrmMask) values (1, 10, '0011')");
  conn_->execute("insert into S_RoleFuncPrm (FRoleID, FormID, FPrmMask) values (1, -5100, '1')");
  conn_->execute("insert into S_RoleFuncPrm (FRoleID, FormID, FPrmMask) values (1, 20, '000')");
  // This view gives one row per grant and does not merge the masks, so both '0011' from the role
  // and '1100' from the user must appear. Whoever reads it has to combine them.
  const auto masks = conn_->query("select FPrmMask from V_S_UserFuncPrmDef where FormID = 10 and FUserID= 2 order by FPrmMask");
  ASSERT_EQ(masks.rows.size(), 2u);
  EXPECT_EQ(masks.rows[0][0].toString(), "0011");
  EXPECT_EQ(masks.rows[1][0].toString(), "1100");
  struct Case {
    int form;
    size_t rows;
  };
  // Form 10 has two grants but must be listed once, and -5100 shows that a role's right is enough
  // and that negative ids work. Form 20 is left out because its mask grants nothing, and form 30
  // because it has no grant.
  for (const Case& c : {Case{10, 1}, Case{-5100, 1}, Case{20, 0}, Case{30, 0}}) {
    const auto rs = conn_->query("Select FormID from V_S_UserFormList Where FUserID=2 and FormID=?", {dbx::Variant(c.form)});
    EXPECT_EQ(rs.rows.size(), c.rows) << c.form;
  }
}

TEST_F(AccountSet, SubstrServesTheFirebirdStatements) {
  struct Case {
    const char* expr;
    const char* value;
  };
  // The function counts characters, not bytes, starting at 1, and its third argument is a length:
  // three characters from position 2 of 科目ABC are 目AB. A start past the end gives an empty text,
  // not an error.
  for (const Case& c : {Case{"substr('B12',1,1)", "B"}, Case{"substr('科目ABC',2,3)", "目AB"}, Case{"substr('ab',5,1)", ""}}) {
    EXPECT_EQ(conn_->scalar(std::string("select ") + c.expr + " from rdb$database").toString(), c.value) << c.expr;
  }
}

TEST_F(AccountSet, ScriptsAndChineseTextsStoreAsWritten) {
  // The doubled quotes belong to the script itself. As the text goes in as a parameter, they must
  // come back doubled, along with the line breaks and the Chinese characters.
  const std::string script = "begin\n  ShowMessage('报表 ''完成''');\nend.";
  conn_->execute("insert into vx_Scripter (Finterid, FtempNumber, Fscripter) values (1, ?, ?)",
                 {dbx::Variant("A-001"), dbx::Variant(script)});
  const auto rs = conn_->query("select * from vx_Scripter where FtempNumber='A-001'");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][2].toString(), script);
  // The column must be reported as a memo and not as a plain string. The casts to int give the
  // test framework a value it can print.
  EXPECT_EQ(static_cast<int>(rs.columns[2].type), static_cast<int>(dataset::FieldType::Memo));
}

// Statements fill these tables by position: the column order is part of the interface.
TEST_F(AccountSet, ReportTablesKeepTheirColumnOrder) {
  struct Case {
    const char* table;
    std::vector<std::string> columns;
  };
  // The lists hold every column of each table in order, so adding, dropping or moving one fails
  // here. An insert without column names, like those in the next test, would otherwise put values
  // into the wrong fields.
  const Case cases[] = {
      {"ZQ_FINANCEDATA", {"FYEAR", "FPERIOD", "FNUMBER", "FCOMPNUMBER", "FINTERID"}},
      {"ZQ_FINANCEDATAENTRY", {"FINTERID", "FENTRYID", "FPOSITION", "FROW", "FVALUE"}},
      {"ZQ_LIBSTANDARD", {"FVOCATIONTYPE", "FTEMPNUMBER", "FNUMBER", "FTYPE", "FINTERID", "FAREA"}},
      {"ZQ_LIBSTANDARDENTRY", {"FINTERID", "FENTRYID", "FPOSITION", "FROW", "FVALUE"}},
      {"ZQ_TABLEMANAGE", {"FID", "FNUMBER", "FNAME", "FGROUPCOUNT", "FSYSTEM", "FTYPENAME"}},
      {"ZQ_COLPROPERTY", {"FNUMBER", "FCOLINDEX", "FCOLNUMBER", "FCOLNAME", "FTYPE", "FTITLEPOSITION", "FGROUP", "FISKEY"}},
      {"ZQ_COLCODE", {"FNUMBER", "FGROUP", "FXH", "FCOLNUMBER", "FPOSITION"}},
      {"ZQ_KEYITEMTABLE", {"FID", "FNUMBER", "FGROUP", "FCOMPNUMBER", "FNAME", "FPOSITION", "FROW"}},
      {"ZQ_DATAAREA", {"FNUMBER", "FXH", "FGROUP", "FSTARTPOSITION", "FENDPOSITION"}},
      {"ZQ_TITLEAREA", {"FNUMBER", "FXH", "FSTARTPOSITION", "FENDPOSITION"}},
      {"ZQ_TABLEFORMULARTEMP", {"FCOMPNUMBER", "FNUMBER", "FXH", "FGROUP", "FCOLNUMBER", "FCOLNAME", "FPOSITION", "FFORMULAR"}},
      {"ZQ_TABLEDISPTEMP", {"FNUMBER", "FTYPEID", "FNAME", "FSFILE"}},
      {"ZQ_TABLEVERIFY", {"FNUMBER", "FTYPE", "FXH", "FNAME", "FEXPRESSION"}},
      {"ZQ_COMPANY", {"FNUMBER", "FNAME", "FTAXNUMBER", "FSHENG", "FCITY", "FTYPE", "FLOGO"}},
      {"ZQ_DBLIST", {"FID", "FNUMBER", "FENTITY", "FCNSTR", "FNAME", "FUSED", "FVENDOR", "FVERSION", "FTYPE",
                     "FSYSTEMTYPE", "FDB", "FKMTYPE", "FCYNAME", "FCYBWB", "FY", "FM", "FDCDC", "FACCOUNT", "FXM",
                     "FCOMPTEXT", "FCOMPNUMBER"}},
      {"ZQ_DATAFILENOTE", {"FID", "FDATE", "FOPERATION", "FFILENAME"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> cols;
    // The loop runs over the rows member of the temporary result, which keeps the whole result
    // alive until the loop ends. The order comes from the field position, since the system table
    // promises none by itself.
    for (const auto& r : conn_->query("select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = ? "
                                      "order by rdb$field_position", {dbx::Variant(c.table)}).rows)
      cols.push_back(r[0].toString());
    EXPECT_EQ(cols, c.columns) << c.table;
  }
}

TEST_F(AccountSet, ReportKeysRefuseASecondRow) {
  // The first statement must succeed and the second must break a key because of it, or because of
  // a seeded row.
  struct Case {
    const char* first;
    const char* second;
  };
  // In each pair the second row differs from the first in some other column, so that only the key
  // under test can refuse it. For zq_LibStandard, one pair repeats id 20 under another template
  // number, and the next repeats the descriptive columns under the ids 21 and 22. The cases share
  // one database, so ids such as 10 and 20 are used again by the entry tables.
  const Case cases[] = {
      {"insert into zq_FinanceData values (2006, 12, 'BALANCE', '001', 10)",
       "insert into zq_FinanceData values (2006, 11, 'BALANCE', '001', 10)"},  // the id
      {"insert into zq_FinanceData values (2006, 10, 'BALANCE', '001', 11)",
       "insert into zq_FinanceData values (2006, 10, 'balance', '001', 12)"},  // the key, in any case
      {"insert into zq_LibStandard values ('0101', 'T1', 'BALANCE', '大型', 20, '全国')",
       "insert into zq_LibStandard values ('0101', 'T2', 'BALANCE', '大型', 20, '全国')"},
      {"insert into zq_LibStandard values ('0101', 'T1', 'BALANCE', '大型', 21, '北京')",
       "insert into zq_LibStandard values ('0101', 'T1', 'BALANCE', '大型', 22, '北京')"},
      {"insert into zq_FinanceDataEntry values (10, 1, 'C5', 5, '1')",
       "insert into zq_FinanceDataEntry values (10, 1, 'C6', 6, '2')"},
      {"insert into zq_LibStandardentry values (20, 1, 'C5', 5, '1')",
       "insert into zq_LibStandardentry values (20, 1, 'C6', 6, '2')"},
      {"insert into zq_Company (Fnumber, FName) values ('003', 'a')",
       "insert into zq_Company (Fnumber, FName) values ('XCOMPANY', 'b')"},  // the seeded xCompany
      {"insert into zq_DBList (fid, Fnumber) values (1, 'L1')", "insert into zq_DBList (fid, Fnumber) values (1, 'L2')"},
      {"insert into zq_DBList (fid, Fnumber) values (2, 'L3')", "insert into zq_DBList (fid, Fnumber) values (3, 'L3')"},
      {"insert into zq_TableManage values (9, 'NEW', 'n', 1, 0, '')",
       "insert into zq_TableManage values (10, 'profit', 'p', 1, 0, '')"},
  };
  for (const Case& c : cases) {
    // Running the first statement without an error shows that the form of the insert is valid, so
    // the failure of the second can be put down to the key.
    EXPECT_NO_THROW(conn_->execute(c.first)) << c.first;
    EXPECT_THROW(conn_->execute(c.second), dbx::DbError) << c.second;
  }
}

TEST_F(AccountSet, ReportTextsCompareWithoutCase) {
  struct Case {
    const char* sql;
    int64_t count;
  };
  // The literals are written in another case than the stored texts, as with 'profit' for PROFIT.
  // In the first case 'xcompany' must also exclude the seeded xCompany, which leaves one of the
  // three companies, 001.
  const Case cases[] = {
      {"select count(*) from zq_Company where Fnumber<>'000' and Fnumber<>'xcompany'", 1},
      {"select count(*) from zq_TableManage where Fnumber='BALANCE'", 1},
      {"select count(*) from zq_KeyItemTable where fnumber='Balance' and fname='货币资金'", 1},
      {"select count(*) from zq_DataArea where Fnumber='profit'", 2},
      {"select count(*) from zq_ColCode where fnumber='PROFIT' and FcolNumber='lj'", 1},
      {"select count(*) from zq_itemDiction where Fnote='利润表'", 9},
  };
  for (const Case& c : cases) EXPECT_EQ(conn_->scalar(c.sql).toInt64(), c.count) << c.sql;
}

TEST_F(AccountSet, SeedsTheReportCounterCompaniesAndTemplates) {
  // The counter table holds a single row that starts at 1; the second query makes sure that the
  // first did not pick one row out of several.
  EXPECT_EQ(conn_->scalar("select fmaxinterid from zq_MaxInterid").toInt32(), 1);
  EXPECT_EQ(conn_->scalar("select count(*) from zq_MaxInterid").toInt32(), 1);
  const dbx::Variant file = conn_->scalar("select Fimage from zq_FileList where Ftype=5 and fnumber='001'");
  // Checked with ASSERT because asBytes below is only meaningful for a value of this kind.
  ASSERT_EQ(file.kind(), com::VarKind::Bytes);
  const std::string bytes(file.asBytes().begin(), file.asBytes().end());
  EXPECT_EQ(bytes, fieldTypeFile());
  // The file is stored in GBK with four lines, each ended by a carriage return and line feed, the
  // last one included.
  EXPECT_EQ(text::gbkToUtf8(bytes), "报表项目\r\n项目数据\r\n行次\r\n其它\r\n");

  std::vector<std::string> companies;
  for (const auto& r : conn_->query("select Fnumber || ' ' || FName from zq_Company order by Fnumber").rows)
    companies.push_back(r[0].toString());
  // The expected order follows from the sort: the digits of 000 and 001 come before the letter x.
  EXPECT_EQ(companies, (std::vector<std::string>{"000 合并报表", "001 本公司", "xCompany xCompany"}));

  // Each template: name, data columns (code, name, letter), data areas, title area, key items.
  struct Case {
    const char* report;
    const char* name;
    std::string columns;
    std::string areas;
    std::string codes;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"BALANCE", "资产负债表", "XM 项目 报表项目 A4 1;HC 行次 行次 B4 0;QM 期末数 项目数据 C4 0;QC 年初数 项目数据 D4 0;",
       "1 C5 C20;2 D5 D20;", "CQM;DQC;", {"货币资金", "应收账款", "存货", "资产总计", "负债合计", "所有者权益合计"}},
      {"PROFIT", "利润表", "XM 项目 报表项目 A4 1;HC 行次 行次 B4 0;BQ 本期数 项目数据 C4 0;LJ 本年累计数 项目数据 D4 0;",
       "1 C5 C13;2 D5 D13;", "CBQ;DLJ;", {"主营业务收入", "主营业务成本", "利润总额", "净利润"}},
  };
  // Turns a query of one column into a single string with a semicolon after each row. One
  // comparison then checks values, number of rows and order together, and an empty result gives an
  // empty string.
  auto joined = [&](const std::string& sql) {
    std::string out;
    for (const auto& r : conn_->query(sql).rows) out += r[0].toString() + ";";
    return out;
  };
  for (const Case& c : cases) {
    const std::string q = std::string("'") + c.report + "'";
    EXPECT_EQ(joined("select Fname || ' ' || FgroupCount || ' ' || FtypeName from zq_TableManage where Fnumber=" + q),
              std::string(c.name) + " 1 数据报表;");
    // The parts are code, name, type, title cell and key flag. Thus "XM 项目 报表项目 A4 1" is column XM
    // with its title in A4, and it is the key column.
    EXPECT_EQ(joined("select FcolNumber || ' ' || FcolName || ' ' || FType || ' ' || FtitlePosition || ' ' || FisKey "
                     "from zq_ColProperty where fnumber=" + q + " order by FcolIndex"),
              c.columns);
    EXPECT_EQ(joined("select Fxh || ' ' || fstartPosition || ' ' || fendPosition from zq_DataArea where Fnumber=" + q +
                     " order by Fxh"),
              c.areas);
    EXPECT_EQ(joined("select FstartPosition || ' ' || FendPosition from zq_TitleArea where Fnumber=" + q), "A1 D3;");
    // The letter of the sheet column comes before the column code: "CQM" means that QM stands in
    // column C.
    EXPECT_EQ(joined("select Fposition || FcolNumber from zq_ColCode where Fnumber=" + q + " order by Fxh"),
              c.codes);
    for (const std::string& item : c.items) {
      const auto rs = conn_->query("select fposition, frow from zq_KeyItemTable where fnumber=" + q + " and fname=?",
                                   {dbx::Variant(item)});
      ASSERT_EQ(rs.rows.size(), 1u) << item;
      // Item names stand in sheet column A, so the position must agree with the row number: row 7
      // goes with A7. The row itself is not fixed here, only that the two stored values match.
      EXPECT_EQ(rs.rows[0][0].toString(), "A" + std::to_string(rs.rows[0][1].toInt32())) << item;
      // Each key item must also be in the item dictionary exactly once, under the name of its
      // report.
      EXPECT_EQ(conn_->scalar("select count(*) from zq_itemDiction where Fname=? and Fnote=?",
                              {dbx::Variant(item), dbx::Variant(c.name)}).toInt32(), 1) << item;
    }
  }
}

TEST(AccountSetCreate, RefusesBadInputAndLeavesNothing) {
  const std::string folder = folderFor("refuse");
  // Bad names and an empty password are refused with invalid_argument: a path out of the folder,
  // an empty name and a name with a blank. An existing file gives a runtime_error instead, so
  // callers can tell the two apart.
  EXPECT_THROW(createAccountSet(folder, "../x", "pw"), std::invalid_argument);
  EXPECT_THROW(createAccountSet(folder, "", "pw"), std::invalid_argument);
  EXPECT_THROW(createAccountSet(folder, "a b", "pw"), std::invalid_argument);
  EXPECT_THROW(createAccountSet(folder, "ok", ""), std::invalid_argument);
  // Chinese characters, digits and the underscore are allowed in a name.
  createAccountSet(folder, "账套_1", "pw");
  EXPECT_THROW(createAccountSet(folder, "账套_1", "pw"), std::runtime_error);  // never over an existing set
  EXPECT_TRUE(fs::exists(folder + "/账套_1.FDB"));
  // The name "ok" was valid and only its password was refused, so this shows that no file is left
  // behind by a refused call.
  EXPECT_FALSE(fs::exists(folder + "/ok.FDB"));
}

TEST(AccountSetCreate, BothDialectsDeclareTheSameTablesAndColumns) {
  // table -> columns, read from the CREATE TABLE statements of each dialect's scripts
  auto shape = [](dbx::SqlDialect d) {
    std::map<std::string, std::vector<std::string>> out;
    // Group 1 tells table from view, group 2 is the name and group 3 the text between the
    // parentheses. That group is greedy, so it runs to the last closing parenthesis that still
    // lets the rest match, which keeps inner ones such as those of varchar(20).
    const std::regex create(R"(^create\s+(table|view)\s+(\w+)\s*\(([\s\S]*)\)\s*(as[\s\S]*)?$)", std::regex::icase);
    for (const auto& s : schemaScripts(d)) {
      for (const auto& st : splitScript(s.text)) {
        std::smatch m;
        const std::string sql = st.sql;
        if (!std::regex_match(sql, m, create)) continue;
        std::vector<std::string> cols;
        std::string body = m[3];
        // A view's select may hold parentheses of its own, so the greedy group can reach past the
        // column list. Cutting at the first closing parenthesis leaves just the columns.
        if (text::sameText(std::string(m[1]), "view")) body = body.substr(0, body.find(')'));
        // Splitting at commas also cuts types with two numbers: "numeric(18, 2)" leaves a part
        // "2)". The test for a leading digit below drops it, and the key clause is dropped by its
        // first word.
        for (const auto& part : text::split(body, ",")) {
          const std::string t = text::trim(part);
          const std::string first = t.substr(0, t.find_first_of(" \t\n("));
          if (first.empty() || text::sameText(first, "primary") || std::isdigit(static_cast<unsigned char>(first[0])))
            continue;
          cols.push_back(text::upperAscii(first));
        }
        // Table and column names are put in capitals, so the scripts may differ in case without
        // failing the comparison.
        out[text::upperAscii(std::string(m[2]))] = cols;
      }
    }
    return out;
  };
  const auto fb = shape(dbx::SqlDialect::Firebird), ms = shape(dbx::SqlDialect::SqlServer);
  // Without this count, two empty maps would be equal, and a statement that the pattern does not
  // match in either dialect would go unnoticed.
  EXPECT_EQ(fb.size(), kTables.size() + kViews.size());
  EXPECT_EQ(fb, ms);
  // And the same seed rows.
  auto seeds = [](dbx::SqlDialect d) {
    std::vector<std::string> out;
    for (const auto& s : schemaScripts(d))
      for (const auto& st : splitScript(s.text))
        if (text::startsWithText(st.sql, "insert")) out.push_back(text::replaceAll(st.sql, "N'", "'"));
    return out;
  };
  EXPECT_EQ(seeds(dbx::SqlDialect::Firebird), seeds(dbx::SqlDialect::SqlServer));
  // There are no scripts for this dialect, and asking for them must fail rather than return an
  // empty list.
  EXPECT_THROW(schemaScripts(dbx::SqlDialect::Sqlite), std::invalid_argument);
}

TEST(AccountSetTool, CreatesASetThatIsqlListsAndRefusesBadCalls) {
  const std::string folder = folderFor("tool");
  const std::string tool = binary("fiscana-accountset");
  struct Case {
    std::string args;
    int exitCode;
  };
  // The cases run in this order and depend on it: the first creates demo and the second is refused
  // because it exists. Code 1 means that the set could not be created, and code 2 that the call
  // itself was wrong.
  const Case cases[] = {
      {"create '" + folder + "' demo --admin-password 'pa ss'", 0},
      {"create '" + folder + "' demo --admin-password x", 1},  // exists
      {"create '" + folder + "' other", 2},                    // no password
      {"create '" + folder + "' 'bad/name' --admin-password x", 1},
      {"create '" + folder + "'", 2},
      {"frobnicate", 2},
      {"schema firebird", 0},
      {"schema oracle", 2},
  };
  for (const Case& c : cases) {
    // Input comes from /dev/null, so a tool that tried to read a password would meet the end of
    // input instead of keeping the test waiting.
    const int rc = std::system((tool + " " + c.args + " < /dev/null > /dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), c.exitCode) << c.args;
  }
  // echo ends the line with a newline. The check at the end of this test matches without it, so
  // the tool must not take the line end as part of the password. The exit status of a pipeline is
  // that of its last command, here the tool.
  const int rc = std::system(("echo 'from stdin' | " + tool + " create '" + folder + "' piped --admin-password-stdin > /dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 0);

  // The SQL Server scripts name the same tables.
  const std::string printed = folder + "/sqlserver.sql";
  ASSERT_EQ(WEXITSTATUS(std::system((tool + " schema sqlserver > '" + printed + "'").c_str())), 0);
  const std::string mssql = text::upperAscii(readFile(printed));
  // The blank and parenthesis after the name make the match exact: ZQ_FINANCEDATA is not satisfied
  // by the statement for ZQ_FINANCEDATAENTRY.
  for (const auto& t : kTables) EXPECT_NE(mssql.find("CREATE TABLE " + t + " ("), std::string::npos) << t;

  const std::string out = folder + "/isql.out";
  // Opens the set with Firebird's own isql, which shows that the file can be used without this
  // program's connection layer.
  const std::string cmd = "echo 'show tables; show views;' | FIREBIRD='" + dbx::prepareFirebirdRoot() +
                          "' isql-fb -q -u SYSDBA '" + folder + "/demo.FDB' > '" + out + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string listing = text::upperAscii(readFile(out));
  // The listing is put in capitals before the search, and it is printed in full when a name is not
  // found.
  for (const auto& t : kTables) EXPECT_NE(listing.find(t), std::string::npos) << t << "\n" << listing;
  for (const auto& v : kViews) EXPECT_NE(listing.find(v), std::string::npos) << v;

  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.database = folder + "/piped.FDB";
  auto conn = dbx::openConnection(p);
  // Opens the set that was made from piped input, to show that the password read there was the one
  // stored for ADMIN.
  EXPECT_TRUE(StoredUserPass::matches(conn->scalar("select FUserPass from S_UserInfo where FUserCode='ADMIN'").toString(), "from stdin"));
}

}  // namespace
}  // namespace fis::schema
