/*
 * Runs scripts through a "Tessaly.ScriptCore" object and checks the returned value, the errors and
 * the transaction calls they cause. The fixture's exec sends the text to ExecScript and returns
 * vOut. For transactions, handle packs a Recorder and the token "T" into the value a script gives
 * to BeginTrans, and log reads back the calls it received. Several tests run a further script on
 * the same host, since a failed, cancelled or finished run must leave nothing behind for the next.
 * The class registry is named once for the suite, before the first object is created.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "ManualTransaction.h"
#include "ServerObjects.h"

using namespace fis;
using com::Variant;
using com::VariantList;

namespace {

class scripthost_core : public ::testing::Test {
 protected:
  // Runs once, before the first test of this suite, so all its tests share one registry path.
  static void SetUpTestSuite() {
    const char* tmp = std::getenv("FISCANA_TEST_TMP");
    std::filesystem::create_directories(tmp ? tmp : "/tmp");
    // The process id keeps test processes that run at the same time from sharing a registry file.
    std::string reg = std::string(tmp ? tmp : "/tmp") + "/scripthost_core_" + std::to_string(::getpid()) + ".reg";
    ::setenv("FISCANA_REGISTRY", reg.c_str(), 1);
  }
  // Runs a script; returns vOut.
  Variant exec(com::DispatchPtr host, const std::string& text, Variant param = Variant(), int type = 0) {
    // vOut starts as "stale", so a run that failed to write it would show up in the result.
    VariantList args{Variant("sDB"), Variant(type), Variant(text), param, Variant("stale")};
    host->invoke("ExecScript", args);
    return args[4];
  }
  com::DispatchPtr newHost() { return com::CreateServerObject("Tessaly.ScriptCore"); }
  com::DispatchPtr newRecorder() { return com::CreateServerObject("TessalyTestDsp.Recorder"); }
  // Returns the recorded "token:flag" entries as strings in call order, ready to compare with an
  // expected list.
  static std::vector<std::string> log(const com::DispatchPtr& rec) {
    Variant l = rec->call("Log");
    std::vector<std::string> out;
    for (int i = 0; i < l.countedSize(); ++i) out.push_back(l.at(i).toString());
    return out;
  }
  // Element 0 is the object to call and element 1 the token, which is why the expected entries
  // begin with "T:".
  static Variant handle(const com::DispatchPtr& rec) {
    Variant h = Variant::array(0, 2);
    h.atMut(0) = Variant(rec);
    h.atMut(1) = Variant("T");
    return h;
  }
};

TEST_F(scripthost_core, HostFunctions) {
  // One host serves the whole table, so its functions and constants must still work after each
  // earlier script.
  auto host = newHost();
  // Page counts round up: 20 rows at 20 a page give 1, 21 give 2, and 0 give 0. MyReplace works
  // from left to right, so "aaa" with "aa" replaced by "b" becomes "ba", and an empty search text
  // changes nothing.
  struct Case {
    const char* script;
    Variant expected;
  } cases[] = {
      {"Params := GetPages(0, 20);", Variant(0)},
      {"Params := GetPages(20, 20);", Variant(1)},
      {"Params := GetPages(21, 20);", Variant(2)},
      {"Params := MyReplace('a,,b', ',', ';');", Variant("a;;b")},
      {"Params := MyReplace('aaa', 'aa', 'b');", Variant("ba")},
      {"Params := MyReplace('abc', '', 'x');", Variant("abc")},
      {"Params := VarIsAssigned(Unassigned) or VarIsAssigned(Null);", Variant(false)},
      {"Params := VarIsAssigned(0) and VarIsAssigned('');", Variant(true)},
      {"Params := 5;", Variant(5)},
      {"Params := wdGoToBookmark;", Variant(-1)},
      {"Params := InTransaction;", Variant(false)},
      {"Params := Copy(GetComPath, Length(GetComPath), 1);", Variant("/")},
      {"var p: Variant; begin Sleep(1); p := TbcParser.Create; p.Expression := '2*X+1'; p.X := 3; "
       "Params := p.Value; end.", Variant(7)},
      {"var p: Variant; begin p := TbcParser.Create; p.Expression := '1+'; "
       "try p.Parse; except on E: EbcParserError do Params := E.Message; end; end.",
       Variant("Syntax error in expression 1+")},
      {"Params := MAX_NAME_LEN;", Variant(255)},
      // Arithmetic errors reach the script as their own classes, all of them math errors.
      {"var p: Variant; begin p := TbcParser.Create; p.Expression := 'MOD(1,0)'; "
       "try Params := p.Value; except on E: EZeroDivide do Params := E.ClassName; end; end.",
       Variant("EZeroDivide")},
      {"var p: Variant; begin p := TbcParser.Create; p.Expression := 'SQRT(-1)'; "
       "try Params := p.Value; except on E: EInvalidOp do Params := E.ClassName; end; end.",
       Variant("EInvalidOp")},
      {"var p: Variant; begin p := TbcParser.Create; p.Expression := 'LN(0)'; "
       "try Params := p.Value; except on E: EMathError do Params := E.ClassName; end; end.",
       Variant("EZeroDivide")},
      {"var p: Variant; begin p := TbcParser.Create; p.Expression := '1E308*10'; "
       "try Params := p.Value; except on E: EOverflow do Params := E.ClassName; end; end.",
       Variant("EOverflow")},
      {"var p: Variant; begin p := TbcParser.Create; p.Expression := 'EXP(100000)'; "
       "try Params := p.Value; except on E: EMathError do Params := E.ClassName; end; end.",
       Variant("EOverflow")},
      // X and Y fail like the other operations once the variables are gone.
      {"var p: Variant; begin p := TbcParser.Create; p.DeleteAllVars; "
       "try Params := p.X; except on E: EbcParserError do Params := E.Message; end; end.",
       Variant("Variable X is not found.")},
      {"var p: Variant; begin p := TbcParser.Create; p.DeleteAllVars; "
       "try Params := p.Y; except on E: EbcParserError do Params := E.ClassName; end; end.",
       Variant("EbcParserError")},
      {"var p: Variant; begin p := TbcParser.Create; p.DeleteAllVars; p.Y := 4; Params := p.Y; end.", Variant(4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The input "in" is no expected value, so a script that did not assign Params would fail its
    // row.
    Variant out = exec(host, c.script, Variant("in"));
    // Compared as text, so the table does not tell the number 5 from the string "5".
    EXPECT_EQ(out.toString(), c.expected.toString());
  }
  // A script that never touches Params hands its input back.
  EXPECT_EQ(exec(host, "var i: Integer; begin i := 1; end.", Variant("kept")).toString(), "kept");
}

TEST_F(scripthost_core, GetPagesByZeroFailsTheScript) {
  auto host = newHost();
  // The division by zero ends the run with an OleError; the helper called directly throws
  // std::domain_error, as tested further down.
  EXPECT_THROW(exec(host, "Params := GetPages(5, 0);"), com::OleError);
}

// One script that receives the recorder's handle as Params, with the outcome it must have.
struct TransCase {
  const char* name;
  const char* script;
  int failFlag;  // a flag the data-access object fails, 0 for none
  bool fails;
  // The complete log in order: flag 0 begins, 1 commits and -1 rolls back.
  std::vector<std::string> calls;
};

// Covers who ends the transaction. The script may do it itself, and then the host must not do it
// again; otherwise the host commits at the normal end and rolls back after an error. In the
// failing commit case the recorder logs the call before it throws, so "T:1" is still listed ahead
// of the "T:-1" that follows.
TEST_F(scripthost_core, ManualTransactions) {
  const TransCase cases[] = {
      {"normal end commits once", "BeginTrans(Params);", 0, false, {"T:0", "T:1"}},
      {"raise rolls back once", "BeginTrans(Params); raise Exception.Create('boom');", 0, true, {"T:0", "T:-1"}},
      {"own commit is not repeated", "BeginTrans(Params); CommitTrans;", 0, false, {"T:0", "T:1"}},
      {"own roll back", "BeginTrans(Params); RollbackTrans; Params := InTransaction;", 0, false, {"T:0", "T:-1"}},
      {"no begin, no calls", "CommitTrans; RollbackTrans; if InTransaction then raise Exception.Create('x');", 0, false, {}},
      {"failing commit is rolled back", "BeginTrans(Params);", 1, true, {"T:0", "T:1", "T:-1"}},
      {"in transaction after begin", "BeginTrans(Params); if not InTransaction then raise Exception.Create('x');", 0, false,
       {"T:0", "T:1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new host and recorder for each case, so the log starts empty and no state carries over.
    auto host = newHost();
    auto rec = newRecorder();
    if (c.failFlag) rec->call("FailOn", {Variant(c.failFlag)});
    if (c.fails) {
      EXPECT_THROW(exec(host, c.script, handle(rec)), com::OleError);
    } else {
      EXPECT_NO_THROW(exec(host, c.script, handle(rec)));
    }
    // The whole list is compared, so a repeated or additional call fails as surely as a missing
    // one.
    EXPECT_EQ(log(rec), c.calls);
    // The next run on the same object finds nothing open.
    exec(host, "Params := 1;");
    EXPECT_EQ(log(rec), c.calls);
  }
}

// BeginTrans passes over an array without an object in element 0, and an empty value, leaving
// InTransaction false. A plain number makes the script fail instead.
TEST_F(scripthost_core, BadHandlesMakeNoCall) {
  auto host = newHost();
  auto rec = newRecorder();
  Variant notObject = Variant::array(0, 2);
  notObject.atMut(0) = Variant(5);
  notObject.atMut(1) = Variant("T");
  EXPECT_FALSE(exec(host, "BeginTrans(Params); Params := InTransaction;", notObject).toBool());
  EXPECT_FALSE(exec(host, "BeginTrans(Params); Params := InTransaction;", Variant()).toBool());
  EXPECT_THROW(exec(host, "BeginTrans(Params);", Variant(3)), com::OleError);
  EXPECT_TRUE(log(rec).empty());
}

TEST_F(scripthost_core, ScriptErrorsCarryMessageAndLine) {
  auto host = newHost();
  try {
    // The raise stands on the fourth line of the text, so the message must contain a 4 as well as
    // the script's own words.
    exec(host, "var a: Integer;\nbegin\n  a := 1;\n  raise Exception.Create('账套不存在');\nend.");
    FAIL();
  } catch (const com::OleError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("账套不存在"), std::string::npos) << m;
    EXPECT_NE(m.find("4"), std::string::npos) << m;
  }
  try {
    exec(host, "begin\n  if then;\nend.");
    FAIL();
  } catch (const com::OleError& e) {
    EXPECT_NE(std::string(e.what()).find("2"), std::string::npos) << e.what();
  }
  EXPECT_THROW(exec(host, "Params := 1;", Variant(), 1), com::OleError);  // no compiled form
  // The host names survive failed runs.
  EXPECT_EQ(exec(host, "Params := GetPages(3, 2);").toInt32(), 2);
}

TEST_F(scripthost_core, GetInfoPreparesOnly) {
  auto host = newHost();
  VariantList args{Variant("")};
  // Called before the first ExecScript, which must then still find the host functions in place.
  host->invoke("GetInfo", args);
  EXPECT_EQ(exec(host, "Params := MyReplace('x', 'x', 'y');").toString(), "y");
}

TEST(scripthost_helpers, MyReplaceAndPages) {
  // Replaced text is not searched again: the two matches in "aaaa" give "aa", where repeated
  // passes would shrink it to "a".
  EXPECT_EQ(script::myReplace("aaaa", "aa", "a"), "aa");
  // A single row still needs a full page.
  EXPECT_EQ(script::getPages(1, 20), 1);
  EXPECT_THROW(script::getPages(1, 0), std::domain_error);
}

// CancelScript comes from another thread: while the script runs, or before it starts (it then
// stops as it starts). Either way the host's next run goes normally.
TEST_F(scripthost_core, CancelFromAnotherThread) {
  struct Case {
    const char* name;
    int delayMs;  // -1: cancel before ExecScript
  };
  for (const Case c : {Case{"while running", 100}, Case{"before the run", -1}}) {
    com::DispatchPtr host = newHost();
    // No script is running yet, so the request has to be kept until the next ExecScript starts.
    if (c.delayMs < 0) host->call("CancelScript");
    std::thread canceller;
    // The thread holds its own copies of host and c, so it does not depend on the loop's
    // variables. In the other case canceller stays empty and is not joined.
    if (c.delayMs >= 0)
      canceller = std::thread([host, c] {
        std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
        host->call("CancelScript");
      });
    const auto t0 = std::chrono::steady_clock::now();
    std::string error;
    try {
      // The loop has no end of its own, so the cancel request is what lets exec return. It runs on
      // the test's thread, which is why the request must come from another one.
      exec(host, "begin while True do Sleep(5); end.");
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Joined before the next run, so that CancelScript has returned and cannot stop that run by
    // arriving late. Destroying a thread that is still joinable would also end the program.
    if (canceller.joinable()) canceller.join();
    EXPECT_NE(error.find("Script cancelled"), std::string::npos) << c.name << ": " << error;
    // The request comes after 100 ms at most and each Sleep lasts 5 ms, so five seconds leaves
    // ample room on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5)) << c.name;
    // A request stops one run only; this one must finish and return its value.
    EXPECT_EQ(exec(host, "Params := 7;").toInt32(), 7) << c.name << ": the next run";
  }
}

}  // namespace
