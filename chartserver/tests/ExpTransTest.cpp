// The period-expression object through its late-bound methods: every method, the period
// edge cases, and the errors that scripts see.
#include <gtest/gtest.h>

#include <optional>

#include "CoExpTrans.h"
#include "PacketFixture.h"
#include "Gbk.h"

namespace fis::pellow {
namespace {

using com::Variant;
using com::VariantList;

// The `type` decides which of the other members count: 0 shifts by months, 1 by quarters using
// `season`, 2 by years. With other types the period texts come out empty, though <season> is still
// replaced.
struct Period {
  int32_t year, month, season, type;
};
constexpr Period kMonth2006_2{2006, 2, 1, 0};
// January and the first quarter are the edge periods: one step back must also change the year.
constexpr Period kMonth2006_1{2006, 1, 1, 0};
constexpr Period kQuarter2006_1{2006, 1, 1, 1};
constexpr Period kYear2006{2006, 5, 2, 2};

// The second blob holds code-page bytes, not UTF-8, so reading it as 中文报告 proves that ReadStream
// converts the text. Fname is there to show that a plain text field can be read the same way.
Variant blobPacket() {
  using dataset::FieldType;
  const std::string gbk = text::utf8ToGbk("中文报告");
  return testing::packetOf({{"Fname", FieldType::String}, {"FData", FieldType::Blob}},
                           {{Variant("a"), Variant(com::Bytes{'x', 'y'})},
                            {Variant("b"), Variant(com::Bytes(gbk.begin(), gbk.end()))}});
}

struct Case {
  const char* what;
  // Matters only to the period methods and placeholders. The other cases use kMonth2006_2 as a
  // filler.
  Period period;
  const char* method;
  VariantList args;
  // The exact text matters: GetAnyStr returns a single blank for a piece that does not exist and
  // an empty text for a piece that is empty.
  Variant expected;                  // when no error is expected
  // Empty when the call must succeed, which is how the test chooses between comparing a result and
  // expecting an error.
  std::optional<std::string> error;  // the message the call fails with
};

// The shift borrows from the year: 2006/2 less 3 months is 2005/11, and quarter 1 of 2006 less 5
// is quarter 4 of 2004. A minus is put before the offset text ahead of conversion, which is why an
// empty offset is reported as '-' and "-3" as '--3'. Text with a letter or a late minus gives an
// empty result instead of an error.
std::vector<Case> cases() {
  // Judge keeps each bracket with its own bound when the bounds are reversed: [20,10) includes 20
  // and excludes 10. GetAnyStr counts only pieces that a separator ends, so "a;b;c" has two.
  // GetXlsCol reads letters as base 26, so ab3 is 1 * 26 + 2 = 28, and AAA1 is 676 + 26 + 1 = 703.
  // A lone character counts as its byte less 64, so the text 3 gives 51 - 64 = -13.
  return {
      // Period shifts: the offset counts periods back.
      {"month type, offset 3 from 2006/2", kMonth2006_2, "GetValueMonth", {"x_3"}, "2005年11月", {}},
      {"month type, offset 0", kMonth2006_2, "GetValueMonth", {"x_0"}, "2006年2月", {}},
      {"month type, a whole year back", kMonth2006_2, "GetValueMonth", {"A_12"}, "2005年2月", {}},
      {"month type, over two year ends", kMonth2006_2, "GetValueMonth", {"A_14"}, "2004年12月", {}},
      {"later pieces are not read", kMonth2006_2, "GetValueMonth", {"x_3_9"}, "2005年11月", {}},
      {"empty first piece", kMonth2006_2, "GetValueMonth", {"_1"}, "2006年1月", {}},
      {"quarter type, one back from Q1", kQuarter2006_1, "GetValueMonth", {"q_1"}, "2005年4季", {}},
      {"quarter type, five back", kQuarter2006_1, "GetValueMonth", {"q_5"}, "2004年4季", {}},
      {"year type", kYear2006, "GetValueMonth", {"y_2"}, "2004年", {}},
      {"another period type", {2006, 2, 1, 7}, "GetValueMonth", {"x_1"}, "", {}},
      {"no offset piece", kMonth2006_2, "GetValueMonth", {"x"}, "", {}},
      {"a trailing _ adds no piece", kMonth2006_2, "GetValueMonth", {"x_"}, "", {}},
      {"offset with a letter", kMonth2006_2, "GetValueMonth", {"x_3a"}, "", {}},
      {"minus not first", kMonth2006_2, "GetValueMonth", {"x_3-"}, "", {}},
      {"empty offset", kMonth2006_2, "GetValueMonth", {"x__3"}, {}, "'-' is not a valid integer value"},
      {"offset with a minus", kMonth2006_2, "GetValueMonth", {"x_-3"}, {}, "'--3' is not a valid integer value"},
      {"offset too big", kMonth2006_2, "GetValueMonth", {"x_99999999999"}, {}, "'-99999999999' is not a valid integer value"},
      {"upPmonth in January", kMonth2006_1, "upPmonth", {}, "12", {}},
      {"upPmonth in February", kMonth2006_2, "upPmonth", {}, "1", {}},
      {"upPyear in January", kMonth2006_1, "upPyear", {}, "2005", {}},
      {"upPyear in February", kMonth2006_2, "upPyear", {}, "2006", {}},
      // Placeholders.
      {"quarter type, previous period from Q1", kQuarter2006_1, "TimeRepl", {"<time>/<time_1>"}, "2006年一季度/2005年4季度", {}},
      {"month type in January", kMonth2006_1, "TimeRepl", {"<year>-<month>: <time> vs <time_1>"}, "2006-1: 2006年1月 vs 2005年12月", {}},
      {"year type", kYear2006, "TimeRepl", {"<time>,<time_1>,<season>"}, "2006年,2005年,二季度", {}},
      {"another type empties both times", {2006, 3, 3, 9}, "TimeRepl", {"[<time>|<time_1>|<season>]"}, "[||三季度]", {}},
      {"quarter out of range has no name", {2006, 3, 0, 0}, "TimeRepl", {"<season><Year>"}, "<Year>", {}},
      {"every occurrence", kMonth2006_2, "TimeRepl", {"<month><month>"}, "22", {}},
      {"ReplStr is case-sensitive", kMonth2006_2, "ReplStr", {"aXbxcX", "X", "--"}, "a--bxc--", {}},
      {"ReplStr with an empty pattern", kMonth2006_2, "ReplStr", {"abc", "", "-"}, "abc", {}},
      // Intervals.
      {"[10,20) excludes 20", kMonth2006_2, "Judge", {"[10,20)", "20"}, 0, {}},
      {"[10,20] includes 20", kMonth2006_2, "Judge", {"[10,20]", "20"}, 1, {}},
      {"[10,20) includes 10", kMonth2006_2, "Judge", {"[10,20)", "10"}, 1, {}},
      {"(~,5] includes 5", kMonth2006_2, "Judge", {"(~,5]", "5"}, 1, {}},
      {"(~,5) excludes 5", kMonth2006_2, "Judge", {"(~,5)", "5"}, 0, {}},
      {"(10,~) excludes 10", kMonth2006_2, "Judge", {"(10,~)", "10"}, 0, {}},
      {"[10,~) includes 10", kMonth2006_2, "Judge", {"[10,~)", "10"}, 1, {}},
      {"(~,~) takes anything", kMonth2006_2, "Judge", {"(~,~)", "x"}, 1, {}},
      {"[20,10] holds 15", kMonth2006_2, "Judge", {"[20,10]", "15"}, 1, {}},
      {"[20,10) excludes 10", kMonth2006_2, "Judge", {"[20,10)", "10"}, 0, {}},
      {"[20,10) includes 20", kMonth2006_2, "Judge", {"[20,10)", "20"}, 1, {}},
      {"blanks are trimmed", kMonth2006_2, "Judge", {"  [ 1.5 , 2 ] ", " 1.5 "}, 1, {}},
      {"no brackets", kMonth2006_2, "Judge", {"10,20", "15"}, 0, {}},
      {"no comma", kMonth2006_2, "Judge", {"[10;20]", "15"}, 0, {}},
      {"bound not a number", kMonth2006_2, "Judge", {"[a,20]", "15"}, 0, {}},
      {"value not a number", kMonth2006_2, "Judge", {"[10,20]", "x"}, 0, {}},
      {"Null value", kMonth2006_2, "Judge", {"[10,20]", Variant::null()}, 0, {}},
      {"one character", kMonth2006_2, "Judge", {"[", "1"}, 0, {}},
      // Pieces.
      {"text after the last separator is no piece", kMonth2006_2, "GetAnyStr", {"a;b;c", ";", 3}, " ", {}},
      {"two-character separator", kMonth2006_2, "GetAnyStr", {"a;;b;;", ";;", 2}, "b", {}},
      {"middle piece", kMonth2006_2, "GetAnyStr", {"a;b;c", ";", 2}, "b", {}},
      {"empty piece", kMonth2006_2, "GetAnyStr", {"a;;c;", ";", 2}, "", {}},
      {"empty separator gives no pieces", kMonth2006_2, "GetAnyStr", {"a;b", "", 1}, " ", {}},
      {"order 0", kMonth2006_2, "GetAnyStr", {"a;b;", ";", 0}, {}, "List index out of bounds (-1)"},
      // Cell references.
      {"column ab3", kMonth2006_2, "GetXlsCol", {"ab3"}, 28, {}},
      {"column of the text 3", kMonth2006_2, "GetXlsCol", {"3"}, -13, {}},
      {"column AAA1", kMonth2006_2, "GetXlsCol", {"AAA1"}, 703, {}},
      {"column without a row", kMonth2006_2, "GetXlsCol", {"cd"}, 3, {}},
      {"column of an empty text", kMonth2006_2, "GetXlsCol", {""}, 0, {}},
      {"column of a Chinese text uses its first code-page byte", kMonth2006_2, "GetXlsCol", {"中"}, 0xD6 - 64, {}},
      {"row AB12", kMonth2006_2, "GetXlsRow", {"AB12"}, 12, {}},
      {"row without digits", kMonth2006_2, "GetXlsRow", {"AB"}, 0, {}},
      {"row with a letter after the digits", kMonth2006_2, "GetXlsRow", {"A1B"}, {}, "'1B' is not a valid integer value"},
      // Blobs of a packet.
      {"blob of row 2 as code-page text", kMonth2006_2, "ReadStream", {blobPacket(), "fdata", 2}, "中文报告", {}},
      {"blob of row 1", kMonth2006_2, "ReadStream", {blobPacket(), "FData", 1}, "xy", {}},
      {"text field", kMonth2006_2, "ReadStream", {blobPacket(), "FNAME", 2}, "b", {}},
      {"row past the end", kMonth2006_2, "ReadStream", {blobPacket(), "FData", 3}, "", {}},
      {"row 0", kMonth2006_2, "ReadStream", {blobPacket(), "FData", 0}, "", {}},
      {"no such field", kMonth2006_2, "ReadStream", {blobPacket(), "FOther", 1}, "", {}},
      {"not a packet", kMonth2006_2, "ReadStream", {Variant(com::Bytes{1, 2, 3}), "FData", 1}, {}, "Not a data packet"},
  };
}

TEST(PellowExpTrans, EveryMethodAndEdgeCase) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    // A new object for each case, so no period set by one case reaches the next.
    com::DispatchPtr obj = createCoExpTrans();
    obj->setProperty("CurrentYear", c.period.year);
    obj->setProperty("CurrentMonth", c.period.month);
    // Written in lower case on purpose: property names match whatever their case.
    obj->setProperty("currentseason", c.period.season);
    obj->setProperty("CurrentDataType", c.period.type);
    VariantList args = c.args;
    if (c.error) {
      try {
        obj->invoke(c.method, args);
        ADD_FAILURE() << "no error";
      } catch (const com::OleError& e) {
        // Failures inside a method share this one code, whether the cause is a bad number, an
        // index out of bounds or a bad packet. Only the message tells them apart.
        EXPECT_EQ(e.code(), com::E_UNEXPECTED_);
        EXPECT_NE(std::string(e.what()).find(*c.error), std::string::npos) << e.what();
      }
    } else {
      // The text after << is evaluated only when the comparison fails, so the method normally runs
      // once and a second time just to print its result.
      EXPECT_EQ(obj->invoke(c.method, args), c.expected) << obj->invoke(c.method, args).debugString();
    }
  }
}

