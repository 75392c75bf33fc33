// Scripts run by "Tessaly.ScriptCore" that reach an embedded Firebird account set through
// TDBCore and a data-access object handed over in the script context.
#include <gtest/gtest.h>

#include "DbFixture.h"
#include "ServerObjects.h"

using namespace fis;
using com::Variant;
using com::VariantList;

namespace {

// Gives each test its own account set "A" with three items, a data-access object and a script
// host. The tests pass run a script and a parameter built by context or pair, and read back what
// the script left in Params.
class tdbcore_scripts : public dsp::testing::DbFixture {
 protected:
  void SetUp() override {
    DbFixture::SetUp();
    // The registry lies under dir_ and is named in the environment before the host is created by
    // ProgID further down.
    std::string reg = dir_ + "classes.reg";
    ::setenv("FISCANA_REGISTRY", reg.c_str(), 1);
    token_ = addAccountSet("A", {dsp::testing::kItemTable});
    // The tests count on these three rows: the write-back test expects three records and reads FID
    // 2, and the transaction test inserts FIDs well above them.
    fillItems("A", 3);
    dsp_ = object();
    host_ = com::CreateServerObject("Tessaly.ScriptCore");
  }

  // Builds the context array that TDBCore.Create reads, with high as its upper bound. The loop
  // also stops at 13, the last of the 14 prepared values, so the default of 14 leaves the final
  // element unset. Shorter arrays such as context(11) test which lengths are accepted.
  Variant context(int high = 14) {
    Variant c = Variant::array(0, high);
    const Variant items[] = {Variant(0), Variant(std::static_pointer_cast<com::Dispatch>(dsp_)), Variant(token_),
                             Variant(""), Variant(0), Variant(1), Variant(211), Variant(""), Variant(token_),
                             Variant("Fiscana"), Variant(0), Variant(1), Variant("/opt/fiscana/"), Variant(0)};
    for (int i = 0; i <= std::min(high, 13); ++i) c.atMut(i) = items[i];
    return c;
  }
  // Wraps a context as element 0 and a parameter array as element 1. Parameter 26 is left unset on
  // purpose of the table below: it reads as an empty string there, while 25 reads as "1".
  Variant pair(Variant ctx) {
    Variant params = Variant::array(0, 26);
    params.atMut(0) = Variant("scnn");
    params.atMut(1) = Variant("001");
    params.atMut(2) = Variant(2006);
    params.atMut(25) = Variant(1);
    Variant p = Variant::array(0, 2);
    p.atMut(0) = ctx;
    p.atMut(1) = params;
    return p;
  }
  // The result is taken from args[4], the vOut argument, because invoke writes it into the same
  // list that carried the inputs.
  Variant run(const std::string& script, Variant param) {
    VariantList args{Variant(token_), Variant(0), Variant(script), param, Variant()};
    host_->invoke("ExecScript", args);
    return args[4];
  }
  // Returns the error text, or "" when the script ends normally, so a missing error fails the
  // caller's search for a message. Exceptions other than OleError pass through and fail the test.
  std::string failure(const std::string& script, Variant param) {
    try {
      run(script, param);
    } catch (const com::OleError& e) {
      return e.what();
    }
    return "";
  }

