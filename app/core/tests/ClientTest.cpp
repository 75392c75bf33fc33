/*
 * Drives the client's data functions against a scripted server object and scripted message boxes,
 * which covers reconnecting, login, tokens, scripts and macros. A test fills UserInfo and either
 * puts a FakeDataObj in session().DataObj or queues one under its program ID for the session's
 * factory to hand out. It then calls a free function such as GetDataBySQL and checks the recorded
 * calls, the boxes shown and the session state. The fake reports failure as an OleError, and an
 * operation that ends early reaches the test as SilentAbort. Objects and answers are used front
 * first, so the order in which a test queues them matters. The scrambler test at the end needs no
 * session.
 */
#include <gtest/gtest.h>

#include "DataClient.h"
#include "DefaultMacro.h"
#include "FakeData.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "DBToken.h"
#include "UserInfo.h"
#include "ScrambledText.h"
#include "XorScramble.h"
#include "com/ServerObjects.h"

namespace fis::app {
namespace {

using com::Variant;
using com::VariantList;
using testing::FakeDataObj;
using testing::makeDemoDataObj;
using testing::ScriptedMessages;

// Adds nothing to SessionTest, whose SetUp and TearDown give each test a clean session, UserInfo
// and message list.
class ClientTest : public testing::SessionTest {};

// Result is a non-empty answer, Default an empty one from a call that returned normally, and
// Aborted means SilentAbort was thrown.
enum class Outcome { Result, Aborted, Default };

// One row is a script (mode, failures, answers) followed by what it must lead to. The rows use
// positional initialisation, so a new field has to go into every row at the same place.
struct ReconnectCase {
  const char* name;
  bool remote;
  std::vector<int32_t> failures;  // what the session's object raises on its next calls
  int32_t connectorAlways;        // 0, or what every new connector raises
  // One answer is used up by each box shown, error boxes included. When they run out, the box gets
  // its default button.
  std::deque<int> answers;
  Outcome outcome;
  int prompts;
  int errorBoxes;
  // Counts requests to the factory for a remote object, whether or not the object then works.
  int connectors;
  // In milliseconds, and compared only when a prompt appears, so the 0 in rows without a prompt
  // checks nothing.
  int firstPromptTimeout;
};

constexpr int32_t kBroken1 = com::RPC_E_DISCONNECTED_;
constexpr int32_t kBroken2 = com::RPC_S_SERVER_UNAVAILABLE_;
constexpr int32_t kBroken3 = com::RPC_S_CALL_FAILED_;
// kNobody stands for a box that nobody answers: ScriptedMessages then returns the request's own
// default button.
constexpr int kYes = IDYES_, kNo = IDNO_, kNobody = ScriptedMessages::kDefault;

// A broken link answered Yes costs two connectors, while -301 costs one. In the row with the
// permanently broken connectors each one already fails on its first call, so three prompts use
// three connectors, and the next failure is shown as one error box.
const ReconnectCase kReconnectCases[] = {
    {"local mode shows and aborts", false, {-1004}, 0, {}, Outcome::Aborted, 0, 1, 0, 0},
    {"local mode does not prompt for a broken link", false, {kBroken1}, 0, {}, Outcome::Aborted, 0, 1, 0, 0},
    {"disconnected, Yes: reconnect and repeat", true, {kBroken1}, 0, {kYes}, Outcome::Result, 1, 0, 2, 0},
    {"server unavailable, Yes: reconnect and repeat", true, {kBroken2}, 0, {kYes}, Outcome::Result, 1, 0, 2, 0},
    {"call failed, Yes: reconnect and repeat", true, {kBroken3}, 0, {kYes}, Outcome::Result, 1, 0, 2, 0},
    {"broken link, No: the operation ends", true, {kBroken1}, 0, {kNo}, Outcome::Aborted, 1, 0, 0, 0},
    {"-301 unanswered: Yes after 5 s, new login", true, {-301}, 0, {kNobody}, Outcome::Result, 1, 0, 1, 5000},
    {"-301 answered No: the read answers its default", true, {-301}, 0, {kNo}, Outcome::Default, 1, 0, 0, 5000},
    {"fourth failure in a row passes the error on", true, {kBroken1}, kBroken1, {kYes, kYes, kYes, kYes, kYes},
     Outcome::Aborted, 3, 1, 3, 0},
    {"other server error in remote mode is shown", true, {-1006}, 0, {}, Outcome::Aborted, 0, 1, 0, 0},
};

TEST_F(ClientTest, HandleDataErrorSequences) {
  for (const auto& c : kReconnectCases) {
    SCOPED_TRACE(c.name);
    // gtest runs SetUp once for the whole test, not once per row. Without this pair, the created
    // list, unused connectors and leftover answers of one row would leak into the counts of the
    // next.
    TearDown();
    SetUp();
    UserInfo.IsRemote = c.remote;
    UserInfo.AcctSetIndex = 1;
    UserInfo.UserCode = "ADMIN";
    UserInfo.UserPass = "secret";
    auto old = makeDemoDataObj("old");
    for (int32_t code : c.failures) old->failNext(code, "server says no");
    session().DataObj = old;
    std::vector<std::shared_ptr<FakeDataObj>> connectors;
    // Six is more than any row expects to use (at most three). An excess reconnect therefore shows
    // up as a wrong count and not as an empty queue, which the factory reports as an unregistered
    // class.
    for (int i = 0; i < 6; ++i) {
      auto conn = makeDemoDataObj("connector");
      // No method name is given, so every call on this connector fails, including the first one.
      if (c.connectorAlways) conn->failAlways(c.connectorAlways, "still broken");
      connectors.push_back(conn);
      queueObject(progid::kRemoteData, conn);
    }
    messages->answers = c.answers;

    Outcome got = Outcome::Result;
    Variant result;
    try {
      result = GetDataBySQL("select * from t", -1);
      // Only SilentAbort is caught below. Any other exception leaves the test body and fails the
      // test.
      got = result.isEmpty() ? Outcome::Default : Outcome::Result;
    } catch (const SilentAbort&) {
      got = Outcome::Aborted;
    }
    EXPECT_EQ(static_cast<int>(got), static_cast<int>(c.outcome));
    int prompts = 0, errors = 0;
    for (const auto& r : messages->shown) {
      // Prompts are recognised by their Yes/No buttons and error boxes by their icon, so one
      // recorded list serves both counts.
      if (r.buttons == com::MsgButtons::YesNo) {
        if (prompts == 0) {
          EXPECT_EQ(r.timeoutMs, c.firstPromptTimeout);
        }
        // The Chinese text appears because SetUp sets LangID to 2052. The comparison is exact,
        // including the spaces and the carriage return.
        EXPECT_EQ(r.text, " 已被服务器断开链接！   \r 是否重新连接? ");
        EXPECT_EQ(r.icon, com::MsgIcon::Warning);
        ++prompts;
      }
      if (r.icon == com::MsgIcon::Error) ++errors;
      EXPECT_TRUE(r.topMost);
    }
    EXPECT_EQ(prompts, c.prompts);
    EXPECT_EQ(errors, c.errorBoxes);
    int made = 0;
    // The factory records each program ID it is asked for, so other objects have to be left out of
    // the count.
    for (const auto& p : created) made += p == progid::kRemoteData ? 1 : 0;
    EXPECT_EQ(made, c.connectors);
    if (c.outcome == Outcome::Result) {
      EXPECT_EQ(result, Variant(com::Bytes{1, 2, 3}));
      EXPECT_EQ(session().ReconnectCount, 0);
      // The repeat went to the new connector, after SetRemote, GetDBConfig and the login, with
      // the session's current token.
      auto conn = std::dynamic_pointer_cast<FakeDataObj>(session().DataObj);
      // A failed ASSERT leaves the whole test, so the rows after this one would not run.
      ASSERT_TRUE(conn);
      EXPECT_EQ(conn->className(), "connector");
      // Has to come before front() and back(), which are undefined on an empty vector.
      ASSERT_GE(conn->calls.size(), 3u);
      EXPECT_EQ(conn->calls.front().method, "SetRemote");
      EXPECT_EQ(conn->calls.back().method, "GetDataBySQL");
      EXPECT_EQ(conn->calls.back().args[0], Variant(UserInfo.DBToken));
      EXPECT_EQ(conn->count("UserLogin"), 1);
      EXPECT_EQ(conn->count("GetDBConfig"), 1);
    }
  }
}

// A server that takes the connection and then fails every call: each reconnect succeeds in
// connecting (which resets the counter) and fails on the next call. The reconnects nest only
// three deep; the operation then ends with the error instead of exhausting the stack.
TEST_F(ClientTest, ConnectionThatOpensAndThenFailsEndsTheOperation) {
  UserInfo.IsRemote = true;
  UserInfo.UserCode = "ADMIN";
  UserInfo.UserPass = "secret";
  auto old = makeDemoDataObj("old");
  old->failNext(kBroken3, "gone");
  session().DataObj = old;
  // Fifty connectors and fifty Yes answers are far beyond the limit of six checked below.
  // Unlimited nesting would therefore break that limit before the script runs dry.
  for (int i = 0; i < 50; ++i) {
    auto conn = makeDemoDataObj("connector");
    // Only GetDBConfig fails. SetRemote still works, so the connection opens and the failure comes
    // one step later.
    conn->failAlways(kBroken3, "no answer", "GetDBConfig");
    queueObject(progid::kRemoteData, conn);
  }
  messages->answers = std::deque<int>(50, kYes);
  EXPECT_THROW(GetDataBySQL("select 1", -1), SilentAbort);
  int made = 0;
  for (const auto& p : created) made += p == progid::kRemoteData ? 1 : 0;
  EXPECT_GE(made, 1);
  EXPECT_LE(made, 6);  // two connectors a reconnect (its own and the configuration's), three deep
  ASSERT_FALSE(messages->shown.empty());
  EXPECT_EQ(messages->shown.back().icon, com::MsgIcon::Error);
}

// Checks what the first connector is told. SetRemote must be its first call, with mode 0, then the
// port, the connection type and the host from UserInfo.
TEST_F(ClientTest, BrokenLinkReconnectsWithModeZeroAndTheSessionSettings) {
  UserInfo.IsRemote = true;
  UserInfo.Host = "127.0.0.1";
  UserInfo.ConPort = 2110;
  UserInfo.ConType = 1;
  UserInfo.UserCode = "admin";
  UserInfo.UserPass = "secret";
  auto old = makeDemoDataObj("old");
  old->failNext(kBroken2, "gone");
  session().DataObj = old;
  auto conn = makeDemoDataObj("connector");
  queueObject(progid::kRemoteData, conn);
  // A reconnect after a broken link takes two connectors. The queue is first in, first out, so
  // conn above is the one that the reconnect itself gets.
  queueObject(progid::kRemoteData, makeDemoDataObj("connector"));
  messages->answers = {kYes};
  GetDataBySQL("select 1", -1);
  ASSERT_FALSE(conn->calls.empty());
  const auto& set = conn->calls.front();
  ASSERT_EQ(set.method, "SetRemote");
  EXPECT_EQ(set.args[0], Variant(0));
  EXPECT_EQ(set.args[1], Variant(2110));
  EXPECT_EQ(set.args[2], Variant(1));
  EXPECT_EQ(set.args[3], Variant("127.0.0.1"));
}

// The token holds the server day plus the account set index. With day 46000 and AcctSetIndex 1 the
// deciphered text is 46001, which shows that the index survived the new login.
TEST_F(ClientTest, MinusThreeOhOneMakesANewTokenForTheSameAccountSet) {
  UserInfo.IsRemote = true;
  UserInfo.AcctSetIndex = 1;
  UserInfo.DBToken = "old-token";
  UserInfo.UserCode = "admin";
  UserInfo.UserPass = "secret";
  auto old = makeDemoDataObj("old");
  old->failNext(-301, "session unknown");
  session().DataObj = old;
  queueObject(progid::kRemoteData, makeDemoDataObj("connector"));
  // Leaving the box alone counts as Yes for -301, so the repeat goes ahead without a user.
  messages->answers = {kNobody};
  GetDataBySQL("select 1", -1);
  EXPECT_NE(UserInfo.DBToken, "old-token");
  EXPECT_EQ(dsp::decipherText(UserInfo.DBToken, dsp::tokenKey()), "46001");
}

// LangID 1033 selects the English text. The No ends the operation before any connector is
// requested, so none is queued.
TEST_F(ClientTest, EnglishPromptByLanguage) {
  UserInfo.IsRemote = true;
  UserInfo.LangID = 1033;
  auto old = makeDemoDataObj("old");
  old->failNext(kBroken1, "gone");
  session().DataObj = old;
  messages->answers = {kNo};
  EXPECT_THROW(GetDataBySQL("select 1", -1), SilentAbort);
  ASSERT_EQ(messages->shown.size(), 1u);
  EXPECT_EQ(messages->shown[0].text, " The Remote Connect is broken \r Try to Connect? ");
}

// The counter goes from 2 to 0 on a success, then from 0 to 1 on a failure. The error box shows
// the server's message unchanged.
TEST_F(ClientTest, SuccessResetsTheCounterAndFailuresRaiseIt) {
  session().DataObj = makeDemoDataObj();
  session().ReconnectCount = 2;
  GetDataBySQL("select 1", -1);
  EXPECT_EQ(session().ReconnectCount, 0);
  auto d = makeDemoDataObj();
  d->failNext(-1004, "bad");
  session().DataObj = d;
  EXPECT_THROW(GetDataBySQL("select 1", -1), SilentAbort);
  EXPECT_EQ(session().ReconnectCount, 1);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"bad"});
}