// The comparison is with an int32_t Variant: a text that was put in reads back as a number. An
// unknown property name and a text that is no number both throw.
TEST(PellowExpTrans, PropertiesStartAtZeroAndKeepTheirValues) {
  com::DispatchPtr obj = createCoExpTrans();
  for (const char* p : {"CurrentYear", "CurrentMonth", "CurrentSeason", "CurrentDataType"})
    EXPECT_EQ(obj->getProperty(p), Variant(int32_t{0})) << p;
  obj->setProperty("CurrentMonth", "7");  // texts convert as scripts pass them
  EXPECT_EQ(obj->getProperty("currentmonth"), Variant(int32_t{7}));
  EXPECT_EQ(obj->call("CurrentYear", {2010}), Variant(int32_t{2010}));  // written through the method form
  // Without an argument the method form reads the property, with one it writes it and returns the
  // new value.
  EXPECT_EQ(obj->call("CurrentYear"), Variant(int32_t{2010}));
  EXPECT_THROW(obj->setProperty("CurrentWeek", 1), com::OleError);
  EXPECT_THROW(obj->setProperty("CurrentYear", "abc"), com::OleError);
}

// Months far outside 1 to 12 must be folded by division, since stepping one year at a time would
// take about 179 million steps. The sum also needs more than 32 bits if months are counted from
// year 0, because 2006 * 12 = 24072 is added to a number already near the limit.
TEST(PellowExpTrans, WildPeriodsNormaliseWithoutLooping) {
  com::DispatchPtr obj = createCoExpTrans();
  obj->setProperty("CurrentYear", 2006);
  obj->setProperty("CurrentMonth", 2147483647);
  // 2147483647 - 3 months from 2006: 178956970 years and 4 months on.
  EXPECT_EQ(obj->call("GetValueMonth", {"x_3"}), Variant("178958976年4月"));
  obj->setProperty("CurrentMonth", 1);
  // Going back needs division that rounds down. Counted from 0, January less 2147483647 is
  // -2147483647 = 12 * -178956971 + 5, so the month is the sixth and the year 2006 - 178956971 =
  // -178954965. Division that rounds toward zero would leave a negative month.
  EXPECT_EQ(obj->call("GetValueMonth", {"x_2147483647"}), Variant("-178954965年6月"));
}

// Judge takes two arguments and gets one. The count has its own code, so a script can tell a wrong
// call from a failure inside the method, which gives E_UNEXPECTED_.
TEST(PellowExpTrans, WrongArgumentCountIsRefused) {
  com::DispatchPtr obj = createCoExpTrans();
  try {
    obj->call("Judge", {"[1,2]"});
    FAIL();
  } catch (const com::OleError& e) {
    EXPECT_EQ(e.code(), com::DISP_E_BADPARAMCOUNT_);
  }
}

}  // namespace
}  // namespace fis::pellow
