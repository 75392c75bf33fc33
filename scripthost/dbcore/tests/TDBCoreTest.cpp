/*
 * Runs TDBCore against a fake data-access object and checks what it reads from its context array
 * and what it passes on. Recorder builds that object, context() places it in item 1 of the array,
 * and the calls TDBCore makes then land in the recorder's lists, where the tests mostly look at
 * the last entry. Message boxes are replaced in the same way by RecordingBoxes. The fake's
 * handlers point back to their Recorder, so the recorder has to outlive the TDBCore that uses it.
 */
#include <gtest/gtest.h>

#include "DataPacket.h"
#include "MessageService.h"
#include "TDBCore.h"

using namespace fis;
using namespace fis::script;
using com::Variant;
using com::VariantList;

namespace {

// A data-access object that records every call and answers from a table.
struct Recorder {
  std::vector<std::string> calls;
  // Runs parallel to calls: args[i] belongs to calls[i]. The list is copied on entry, so it shows
  // what was passed and not what the handler wrote back.
  std::vector<VariantList> args;
  // A method without an entry here answers with an Empty Variant.
  std::map<std::string, Variant> answers;
  com::DispatchPtr object() {
    auto d = std::make_shared<com::LambdaDispatch>("FakeDsp");
    const char* names[] = {"GetDataBySQL", "SQLCmd", "ExecMultiSQL", "AlterMultiData", "UpdateData", "UpdateWithCmd",
                           "GetMaxID", "GetDocCode", "GetDataWithCnn", "GetMaxIDWithCnn", "CheckCnt", "GetLimitData",
                           "GetFieldsType", "GetSPFieldsType", "SetRemote", "DesRemote"};
    for (const char* n : names) {
      std::string name = n;
      d->on(name, [this, name](VariantList& a) {
        calls.push_back(name);
        args.push_back(a);
        // GetLimitData returns its counts through arguments 3 and 4. They are written into the
        // caller's list, from where TDBCore hands them on as n and total.
        if (name == "GetLimitData") {
          a[3] = Variant(2);
          a[4] = Variant(25);
        }
        auto it = answers.find(name);
        return it == answers.end() ? Variant() : it->second;
      });
    }
    return d;
  }
};

// Builds a context array with bounds 0 to high. There are 14 prepared items, so a high bound of 14
// leaves the last item Empty, and a smaller one cuts the list short.
Variant context(int high, com::DispatchPtr dsp, int debug = 0) {
  Variant c = Variant::array(0, high);
  const Variant items[] = {Variant(0), Variant(dsp), Variant("TOKEN"), Variant("host"), Variant(0), Variant(1),
                           Variant(211), Variant("cnn-default"), Variant("STOKEN"), Variant("标题"), Variant(debug),
                           Variant(1), Variant("/opt/fiscana/"), Variant(77)};
  for (int i = 0; i < std::min(high + 1, 14); ++i) c.atMut(i) = items[i];
  return c;
}

struct RecordingBoxes : com::MessageService {
  std::vector<com::MessageRequest> shown;
  // The answer is No, so a result of 6 (Yes) can't have come from a box.
  int answer = com::kIdNo;
  int show(const com::MessageRequest& r) override {
    shown.push_back(r);
    return answer;
  }
};

TEST(tdbcore_context, ContextBounds) {
  Recorder rec;
  auto dsp = rec.object();
  EXPECT_THROW({ TDBCore c(context(10, dsp)); }, std::runtime_error);
  // The same construction again, this time to compare the message text.
  try {
    TDBCore c(context(10, dsp));
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "参数无效.");
  }
  EXPECT_THROW({ TDBCore c(Variant(5)); }, std::runtime_error);
  // A high bound of 11 is the smallest accepted here. The database type then stays 0 and the path
  // empty, while the longer array below supplies both.
  TDBCore eleven(context(11, dsp));
  EXPECT_EQ(eleven.DBType(), 0);
  EXPECT_EQ(eleven.ExecPath().toString(), "");
  TDBCore full(context(14, dsp));
  EXPECT_EQ(full.DBType(), 1);
  EXPECT_EQ(full.ExecPath().toString(), "/opt/fiscana/");
  EXPECT_EQ(full.AppHandle(), 77);
  EXPECT_EQ(full.DefDB().toString(), "TOKEN");
  EXPECT_EQ(full.DefaultCnn(), "cnn-default");
  // The handle carries the object in item 0 and the token in item 1, the layout
  // ManualTransaction::begin reads.
  Variant h = full.CurHandle();
  EXPECT_EQ(h.highBound(), 2);
  EXPECT_EQ(h.at(0).toDispatch(), dsp);
  EXPECT_EQ(h.at(1).toString(), "TOKEN");
}