// A write whose repeat the user declines must end the operation: the caller never reaches
// its "saved" message.
struct WriteCase {
  const char* name;
  // The argument values do not matter, because the scripted failure is raised before the fake
  // looks for a handler. That is also why UpdateData and GetDocCode can be listed although the
  // demo object has no handler for them.
  std::function<void()> call;
};

// Answering No to -301 makes GetDataBySQL return an empty value, as the reconnect table shows. The
// functions listed here must throw instead, because their callers would take a normal return for
// success.
TEST_F(ClientTest, DeclinedRepeatOfAWriteAborts) {
  const WriteCase cases[] = {
      {"SQLCmd", [] { SQLCmd("update t set a=1"); }},
      {"ExecMultiSQL", [] { ExecMultiSQL(Variant::counted({Variant("delete from t")})); }},
      {"AlterMultiData", [] { AlterMultiData(Variant::counted({})); }},
      {"UpdateData", [] { UpdateDataDelta("select * from t where 1=2", Variant(com::Bytes{9})); }},
      {"UpdateWithCmd", [] { UpdateWithCmdDelta(Variant("select * from t where 1=2"), Variant(com::Bytes{9})); }},
      {"GetDocCode", [] { GetDocCode(12, 0, 1); }},
      {"GetSrvTime", [] { GetSrvTime(0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UserInfo.IsRemote = true;
    auto d = makeDemoDataObj();
    d->failNext(-301, "session unknown");
    session().DataObj = d;
    messages->answers = {kNo};
    // Becomes true only if the call returns, so it plays the part of the caller's "saved" message.
    bool saved = false;
    EXPECT_THROW(
        {
          c.call();
          saved = true;
        },
        SilentAbort);
    EXPECT_FALSE(saved);
  }
}

// An empty delta and a null delta both mean that there is nothing to send. The functions answer
// false, and the fake, which records even failing calls, has seen none.
TEST_F(ClientTest, UpdateWithoutChangesMakesNoCall) {
  auto d = makeDemoDataObj();
  session().DataObj = d;
  EXPECT_FALSE(UpdateDataDelta("select * from t where 1=2", Variant()));
  EXPECT_FALSE(UpdateWithCmdDelta(Variant("x"), Variant::null()));
  EXPECT_TRUE(d->calls.empty());
}

// The comma-separated field list is split and sent as an array in the fourth argument. An empty
// list becomes null there, not an array without elements.
TEST_F(ClientTest, GetDataListSendsTheFieldsAsAnArrayOrNull) {
  auto d = makeDemoDataObj();
  session().DataObj = d;
  UserInfo.DBToken = "tok";
  GetDataList("select FID,FName from t", 0, "FID,FName");
  GetDataList("select * from t", 0, "");
  ASSERT_EQ(d->calls.size(), 2u);
  EXPECT_EQ(d->calls[0].args[0], Variant("tok"));
  EXPECT_EQ(d->calls[0].args[3], Variant::arrayOf({Variant("FID"), Variant("FName")}));
  EXPECT_TRUE(d->calls[1].args[3].isNull());
}

// A null entry in the queue makes the factory raise the missing library error. The client shows
// its text, which starts with the library's file name, and aborts.
TEST_F(ClientTest, MissingServerFileShowsItsNameAndAborts) {
  queueObject(progid::kLocalData, nullptr);
  EXPECT_THROW(MakeDBToken(0), SilentAbort);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"Hallex.so文件丢失,请重新安装."});
}

// No object is set beforehand, so MakeDBToken has to get one from the factory, and that object
// stays in the session. Index 2 on server day 46000 gives 46002.
TEST_F(ClientTest, MakeDBTokenEnciphersServerDayPlusIndex) {
  queueObject(progid::kLocalData, makeDemoDataObj());
  MakeDBToken(2);
  EXPECT_EQ(dsp::decipherText(UserInfo.DBToken, dsp::tokenKey()), "46002");
  auto* d = dynamic_cast<FakeDataObj*>(session().DataObj.get());
  ASSERT_TRUE(d);
  ASSERT_EQ(d->calls.size(), 1u);
  EXPECT_EQ(d->calls[0].args[0], Variant(""));
  // The demo object answers a negative value here with the plain day, without a time of day, so
  // the sum stays a whole number.
  EXPECT_EQ(d->calls[0].args[1], Variant(-1));
}

TEST_F(ClientTest, UserLoginFillsTheRecordAndTheGroupScope) {
  auto d = makeDemoDataObj();
  // Replaces the demo object's own UserLogin handler, so the user "li" is accepted with any
  // password.
  d->on("UserLogin", [](VariantList& a) {
    EXPECT_EQ(a[1].lowBound(), 0);
    EXPECT_EQ(a[1].highBound(), 5);
    Variant reply = Variant::array(0, 8);
    auto& r = reply.arrMut().items;
    r[0] = Variant(1);
    r[1] = Variant(5);
    r[2] = Variant("LI");
    r[3] = Variant("Li Lei");
    r[4] = Variant(9);
    r[7] = Variant(2);
    // The handler gets the caller's own argument list, so writing to a[2] is how the reply travels
    // back. The returned Variant stays empty.
    a[2] = reply;
    return Variant();
  });
  // 1 root; 2 under 1; 3 and 4 under 2; 5 under 3.
  d->on("GetDataList", [](VariantList& a) {
    EXPECT_EQ(a[1], Variant("Select FItemID,FParentID,FFullNumber,FName from S_CORPGROUP"));
    auto row = [](int id, int parent, const char* num, const char* name) {
      return Variant::counted({Variant(id), Variant(parent), Variant(num), Variant(name)});
    };
    return Variant::counted({row(1, 0, "01", "总部"), row(2, 1, "01.01", "华东"), row(3, 2, "01.01.01", "上海"),
                             row(4, 2, "01.01.02", "杭州"), row(5, 3, "01.01.01.01", "浦东")});
  });
  session().DataObj = d;
  UserInfo.UserCode = "li";
  UserInfo.UserPass = "pw";
  ASSERT_TRUE(UserLogin());
  EXPECT_EQ(UserInfo.UserID, 5);
  // The code typed as "li" is replaced by the server's spelling.
  EXPECT_EQ(UserInfo.UserCode, "LI");
  EXPECT_EQ(UserInfo.UserName, "Li Lei");
  EXPECT_EQ(UserInfo.CorpID, 9);
  // Slot 7 of the reply. It selects group 2 as the top of the scope, which leaves out its parent,
  // group 1.
  EXPECT_EQ(UserInfo.CorpGroupID, 2);
  EXPECT_DOUBLE_EQ(UserInfo.LoginTime, testing::kServerDay);
  // From the last node back: 4, then 3 with its child 5; then the root 2.
  EXPECT_EQ(UserInfo.GroupIDList, "4,3,5,2");
  // Names and numbers follow the order of the IDs, with each item in single quotes. The head
  // office, group 1, is missing because it lies above the scope.
  EXPECT_EQ(UserInfo.GroupNameList, "'杭州','上海','浦东','华东'");
  EXPECT_EQ(UserInfo.GroupNumberList, "'01.01.02','01.01.01','01.01.01.01','01.01'");
}

// Group 42 is not among the rows, so the tree is empty. Group 1 has no children and gives an array
// with one entry.
TEST_F(ClientTest, LoadCorpGroupTreeUnknownGroupIsEmpty) {
  auto d = makeDemoDataObj();
  d->on("GetDataList", [](VariantList&) {
    return Variant::counted({Variant::counted({Variant(1), Variant(0), Variant("01"), Variant("a")})});
  });
  session().DataObj = d;
  EXPECT_TRUE(LoadCorpGroupTree(42).isEmpty());
  const Variant root = LoadCorpGroupTree(1);
  ASSERT_TRUE(root.isArray());
  EXPECT_EQ(root.countedSize(), 1);
}

// The demo object refuses the password with -1006, a code that is shown without a reconnect
// prompt. UserID must still be 0 afterwards.
TEST_F(ClientTest, FailedLoginShowsTheServerMessageAndAborts) {
  session().DataObj = makeDemoDataObj();
  UserInfo.UserCode = "admin";
  UserInfo.UserPass = "wrong";
  EXPECT_THROW(UserLogin(), SilentAbort);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"密码错误或已过期，无法登录！"});
  EXPECT_EQ(UserInfo.UserID, 0);
}

