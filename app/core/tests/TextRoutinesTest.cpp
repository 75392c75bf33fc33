/*
 * Pins down the text helpers by running them on small inputs and comparing exact results, often
 * from a table with one row per case. Plain string, variant, file-name and stream helpers are
 * called directly. The prompt and connection-line tests use a session fixture instead, because
 * their results depend on UserInfo.LangID, on the session's CurCnnStr and on the messages recorded
 * by the fake message service. Separate checks cover account-set entries, file-dialog filters and
 * the mapping of type codes to frames.
 */
#include <gtest/gtest.h>

#include "DataClient.h"
#include "FakeData.h"
#include "SilentAbort.h"
#include "TextRoutines.h"
#include "UserInfo.h"

namespace fis::app {
namespace {

using com::Variant;

TEST(TextRoutinesTest, PositionsAndPieces) {
  // Positions count from 1, and 0 means not found. Searching "abcabc" for "b" from 3 skips the one
  // at 2 and gives 5; from 6 nothing is left. A start of 0 also gives 0.
  struct {
    const char *part, *text;
    int start, expected;
  } pos[] = {{"b", "abcabc", 1, 2}, {"b", "abcabc", 3, 5}, {"b", "abcabc", 6, 0}, {"B", "abc", 1, 0}, {"", "abc", 1, 0},
             {"a", "abc", 0, 0}};
  for (const auto& c : pos) EXPECT_EQ(PosFrom(c.part, c.text, c.start), c.expected) << c.part << " in " << c.text;
  EXPECT_EQ(PosFromNoCase("B", "abcABC", 3), 5);
  EXPECT_EQ(LastPos("ab", "abcabc"), 4);
  EXPECT_EQ(LastPos("x", "abc"), 0);

  // Only the last extension goes, so "a.b.c" keeps "a.b". A dot in first place starts the name,
  // not an extension.
  struct {
    const char *in, *out;
  } cut[] = {{"Hallex.coDspCore", "Hallex"}, {"a.b.c", "a.b"}, {"noext", "noext"}, {".hidden", ".hidden"}, {"", ""}};
  for (const auto& c : cut) EXPECT_EQ(CutFileExt(c.in), c.out) << c.in;

  EXPECT_EQ(QuoteList("a,b,c", ","), "'a','b','c'");
  // A quote inside an item is doubled, as SQL literals need.
  EXPECT_EQ(QuoteList("O'Brien", ","), "'O''Brien'");
  EXPECT_EQ(SplitToLines("a;b", ";"), "a\r\nb");
  EXPECT_EQ(ReplaceAll("aXbXc", "X", "--"), "a--b--c");
  EXPECT_EQ(ReplaceAll("aXb", "x", "-"), "aXb");

  // Unlike the lists of OpenArgs, the empty piece between two commas is kept, so later items hold
  // their index.
  const Variant v = SplitToVarArray("a,,b", ",");
  ASSERT_TRUE(v.isArray());
  EXPECT_EQ(v.countedSize(), 3);
  EXPECT_EQ(v.at(1), Variant(""));
}

TEST(TextRoutinesTest, VariantItems) {
  const Variant rows = Variant::counted({Variant::counted({Variant(1), Variant("a")}), Variant::counted({Variant(2), Variant("b")})});
  EXPECT_EQ(JoinVarColumn(rows, ",", 0), "1,2");
  EXPECT_EQ(JoinVarColumn(rows, "|", 1), "a|b");
  // Items that are not rows themselves are joined as they stand, and a plain value comes back as
  // its own text.
  EXPECT_EQ(JoinVarColumn(Variant::counted({Variant("x"), Variant("y")}), ",", 0), "x,y");
  EXPECT_EQ(JoinVarColumn(Variant("plain"), ",", 0), "plain");
  EXPECT_EQ(JoinVarColumn(Variant::null(), ",", 0), "");
  EXPECT_EQ(VarItemCount(rows), 2);
  EXPECT_EQ(VarItemCount(Variant(5)), 0);
  EXPECT_EQ(VarItemPath(rows, 1, 1), Variant("b"));
  // An index outside the rows, or a value that is no array, gives null and does not throw.
  EXPECT_TRUE(VarItemPath(rows, 9, -1).isNull());
  EXPECT_TRUE(VarItemPath(rows, -1, -1).isNull());
  EXPECT_TRUE(VarItemPath(Variant(1), 0, -1).isNull());
  EXPECT_FALSE(VarHasValue(Variant()));
  EXPECT_FALSE(VarHasValue(Variant::null()));
  // Zero counts as a value; only the empty and null variants do not.
  EXPECT_TRUE(VarHasValue(Variant(0)));
  EXPECT_EQ(HexToText("41424a"), "ABJ");
  EXPECT_EQ(DatePart(0, com::encodeDate(2023, 7, 9)), 2023);
  EXPECT_EQ(DatePart(1, com::encodeDate(2023, 7, 9)), 7);
  EXPECT_EQ(DatePart(2, com::encodeDate(2023, 7, 9)), 9);
  // Parts 0, 1 and 2 are year, month and day; part 3 gives 0.
  EXPECT_EQ(DatePart(3, com::encodeDate(2023, 7, 9)), 0);
}

// Separators and wildcards become underscores and the leading dots go, so "../../etc/passwd" ends
// as "_.._etc_passwd". The result is never empty: ".." becomes "_".
TEST(TextRoutinesTest, SafeFileNames) {
  struct {
    const char *in, *out;
  } cases[] = {{"报表 2024/05/06", "报表 2024_05_06"}, {"../../etc/passwd", "_.._etc_passwd"}, {"a:b*c?d", "a_b_c_d"},
               {"", "_"}, {"..", "_"}, {"plain.dat", "plain.dat"}, {"x\\y", "x_y"}};
  for (const auto& c : cases) {
    const std::string s = SafeFileName(c.in);
    EXPECT_EQ(s, c.out) << c.in;
    EXPECT_EQ(s.find('/'), std::string::npos);
  }
}

class PromptTest : public testing::SessionTest {};

TEST_F(PromptTest, PromptsByLanguageAndRequiredFields) {
  struct {
    int lang, kind;
    const char* expected;
  } cases[] = {{2052, 0, "请输入 用户名"}, {2052, 1, "没有选择 用户名"}, {1033, 0, "Please Input in 用户名"},
               {1033, 1, "Please select one 用户名"}, {1031, 0, "用户名"}, {2052, 5, "用户名"}};
  // The wording follows both language and kind. A language or kind without a wording of its own
  // gives the bare field name.
  for (const auto& c : cases) {
    UserInfo.LangID = c.lang;
    EXPECT_EQ(FormatPrompt(c.kind, "用户名"), c.expected) << c.lang << "/" << c.kind;
  }
  // Set again so that the prompt expected below does not hang on the last row of the table.
  UserInfo.LangID = 2052;
  std::vector<RequiredField> req;
  AddRequiredField(req, "账  套", 1, "12      |Demo");
  AddRequiredField(req, "用户名", 0, "");
  AddRequiredField(req, "密  码", 0, "");
  // The account set is filled, so the user name is the first gap. It alone is reported, although
  // the password is blank too, and SilentAbort then ends the action.
  EXPECT_THROW(CheckRequiredFields(req, true), SilentAbort);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{"请输入 用户名"});
  std::vector<RequiredField> full;
  AddRequiredField(full, "a", 0, "x");
  EXPECT_FALSE(CheckRequiredFields(full, true));
  std::vector<RequiredField> many;
  // The list has a fixed limit: 1005 additions raise no error and leave kRequiredFieldSlots
  // entries.
  for (int i = 0; i < 1005; ++i) AddRequiredField(many, "f", 0, "v");
  EXPECT_EQ(many.size(), kRequiredFieldSlots);
}

TEST_F(PromptTest, ConnectionLines) {
  // Lines count from 0 and the blank one keeps its place, so the last index is 5 and 6 throws.
  session().CurCnnStr = "host\r\ndb\r\n\r\nuser\r\npw\r\n1";
  EXPECT_EQ(GetCnnLine(-1, ""), session().CurCnnStr);
  EXPECT_EQ(GetCnnLine(1, ""), "db");
  EXPECT_EQ(GetCnnLine(0, "other\r\nx"), "other");
  EXPECT_THROW(GetCnnLine(6, ""), std::runtime_error);
  try {
    GetCnnLine(9, "a");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "连接串设置不正确.");
  }
  std::string text = "a\r\nb\r\nc";
  SetCnnLine(text, "B", 1);
  EXPECT_EQ(text, "a\r\nB\r\nc");
  // Three lines end at index 2; writing to 3 throws and does not extend the text.
  EXPECT_THROW(SetCnnLine(text, "x", 3), std::runtime_error);
}