TEST(tdbcore_context, ParamsNeverRaise) {
  Recorder rec;
  auto dsp = rec.object();
  // A context passed without parameters is valid: reading one gives Empty, or 0 as a number.
  TDBCore alone(context(14, dsp));
  EXPECT_TRUE(alone.GetParams(0).isEmpty());
  EXPECT_EQ(alone.GetParamsToInt(0), 0);

  Variant params = Variant::array(0, 26);
  params.atMut(1) = Variant("001");
  params.atMut(2) = Variant("2006");
  params.atMut(3) = Variant("x");
  params.atMut(25) = Variant(1);
  params.atMut(26) = Variant(9);
  // The other accepted form is an array with the context in item 0 and the parameters in item 1.
  Variant pair = Variant::array(0, 2);
  pair.atMut(0) = context(14, dsp);
  pair.atMut(1) = params;
  TDBCore c(pair);
  struct Case {
    int index;
    std::string text;
    int number;
  } cases[] = {{-1, "", 0}, {1, "001", 1}, {2, "2006", 2006}, {3, "x", 0}, {25, "1", 1}, {26, "", 0}, {99, "", 0}};
  // Index 25 is the last one that can be read: 26 holds a 9 but reads as Empty, just like 99,
  // which lies outside the array. Text that is no number gives 0. Index -1 means the whole array,
  // so it has no text or number of its own.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.index);
    EXPECT_EQ(c.GetParamsToString(k.index), k.text);
    EXPECT_EQ(c.GetParamsToInt(k.index), k.number);
  }
  EXPECT_TRUE(c.GetParams(26).isEmpty());
  EXPECT_EQ(c.GetParams(-1).highBound(), 26);
  // Takes the company from parameter 1 and the year from parameter 2. Nothing here supplies a
  // usable quarter, which ends as 0.
  c.InitPeriod();
  EXPECT_EQ(c.Company, "001");
  EXPECT_EQ(c.Year, 2006);
  EXPECT_EQ(c.Quarter, 0);
}

TEST(tdbcore_context, MessagesOnlyWhenDebugging) {
  auto boxes = std::make_shared<RecordingBoxes>();
  // The message service is shared by the whole process, so the old one is kept and put back at the
  // end.
  auto old = com::installMessageService(boxes);
  Recorder rec;
  TDBCore quiet(context(14, rec.object(), 0));
  // Without debugging no box is shown and the question counts as answered with Yes.
  EXPECT_EQ(quiet.ChoiceMessage("继续?"), 6);
  EXPECT_EQ(quiet.ErrorMessage("x"), 6);
  EXPECT_TRUE(boxes->shown.empty());
  TDBCore loud(context(14, rec.object(), 1));
  EXPECT_EQ(loud.ChoiceMessage("继续?"), com::kIdNo);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_EQ(boxes->shown[0].caption, "标题");
  EXPECT_EQ(boxes->shown[0].buttons, com::MsgButtons::YesNo);
  com::installMessageService(old);
}

