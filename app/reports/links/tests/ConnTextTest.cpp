// Connection texts of the link windows, the chooser answers they read, the masked password
// and the statement of a new link.
#include <gtest/gtest.h>

#include "ConnText.h"

namespace fis::reports {
namespace {

TEST(ReportsLinksConnText, TextsPerProductType) {
  const std::string k4 = ServerCnnText(ledger_type::K3Sql, "srv", false, "sa", "pw");
  const std::string u8 = ServerCnnText(ledger_type::U8, "srv", false, "sa", "pw");
  struct Case {
    const char* what;
    std::string got, expected;
  } cases[] = {
      {"server text, type 4", k4, "srv\r\nAcctctl\r\n\r\nsa\r\npw\r\n0\r\n\r\n"},
      {"server text, type 5", u8, "srv\r\nUFSystem\r\n\r\nsa\r\npw\r\n0\r\n\r\n"},
      {"windows sign-in drops user and password", ServerCnnText(ledger_type::K3Sql, "srv", true, "sa", "pw"),
       "srv\r\nAcctctl\r\n\r\n\r\n\r\n0\r\n\r\n"},
      {"type 1 from the listed row", K3ListedCnnText({"host", "AIS2006", "sys", "spw", "总账2006"}),
       "host\r\nAIS2006\r\n\r\nsys\r\nspw\r\n0\r\n总账2006"},
      {"type 4: first Acctctl in any case", K3SqlCnnText("ACCTCTL\r\nacctctl\r\n", "AIS01", "账套一"),
       "AIS01\r\nacctctl\r\n\r\n账套一\r\nAIS01"},
      {"type 4 on the dialog's text", K3SqlCnnText(k4, "AIS01", "账套一"),
       "srv\r\nAIS01\r\n\r\nsa\r\npw\r\n0\r\n\r\n\r\n账套一\r\nAIS01"},
      {"type 5: lines 1 and 6", U8CnnText(u8, "UFDATA_001_2006", "演示"),
       "srv\r\nUFDATA_001_2006\r\n\r\nsa\r\npw\r\n0\r\n演示\r\n"},
      {"KIS file", FileCnnText("D:\\Data\\ABC.AIS", "kisu", "kispw", false),
       ".\r\nD:\\Data\\ABC.AIS\r\n\r\nkisu\r\nkispw\r\n101\r\n001\r\n"},
      {"Access file", FileCnnText("/srv/tax.mdb", "Admin", "", true), ".\r\n/srv/tax.mdb\r\n\r\nAdmin\r\n\r\n100\r\n001\r\n"},
      {"demo ledger", DemoLedgerCnnText("LEDGER001"), ".\r\nLEDGER001\r\n\r\n\r\n\r\n1\r\nLEDGER001\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// File choosers answer with the connection text, a bar and the path. Name and entity come from the
// part after the bar, in lower case for files and unchanged for the demo ledger: the 账套 case has a
// different path inside its text, and the one after the bar wins. The server types answer with the
// text alone, and name and entity are read from its lines. An answer without a bar for a file type
// fails with all fields empty.
TEST(ReportsLinksConnText, ChooserAnswersFillTheWindow) {
  const std::string kis = FileCnnText("D:\\Data\\ABC.AIS", "u", "p", false);
  const std::string k4 = K3SqlCnnText(ServerCnnText(4, "srv", false, "sa", "pw"), "AIS01", "账套一");
  const std::string u8 = U8CnnText(ServerCnnText(5, "srv", false, "sa", "pw"), "UFDATA_001_2006", "演示");
  const std::string k1 = K3ListedCnnText({"host", "AIS2006", "sys", "spw", "总账2006"});
  struct Case {
    int type;
    std::string answer;
    bool ok;
    std::string cnn, name, entity;
  } cases[] = {
      {ledger_type::Kis, kis + "|D:\\Data\\ABC.AIS", true, kis, "d:\\data\\abc.ais", "d:\\data\\abc.ais"},
      {ledger_type::KisOther, kis + "|D:\\账套\\ABC.AIS", true, kis, "d:\\账套\\abc.ais", "d:\\账套\\abc.ais"},
      // A bar inside the path belongs to the path.
      {ledger_type::Access, FileCnnText("/t/a|b.MDB", "Admin", "", true) + "|/t/a|b.MDB", true,
       FileCnnText("/t/a|b.MDB", "Admin", "", true), "/t/a|b.mdb", "/t/a|b.mdb"},
      {ledger_type::DemoLedger, DemoLedgerCnnText("LEDGER001") + "|LEDGER001", true, DemoLedgerCnnText("LEDGER001"),
       "LEDGER001", "LEDGER001"},
      {ledger_type::K3Listed, k1, true, k1, "总账2006", "AIS2006"},
      {ledger_type::K3Sql, k4, true, k4, "AIS01", "AIS01"},
      {ledger_type::U8, u8, true, u8, "演示", "UFDATA_001_2006"},
      {ledger_type::Kis, "", false, "", "", ""},
      {ledger_type::Kis, "no separator", false, "", "", ""},
  };
  for (const Case& c : cases) {
    // For /t/a|b.MDB the answer holds three bars: one in the text's path line, the separator, and
    // one in the path after it. Cutting at the first or the last would both split a path; the
    // right cut is the middle one.
    const LinkChoice got = ApplyChoice(c.type, c.answer);
    EXPECT_EQ(got.ok, c.ok) << c.answer;
    EXPECT_EQ(got.cnnText, c.cnn) << c.answer;
    EXPECT_EQ(got.name, c.name) << c.answer;
    EXPECT_EQ(got.entity, c.entity) << c.answer;
  }
}

TEST(ReportsLinksConnText, PasswordLineIsMasked) {
  struct Case {
    std::string text, masked;
  } cases[] = {
      {"h\r\ndb\r\n\r\nsa\r\nsecret\r\n0\r\nname", "h\r\ndb\r\n\r\nsa\r\n******\r\n0\r\nname"},
      {"h\ndb\n\nsa\n密码\n0\n", "h\ndb\n\nsa\n******\n0\n"},
      {"h\r\ndb\r\n\r\nsa\r\n\r\n0\r\n", "h\r\ndb\r\n\r\nsa\r\n\r\n0\r\n"},  // no password: nothing to hide
      {"h\r\ndb", "h\r\ndb"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskedCnnText(c.text), c.masked);
}

// A quote is put into nearly every text field to show that each is doubled, including those inside
// the multi-line connection text and the currency condition. The numbers 7 and 3 stay unquoted,
// and the 0 after the name is the used flag, so a new link does not start as the default.
TEST(ReportsLinksConnText, NewLinkStatementQuotesEveryText) {
  NewLinkRow r;
  r.fid = 7;
  r.number = "L'1";
  r.entity = "e'";
  r.cnnText = ".\r\nO'Brien.AIS\r\n";
  r.name = "n'";
  r.vendor = "v'";
  r.version = "ver'";
  r.type = "t'";
  r.systemType = "2";
  r.db = "d'";
  r.kmType = 3;
  r.cyName = "c'";
  r.cybwb = "FCyID='RMB'";
  r.y = "y'";
  r.m = "m'";
  r.dcdc = "dc'";
  r.account = "a'";
  r.xm = "0";
  r.compText = "0'1|甲'公司";
  EXPECT_EQ(InsertLinkSql(r),
            "insert into zq_DBList values(7,'L''1','e''','.\r\nO''Brien.AIS\r\n','n''',0,'v''','ver''','t''','2',"
            "'d''',3,'c''','FCyID=''RMB''','y''','m''','dc''','a''','0','0''1|甲''公司','0''1')");
  // compText fills two columns: the whole text, then the part before the bar, so 0'1|甲'公司 also
  // yields 0'1. When it is empty, both columns still need their empty literals, or the value count
  // would no longer fit the table.
  r.compText.clear();
  const std::string sql = InsertLinkSql(r);
  EXPECT_EQ(sql.substr(sql.size() - 7), ",'','')");
}

}  // namespace
}  // namespace fis::reports
