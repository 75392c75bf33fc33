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
#include "Strings.h"

namespace fis::schema {
namespace {

namespace fs = std::filesystem;

std::string folderFor(const std::string& name) {
  const char* base = std::getenv("FISCANA_TEST_TMP");
  fs::path p = base && *base ? fs::path(base) : fs::temp_directory_path();
  p /= "schema";
  p /= name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

std::string binary(const std::string& name) {
  const char* bin = std::getenv("FISCANA_BIN");
  return (bin ? std::string(bin) + "/" : std::string()) + name;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tables the account set must hold, and the views.
const std::set<std::string> kTables = {
    "S_USERINFO",  "S_CORPGROUP",   "S_ROLE",       "S_USERROLE",  "S_USERFUNCPRM", "S_ROLEFUNCPRM",
    "S_FORMSET",   "S_FORMTABLES",  "S_FORMFIELDS", "S_FORMLINK",  "S_FORMSCRIPTS", "S_BASALITEMENTRY",
    "S_QUERYLIST", "S_QUERYPLUS",   "S_UNCENTER",   "VX_SCRIPTER", "VX_TESTSCRIPT"};
const std::set<std::string> kViews = {"V_S_USERFUNCPRMDEF", "V_S_USERFORMLIST"};

class AccountSet : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = folderFor(::testing::UnitTest::GetInstance()->current_test_info()->name());
    file_ = createAccountSet(folder_, "demo", "s3cret'pw");
    dbx::ConnectionParams p;
    p.kind = dbx::kind::Firebird;
    p.database = file_;
    conn_ = dbx::openConnection(p);
  }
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
  EXPECT_EQ(file_, fs::absolute(folder_ + "/demo.FDB").string());
  EXPECT_EQ(relations(false), kTables);
  EXPECT_EQ(relations(true), kViews);
  // Filled without forced writes for speed, then switched on for the users.
  EXPECT_EQ(conn_->scalar("select mon$forced_writes from mon$database").toInt32(), 1);
}

TEST_F(AccountSet, AdminCanLogInWithTheGivenPasswordOnly) {
  const auto rs = conn_->query("select * from S_UserInfo where FUserCode = 'ADMIN' and FActived=1 ");
  ASSERT_EQ(rs.rows.size(), 1u);
  const std::string stored = rs.rows[0][4].toString();
  EXPECT_TRUE(StoredUserPass::isStoredForm(stored));
  EXPECT_TRUE(StoredUserPass::matches(stored, "s3cret'pw"));
  EXPECT_FALSE(StoredUserPass::matches(stored, "admin"));
  EXPECT_EQ(StoredUserPass::dayOf(stored), todayDayNumber());
  EXPECT_EQ(rs.rows[0][5].toString(), "");  // FNewPass
}

TEST_F(AccountSet, DefaultsServeTheNumberingInsert) {
  conn_->execute("insert into S_UNCenter (FormID,FType,FBegin,FCurCode,FStep,FCodeLen) Values (7,100,1000000000,0,1,10)");
  conn_->execute("update S_UNCenter set FCurCode = FCurCode + 3*FStep  where FormID =7 and FType =100");
  const auto rs = conn_->query(
      "select FCodeFlag,FCurCode,FStep,FBegin,FCodeLen,FCtrlType,FType from S_UNCenter where FormID =7 and FType =100");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].toString(), "");
  EXPECT_EQ(rs.rows[0][1].toInt32(), 3);
  EXPECT_EQ(rs.rows[0][5].toInt32(), 0);
  EXPECT_THROW(conn_->execute("insert into S_UNCenter (FormID,FType) values (7,100)"), dbx::DbError);  // key
}

TEST_F(AccountSet, RightsViewsJoinUserAndRoleRows) {
  conn_->execute("insert into S_UserInfo (FUserID, FUserCode, FUserName) values (2, 'U2', 'user')");
  conn_->execute("insert into S_Role (FRoleID, FRoleName) values (1, 'clerks')");
  conn_->execute("insert into S_UserRole (FUserID, FRoleID) values (2, 1)");
  conn_->execute("insert into S_UserFuncPrm (FUserID, FormID, FPrmMask) values (2, 10, '1100')");
  conn_->execute("insert into S_RoleFuncPrm (FRoleID, FormID, FPrmMask) values (1, 10, '0011')");
  conn_->execute("insert into S_RoleFuncPrm (FRoleID, FormID, FPrmMask) values (1, -5100, '1')");
  conn_->execute("insert into S_RoleFuncPrm (FRoleID, FormID, FPrmMask) values (1, 20, '000')");
  const auto masks = conn_->query("select FPrmMask from V_S_UserFuncPrmDef where FormID = 10 and FUserID= 2 order by FPrmMask");
  ASSERT_EQ(masks.rows.size(), 2u);
  EXPECT_EQ(masks.rows[0][0].toString(), "0011");
  EXPECT_EQ(masks.rows[1][0].toString(), "1100");
  struct Case {
    int form;
    size_t rows;
  };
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
  for (const Case& c : {Case{"substr('B12',1,1)", "B"}, Case{"substr('科目ABC',2,3)", "目AB"}, Case{"substr('ab',5,1)", ""}}) {
    EXPECT_EQ(conn_->scalar(std::string("select ") + c.expr + " from rdb$database").toString(), c.value) << c.expr;
  }
}