TEST(AccountSetEntryTest, CodeCutOrPaddedToEightCharacters) {
  // The entry is built from two items of the record: the name at index 4 and the code at index 5.
  auto set = [](const char* code, const char* name) {
    return Variant::arrayOf({Variant(""), Variant(""), Variant(""), Variant(""), Variant(name), Variant(code), Variant("FireBird")});
  };
  EXPECT_EQ(AccountSetEntry(set("12", "Demo")), "12      |Demo");
  EXPECT_EQ(AccountSetEntry(set("0123456789", "Long")), "01234567|Long");
  EXPECT_EQ(AccountSetEntry(set("", "Empty")), "        |Empty");
  // Width is counted in characters, not bytes: three characters take five blanks, though their
  // UTF-8 form is already nine bytes long.
  EXPECT_EQ(AccountSetEntry(set("账套一", "中文")), "账套一     |中文");
}

// A record from a server whose bounds sit at the top of the range, or that is too short:
// the missing items are empty, nothing is read past the record.
TEST(AccountSetEntryTest, RecordsOfAnyBounds) {
  struct Case {
    Variant rec;
    const char* entry;
  };
  // Items are found by offset from the lower bound. With six items from INT32_MAX - 5 the code
  // sits exactly at INT32_MAX and must still be read; with three items from INT32_MAX - 2, adding
  // 5 to the bound would overflow.
  const Case cases[] = {
      {Variant::arrayOf({Variant("a"), Variant("b"), Variant("c")}, INT32_MAX - 2), "        |"},
      {Variant::arrayOf({Variant(""), Variant(""), Variant(""), Variant(""), Variant("N"), Variant("7")}, INT32_MAX - 5),
       "7       |N"},
      {Variant::arrayOf({Variant("x")}, INT32_MIN), "        |"},
      {Variant("not a record"), "        |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rec.debugString());
    EXPECT_EQ(AccountSetEntry(c.rec), c.entry);
  }
}

}  // namespace
}  // namespace fis::app