TEST(tdbcore_context, ForwardsWithTokenAndDefaultConnection) {
  Recorder rec;
  rec.answers["GetMaxID"] = Variant::null();
  rec.answers["GetMaxIDWithCnn"] = Variant("12");
  rec.answers["CheckCnt"] = Variant(1);
  TDBCore c(context(14, rec.object()));
  // A Null from the server, as for a table without rows, becomes the id 0.
  EXPECT_EQ(c._GetMaxID("t", "f", ""), 0);
  EXPECT_EQ(rec.args.back()[0].toString(), "TOKEN");
  // An empty connection is replaced by the default one of the context. In these calls the
  // connection comes first and the token second.
  c._GetDataWithCnn2("", "select 1");
  EXPECT_EQ(rec.args.back()[0].toString(), "cnn-default");
  EXPECT_EQ(rec.args.back()[1].toString(), "TOKEN");
  c._GetDataWithCnn2("other", "select 1");
  EXPECT_EQ(rec.args.back()[0].toString(), "other");
  EXPECT_EQ(c._GetMaxIDWithCnn("t", "f", "1=1"), 12);
  EXPECT_EQ(rec.args.back()[0].toString(), "cnn-default");
  EXPECT_TRUE(c._CheckCnt("x"));
  int n = 0, total = 0;
  c._GetLimitData("select", 0, 10, n, total);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(total, 25);
  // The fake answers SQLCmd with Empty, and the call still reports success.
  EXPECT_TRUE(c._SQLCmd("update"));
  EXPECT_EQ(rec.calls.back(), "SQLCmd");
  c._GetDataBySQL("select 2");
  // The third argument is not given here and goes out as -1.
  EXPECT_EQ(rec.args.back()[2].toInt32(), -1);
}

// Of the seven fields four remain: FID is left out as an auto-increment field, FGuid for its type
// and FSkip because the caller excludes it. The field list, the parameters and the values must
// keep the same order. A String carries its size, a BCD its precision and scale, as in
// numeric(18,4).
TEST(tdbcore_context, GenInsertProc) {
  Recorder rec;
  dataset::DataPacket p;
  p.fields = {{.name = "FID", .type = dataset::FieldType::Integer, .autoIncrement = true},
              {.name = "FName", .type = dataset::FieldType::String, .size = 40},
              {.name = "FAmount", .type = dataset::FieldType::BCD, .precision = 18, .scale = 4},
              {.name = "FDate", .type = dataset::FieldType::Date},
              {.name = "FPic", .type = dataset::FieldType::Graphic},
              {.name = "FGuid", .type = dataset::FieldType::Guid},
              {.name = "FSkip", .type = dataset::FieldType::Integer}};
  rec.answers["GetDataBySQL"] = p.toVariant();
  Variant ctx = context(11, rec.object());  // DBType 0
  TDBCore c(ctx);
  std::string proc, fields;
  ASSERT_TRUE(c.GenInsertProc(proc, fields, "zq_Test", "FSkip"));
  EXPECT_EQ(proc, "Pr_zq_Test_Insert");
  EXPECT_EQ(fields, " \r\nFName,\r\nFAmount,\r\nFDate,\r\nFPic");
  ASSERT_EQ(rec.calls.back(), "ExecMultiSQL");
  // Both statements go out in one call, the drop before the create, so a procedure that already
  // exists is replaced.
  Variant stmts = rec.args.back()[1];
  EXPECT_EQ(stmts.at(0).toString(),
            "if exists (select * from sysobjects where Name='Pr_zq_Test_Insert' and OBJECTPROPERTY(id, N'IsProcedure') = 1)"
            "\r\ndrop procedure Pr_zq_Test_Insert");
  EXPECT_EQ(stmts.at(1).toString(),
            "Create PROCEDURE Pr_zq_Test_Insert  \r\n@FName varchar(40),\r\n@FAmount numeric(18,4),\r\n@FDate DateTime,"
            "\r\n@FPic image \r\nas \r\n insert into zq_Test ( \r\nFName,\r\nFAmount,\r\nFDate,\r\nFPic) \r\n values( "
            "\r\n@FName,\r\n@FAmount,\r\n@FDate,\r\n@FPic)");

  // With these names excluded just FID and FGuid are left, which are skipped anyway, so there is
  // no column to insert and the call raises.
  try {
    c.GenInsertProc(proc, fields, "zq_Test", "FName,FAmount,FDate,FPic,FSkip");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "未发现有效的数据列.");
  }
  // The table name becomes part of the statement text, and a name with a quote, blanks and a
  // semicolon raises.
  EXPECT_THROW(c.GenInsertProc(proc, fields, "x'; drop table y--", ""), std::runtime_error);

  TDBCore fb(context(14, rec.object()));  // DBType 1
  // Counted before the call to show that the other database type is refused before anything is
  // sent to the server.
  size_t before = rec.calls.size();
  try {
    fb.GenInsertProc(proc, fields, "zq_Test", "");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "对不起,暂未实现.");
  }
  EXPECT_EQ(rec.calls.size(), before);
}

}  // namespace