// The script host gets the context in its fourth argument and puts the result in the fifth.
// RunScript has to return that fifth argument, because the handler's own return value is empty.
TEST_F(ClientTest, RunScriptSendsTheContextAndReturnsTheResult) {
  auto host = std::make_shared<FakeDataObj>("script");
  Variant seen;
  host->on("ExecScript", [&](VariantList& a) {
    seen = a[3];
    a[4] = Variant("done");
    return Variant();
  });
  queueObject(progid::kScriptHost, host);
  auto data = makeDemoDataObj();
  session().DataObj = data;
  session().CurCnnStr = "h\r\ndb";
  UserInfo.DBToken = "tok";
  UserInfo.IsRemote = true;
  UserInfo.ConPort = 211;
  UserInfo.IsFireBird = 1;
  const Variant r = RunScript(nullptr, "begin end.", Variant(7), false, false, 0);
  EXPECT_EQ(r, Variant("done"));
  ASSERT_TRUE(seen.isArray());
  EXPECT_EQ(seen.highBound(), 2);
  const Variant& ctx = seen.at(0);
  EXPECT_EQ(ctx.lowBound(), 0);
  EXPECT_EQ(ctx.highBound(), 14);
  EXPECT_EQ(ctx.at(0), Variant(false));
  // Compares pointers: the script must work on the session's own data object.
  EXPECT_EQ(ctx.at(1).toDispatch(), data);
  EXPECT_EQ(ctx.at(2), Variant("tok"));
  EXPECT_EQ(ctx.at(4), Variant(1));
  EXPECT_EQ(ctx.at(6), Variant(211));
  EXPECT_EQ(ctx.at(7), Variant("h\r\ndb"));
  EXPECT_EQ(ctx.at(9), Variant("财税分析评估"));
  EXPECT_EQ(ctx.at(11), Variant(1));
  EXPECT_EQ(seen.at(1), Variant(7));
}