TEST_F(AccountSet, ScriptsAndChineseTextsStoreAsWritten) {
  const std::string script = "begin\n  ShowMessage('报表 ''完成''');\nend.";
  conn_->execute("insert into vx_Scripter (Finterid, FtempNumber, Fscripter) values (1, ?, ?)",
                 {dbx::Variant("A-001"), dbx::Variant(script)});
  const auto rs = conn_->query("select * from vx_Scripter where FtempNumber='A-001'");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][2].toString(), script);
  EXPECT_EQ(static_cast<int>(rs.columns[2].type), static_cast<int>(dataset::FieldType::Memo));
}

TEST(AccountSetCreate, RefusesBadInputAndLeavesNothing) {
  const std::string folder = folderFor("refuse");
  EXPECT_THROW(createAccountSet(folder, "../x", "pw"), std::invalid_argument);
  EXPECT_THROW(createAccountSet(folder, "", "pw"), std::invalid_argument);
  EXPECT_THROW(createAccountSet(folder, "a b", "pw"), std::invalid_argument);
  EXPECT_THROW(createAccountSet(folder, "ok", ""), std::invalid_argument);
  createAccountSet(folder, "账套_1", "pw");
  EXPECT_THROW(createAccountSet(folder, "账套_1", "pw"), std::runtime_error);  // never over an existing set
  EXPECT_TRUE(fs::exists(folder + "/账套_1.FDB"));
  EXPECT_FALSE(fs::exists(folder + "/ok.FDB"));
}

TEST(AccountSetCreate, BothDialectsDeclareTheSameTablesAndColumns) {
  // table -> columns, read from the CREATE TABLE statements of each dialect's scripts
  auto shape = [](dbx::SqlDialect d) {
    std::map<std::string, std::vector<std::string>> out;
    const std::regex create(R"(^create\s+(table|view)\s+(\w+)\s*\(([\s\S]*)\)\s*(as[\s\S]*)?$)", std::regex::icase);
    for (const auto& s : schemaScripts(d)) {
      for (const auto& st : splitScript(s.text)) {
        std::smatch m;
        const std::string sql = st.sql;
        if (!std::regex_match(sql, m, create)) continue;
        std::vector<std::string> cols;
        std::string body = m[3];
        if (text::sameText(std::string(m[1]), "view")) body = body.substr(0, body.find(')'));
        for (const auto& part : text::split(body, ",")) {
          const std::string t = text::trim(part);
          const std::string first = t.substr(0, t.find_first_of(" \t\n("));
          if (first.empty() || text::sameText(first, "primary") || std::isdigit(static_cast<unsigned char>(first[0])))
            continue;
          cols.push_back(text::upperAscii(first));
        }
        out[text::upperAscii(std::string(m[2]))] = cols;
      }
    }
    return out;
  };
  const auto fb = shape(dbx::SqlDialect::Firebird), ms = shape(dbx::SqlDialect::SqlServer);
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
  EXPECT_THROW(schemaScripts(dbx::SqlDialect::Sqlite), std::invalid_argument);
}

TEST(AccountSetTool, CreatesASetThatIsqlListsAndRefusesBadCalls) {
  const std::string folder = folderFor("tool");
  const std::string tool = binary("fiscana-accountset");
  struct Case {
    std::string args;
    int exitCode;
  };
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
    const int rc = std::system((tool + " " + c.args + " < /dev/null > /dev/null 2>&1").c_str());
    EXPECT_EQ(WEXITSTATUS(rc), c.exitCode) << c.args;
  }
  const int rc = std::system(("echo 'from stdin' | " + tool + " create '" + folder + "' piped --admin-password-stdin > /dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 0);

  const std::string out = folder + "/isql.out";
  const std::string cmd = "echo 'show tables; show views;' | FIREBIRD='" + dbx::prepareFirebirdRoot() +
                          "' isql-fb -q -u SYSDBA '" + folder + "/demo.FDB' > '" + out + "' 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string listing = text::upperAscii(readFile(out));
  for (const auto& t : kTables) EXPECT_NE(listing.find(t), std::string::npos) << t << "\n" << listing;
  for (const auto& v : kViews) EXPECT_NE(listing.find(v), std::string::npos) << v;

  dbx::ConnectionParams p;
  p.kind = dbx::kind::Firebird;
  p.database = folder + "/piped.FDB";
  auto conn = dbx::openConnection(p);
  EXPECT_TRUE(StoredUserPass::matches(conn->scalar("select FUserPass from S_UserInfo where FUserCode='ADMIN'").toString(), "from stdin"));
}

}  // namespace
}  // namespace fis::schema