  std::string token_;
  // Kept under its concrete type; context casts it to Dispatch before placing it in a Variant.
  std::shared_ptr<dsp::coDspCore> dsp_;
  com::DispatchPtr host_;
};

// Bare contexts and [context, parameters] pairs are both accepted by TDBCore.Create. The rows
// share one host, so each also runs after the ones before it.
TEST_F(tdbcore_scripts, ContextAndParameters) {
  struct Case {
    const char* script;
    Variant param;
    const char* expected;
  } cases[] = {
      {"Params := TDBCore.Create(Params).DBType;", context(11), "0"},
      {"Params := TDBCore.Create(Params).DBType;", context(14), "1"},
      {"Params := TDBCore.Create(Params).ExecPath;", context(14), "/opt/fiscana/"},
      {"Params := VarIsEmpty(TDBCore.Create(Params).GetParams(0));", context(14), "True"},
      {"with TDBCore.Create(Params) do Params := GetParamsToString(25) + '|' + VarToStr(GetParams(26));",
       pair(context(14)), "1|"},
      {"Params := TDBCore.Create(Params).ChoiceMessage('继续吗?');", pair(context(14)), "6"},
      {"var db: TDBCore; begin db := TDBCore.Create(Params); db.InitPeriod; Params := db.GetParamsToInt(2); end.",
       pair(context(14)), "2006"},
      // the ledger and report formulas as scripts call them
      {"var db: TDBCore; begin db := TDBCore.Create(Params); db.InitPeriod; "
       "Params := db.GetValue('=(1+2)*3') + '|' + db.GetB('=a+1') + '|' + db.GetValue(''); end.",
       pair(context(14)), "9|A+1|0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The fallback text matches no expected value, so a result that needs it fails the row.
    EXPECT_EQ(run(c.script, c.param).toStringOr("<empty>"), c.expected);
  }
  // Upper bound 10 is one short of the smallest context accepted above. The text is searched for,
  // not compared whole, since a script error can carry a position in front of its message.
  EXPECT_NE(failure("TDBCore.Create(Params);", context(10)).find("参数无效."), std::string::npos);
  EXPECT_NE(failure("var a, b: string; begin TDBCore.Create(Params).GenInsertProc(a, b, 'T_ITEM', ''); end.",
                    context(14))
                .find("对不起,暂未实现."),
            std::string::npos);
}

TEST_F(tdbcore_scripts, ReadChangeAndWriteBack) {
  // Every row is edited in the client dataset, and the changes travel to the database in
  // cds.Delta. The select passed to _UpdateData matches no rows, so it brings no data of its own.
  const char* script = R"(
var
  db: TDBCore;
  cds: TClientDataSet;
begin
  db := TDBCore.Create(Params);
  cds := TClientDataSet.Create(nil);
  cds.Data := db._GetDataBySQL('select FID, FName from T_ITEM order by FID');
  cds.First;
  while not cds.Eof do
  begin
    cds.Edit;
    cds.FieldByName('FName').AsString := '改 ' + cds.FieldByName('FID').AsString;
    cds.Post;
    cds.Next;
  end;
  db._UpdateData('select * from T_ITEM where 1=2', cds.Delta);
  Params := cds.RecordCount;
end.)";
  EXPECT_EQ(run(script, pair(context())).toInt32(), 3);
  // These two checks look at the table, not at the script's dataset: FID 2 must now hold "改 2".
  EXPECT_EQ(count("A", "FName starting with '改 '"), 3);
  EXPECT_EQ(direct("A")->scalar("select FName from T_ITEM where FID = 2").toString(), "改 2");
}

// The data-access object opens its connection on its first call; a manual transaction begins
// on that connection, so the scripts read before they begin.
TEST_F(tdbcore_scripts, ManualTransactionEndsWithTheScript) {
  const char* raises = R"(
var db: TDBCore;
begin
  db := TDBCore.Create(Params);
  db._GetDataBySQL('select count(*) from T_ITEM');
  BeginTrans(db.CurHandle);
  db._SQLCmd('insert into T_ITEM (FID, FName) values (99, ''x'')');
  raise Exception.Create('中止');
end.)";
  std::string err = failure(raises, pair(context()));
  // Checked first because a script that failed before its insert would also leave no row 99
  // behind.
  EXPECT_NE(err.find("中止"), std::string::npos) << err;
  EXPECT_EQ(count("A", "FID = 99"), 0);