// ---- macros --------------------------------------------------------------------------

struct MacroCase {
  const char* macro;
  Variant expected;
};

// Uses a fixed clock, so the date macros have exact answers. The clock also counts its calls,
// which lets the end of the test prove that a user macro does not ask for the time.
TEST_F(ClientTest, ExpandDefaultMacroCases) {
  UserInfo.CorpID = 4;
  UserInfo.UserID = 17;
  UserInfo.UserCode = "ADMIN";
  UserInfo.UserName = "管理员";
  const double now = com::encodeDate(2024, 2, 29) + com::encodeTime(13, 45, 30, 0);
  int clockCalls = 0;
  ServerClock clock = [&] {
    ++clockCalls;
    return now;
  };
  // Text without a leading $, or with nothing after it, gives null. An unknown name such as $Xyz
  // gives the text after the $. The lower-case rows show that case is ignored, and $DATE must not
  // be taken for $D.
  const MacroCase cases[] = {
      {"", Variant::null()},
      {"$", Variant::null()},
      {"abc", Variant::null()},
      {"$#Hello", Variant("Hello")},
      {"$c", Variant(4)},
      {"$DATE", Variant::fromDate(com::encodeDate(2024, 2, 29))},
      {"$D", Variant(29)},
      {"$FD", Variant(1200)},
      {"$FE", Variant("arg")},
      {"$M", Variant(2)},
      {"$N", Variant::fromDate(now)},
      {"$Y", Variant(2024)},
      {"$UD", Variant(17)},
      {"$ue", Variant("ADMIN")},
      {"$UR", Variant("管理员")},
      {"$Xyz", Variant("Xyz")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.macro);
    EXPECT_EQ(ExpandDefaultMacro(c.macro, 1200, "arg", clock), c.expected);
  }
  // 13:45:30 is 49530 of 86400 seconds, about 0.57326 of a day. The tolerance is needed because
  // taking the time out of a full date loses low bits.
  const Variant t = ExpandDefaultMacro("$T", 0, "", clock);
  EXPECT_NEAR(t.toDate().days, com::encodeTime(13, 45, 30, 0), 1e-9);
  // The value is a new GUID, so only its form is checked: 36 characters plus two braces make 38.
  const Variant g = ExpandDefaultMacro("$G", 0, "", clock);
  EXPECT_EQ(g.toStringOr().size(), 38u);
  EXPECT_EQ(g.toStringOr().front(), '{');
  // The #-text is cut to 100 characters, Chinese ones counted as one.
  std::string longText = "$#";
  for (int i = 0; i < 150; ++i) longText += "字";
  // 150 characters of three UTF-8 bytes each are 450 bytes. Cut to 100 characters, 300 bytes
  // remain.
  EXPECT_EQ(ExpandDefaultMacro(longText, 0, "", clock).toStringOr().size(), 300u);
  // Only the time macros ask the server's clock.
  clockCalls = 0;
  ExpandDefaultMacro("$UE", 0, "", clock);
  EXPECT_EQ(clockCalls, 0);
}