#include "FileDialogs.h"
#include "FunctionId.h"

namespace fis::app {
namespace {

TEST(FileDialogTest, FiltersAndNames) {
  EXPECT_EQ(qtFileFilter("Excel (*.xls)|*.xls"), "Excel (*.xls)");
  // Labels and patterns alternate between the bars. A label lacking its pattern gets it in
  // brackets, with blanks for semicolons, while one that already shows it is left alone.
  EXPECT_EQ(qtFileFilter("All support|*.ico;*.bmp|Bitmaps (*.bmp)|*.bmp"), "All support (*.ico *.bmp);;Bitmaps (*.bmp)");
  EXPECT_EQ(filterExtension("Excel (*.xls)|*.xls"), ".xls");
  // A pattern that matches every file offers no extension to add.
  EXPECT_EQ(filterExtension("Files (*.*)|*.*"), "");
  EXPECT_EQ(filterExtension(""), "");
  EXPECT_EQ(DefaultExportName("2024/5/6"), "Rep_2024_5_6");
  EXPECT_EQ(DefaultExportName("06.05.24"), "Rep_06.05.24");
}

TEST(FrameKindTest, ByTypeCode) {
  // The rows sit on the edges of the ranges: 99 is no frame, 100 and 299 are both grids, and 300
  // is a pivot. Code 500 is a tree but 501 is nothing.
  struct {
    int code;
    FrameKind kind;
  } cases[] = {{10, FrameKind::Query}, {20, FrameKind::Detail}, {100, FrameKind::Grid}, {299, FrameKind::Grid},
               {300, FrameKind::Pivot}, {431, FrameKind::Chart}, {500, FrameKind::Tree}, {501, FrameKind::None},
               {0, FrameKind::None}, {99, FrameKind::None}};
  for (const auto& c : cases) EXPECT_EQ(FrameKindOf(c.code), c.kind) << c.code;
}

}  // namespace
}  // namespace fis::app

#include <sstream>

namespace fis::app {
namespace {
TEST(StreamTextTest, WriteAtPositionReadFromStart) {
  std::stringstream s;
  WriteStrToStream(s, "账套");
  WriteStrToStream(s, "-01");
  // Moves the read position past the first character, three bytes in UTF-8. The whole text still
  // comes back, so reading starts from the beginning wherever the stream stands.
  s.seekg(3);
  EXPECT_EQ(ReadStrFromStream(s), "账套-01");
}
}  // namespace
}  // namespace fis::app