  // Never calls CommitTrans: both rows must be there because the host commits at the normal end.
  // It runs on the host whose previous script failed, so that failure must not affect this
  // transaction.
  const char* commits = R"(
var db: TDBCore;
begin
  db := TDBCore.Create(Params);
  db._GetDataBySQL('select count(*) from T_ITEM');
  BeginTrans(db.CurHandle);
  db._SQLCmd('insert into T_ITEM (FID, FName) values (98, ''y'')');
  db._SQLCmd('insert into T_ITEM (FID, FName) values (97, ''z'')');
end.)";
  run(commits, pair(context()));
  EXPECT_EQ(count("A", "FID in (97, 98)"), 2);
}

TEST_F(tdbcore_scripts, NestedRunSwapsAndRestoresTheContext) {
  const char* script = R"(
var db: TDBCore; r: Variant;
begin
  db := TDBCore.Create(Params);
  db.ExecScript(0, 'Params := TDBCore.Create(Params).GetParamsToString(1) + IntToStr(TDBCore.Create(Params).DBType);', Params, r);
  Params := VarToStr(r) + '|' + db.GetParamsToString(1);
end.)";
  // The nested run yields "001" followed by DBType 1, hence "0011". The part after the bar is read
  // from the outer db once the nested run is over, and must still be the outer parameter "001".
  EXPECT_EQ(run(script, pair(context())).toString(), "0011|001");
  const char* other = R"(
var db: TDBCore; r: Variant;
begin
  db := TDBCore.Create(Params);
  db.ExecScript(0, 'Params := TDBCore.Create(Params).GetParamsToString(-1);', 'plain', r);
  Params := r;
end.)";
  // Parameters that are no [context, parameters] pair reach the nested run unchanged.
  EXPECT_EQ(run(other, pair(context())).toString(), "");
  // Indexing a string would give one character. Getting the whole word shows that the nested
  // script sees the value as element 1 of an array.
  EXPECT_EQ(run("var db: TDBCore; r: Variant; begin db := TDBCore.Create(Params); "
                "db.ExecScript(0, 'Params := VarToStr(Params[1]);', 'plain', r); Params := r; end.",
                pair(context()))
                .toString(),
            "plain");
}

// An error of a nested run carries the position of the script that raised it, once; a
// server's error reaches the caller with its code and its own text.
TEST_F(tdbcore_scripts, NestedRunErrorsKeepOnePosition) {
  struct Case {
    const char* name;
    std::string script;
    int32_t code;
    // When empty, only the code and the number of positions are checked.
    std::string message;
  };
  // Puts body into a string literal of an outer script, doubling its quotes. Each level doubles
  // them again, so a quote in the innermost script is written as two after one call and four after
  // two.
  auto nest = [](const std::string& body) {
    std::string quoted;
    for (char ch : body) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
    return "var db: TDBCore; r: Variant; begin db := TDBCore.Create(Params); db.ExecScript(0, '" + quoted +
           "', Params, r); end.";
  };
  // Positions refer to the innermost script: "r := 1; " takes eight characters, so the raise
  // stands at column 9. The server error keeps code -1003 and has no position.
  const Case cases[] = {
      {"one level", nest("raise Exception.Create('boom');"), fis::com::E_UNEXPECTED_, "Line 1, column 1: boom"},
      {"two levels", nest(nest("r := 1; raise Exception.Create('boom');")), fis::com::E_UNEXPECTED_,
       "Line 1, column 9: boom"},
      {"a run error, two levels", nest(nest("r := 1;  r := 1 div 0;")), fis::com::E_UNEXPECTED_, ""},
      {"server error, two levels", nest(nest("TDBCore.Create(Params)._GetDataWithCnn2('a', 'select 1');")), -1003,
       "连接信息串设置不正确."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      run(c.script, pair(context()));
      ADD_FAILURE() << "no error";
    } catch (const com::OleError& e) {
      EXPECT_EQ(e.code(), c.code);
      std::string what = e.what();
      if (!c.message.empty()) EXPECT_EQ(what, c.message);
      // One position, whatever the depth.
      EXPECT_EQ(what.find("Line "), what.rfind("Line ")) << what;
    }
  }
}

}  // namespace