// Without a clock argument the macro asks the session's data object. Day 46000 falls in December
// 2025, which gives the year.
TEST_F(ClientTest, MacroTimeComesFromTheServer) {
  auto d = makeDemoDataObj();
  session().DataObj = d;
  EXPECT_EQ(ExpandDefaultMacro("$Y", 0, ""), Variant(2025));
  EXPECT_EQ(d->count("GetSrvTime"), 1);
  EXPECT_EQ(d->calls[0].args[1], Variant(0));
}

// ---- scrambler and token cipher -------------------------------------------------------

TEST(XorScrambleTest, RoundTripAndNoNulBytes) {
  const std::string texts[] = {"", "a", "ab", "财税分析评估", "Fiscana Finance and Tax Analysis", "odd!x", "\x5A\x3C\x96"};
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    const std::string s = XorScramble(t);
    EXPECT_EQ(s.size(), t.size());
    // A zero byte inside the scrambled text would cut it short wherever it is handled as a C
    // string.
    EXPECT_EQ(s.find('\0'), std::string::npos);
    // The same function scrambles and restores, so applying it twice must give the input.
    EXPECT_EQ(XorScramble(s), t);
    // A single character is an odd last byte and stays unchanged, so only longer texts can be
    // required to differ.
    if (t.size() >= 2 && t != "\x5A\x3C\x96") {
      EXPECT_NE(s, t);
    }
  }
  // An odd last byte stays as it is.
  EXPECT_EQ(XorScramble("abc").back(), 'c');
  // A built-in text scrambled by the compiler is the same scrambled form.
  constexpr fis::text::ScrambledText builtIn("fiscana-catalogue");
  EXPECT_EQ(std::string(builtIn.bytes.begin(), builtIn.bytes.end()), XorScramble("fiscana-catalogue"));
  EXPECT_EQ(builtIn.text(), "fiscana-catalogue");
}

}  // namespace
}  // namespace fis::app
