// The default link and the link window's commands on a real account set: which link is the
// default after each command, what the boxes say, and what the tables hold after a refusal.
#include <gtest/gtest.h>

#include <QDialog>
#include <QTableView>

#include "DataClient.h"
#include "FDBLink.h"
#include "LedgerLinks.h"
#include "LinkFixture.h"
#include "LinkTexts.h"
#include "MessageService.h"

namespace fis::reports {
namespace {

namespace t = link_texts;
using testing::LinkTest;

// Without links the answer is an empty string. The link marked as used points to a ledger that is
// missing, and its text is still returned, so the function reads the default without trying to
// open it.
TEST_F(LinkTest, GetDefaultConnStrReadsTheUsedLink) {
  EXPECT_EQ(GetDefaultConnStr(), "");
  addLink(1, "L001", "001", 6, goodLedger(), 0);
  addLink(2, "L002", "002", 6, missingLedger(), 1);
  EXPECT_EQ(GetDefaultConnStr(), missingLedger());
}

// The result is the system type of the default link, or 0 when there is none or it does not open,
// and the same value becomes the current system type. In the last case both rows are marked as
// used; L001 would fail, but L002 comes later and its type 800 is returned without a box.
TEST_F(LinkTest, CheckDefaultLinkTestsTheLastUsedLink) {
  struct Case {
    const char* what;
    std::vector<std::tuple<std::string, int, std::string, int>> links;  // number, type, text, used
    int result;
    std::vector<std::string> boxes;
  } cases[] = {
      {"no link", {}, 0, {t::kNoDefaultLink}},
      {"none used", {{"L001", 6, goodLedger(), 0}}, 0, {t::kNoDefaultLink}},
      {"used link opens", {{"L001", 6, goodLedger(), 1}}, 6, {}},
      {"used link fails", {{"L001", 6, missingLedger(), 1}}, 0, {t::kDefaultLinkFails}},
      {"the last used row counts", {{"L001", 6, missingLedger(), 1}, {"L002", 800, goodLedger(), 1}}, 800, {}},
  };
  for (const Case& c : cases) {
    exec("delete from zq_DBList");
    int fid = 1;
    for (const auto& [number, type, cnn, used] : c.links) addLink(fid++, number, "001", type, cnn, used);
    // The links were inserted directly on the server, so the lookup lists must be read again
    // before the check.
    lookups->RefreshLookups();
    messages->shown.clear();
    // -1 is not an expected result, so a 0 found afterwards must have been set by the check.
    SetCurrentSystemType(-1);
    EXPECT_EQ(CheckDefaultLink(lookups->CdsDBLIst), c.result) << c.what;
    EXPECT_EQ(CurrentSystemType(), c.result) << c.what;
    EXPECT_EQ(messages->texts(), c.boxes) << c.what;
  }
}

// Every case starts with L001 as the default and tries to move it to L002. Success switches both
// flags and puts the link's text into the session; a refusal leaves flags and session as they were
// and shows one box. A type 6 link is opened as a test first, while the type 800 link is accepted
// although its ledger is missing.
TEST_F(LinkTest, SetDefaultByPurposeTypeAndConnection) {
  struct Case {
    const char* what;
    int purpose;
    int type;
    std::string cnn;
    std::string flags;  // after the command
    std::vector<std::string> boxes;
    bool sessionText;  // CurCnnStr became the link's text
  } cases[] = {
      {"formula link that opens", link_purpose::FormulaFetch, 6, goodLedger(), "L001=0 L002=1", {}, true},
      {"formulas refuse a tax link", link_purpose::FormulaFetch, 800, goodLedger(), "L001=1 L002=0",
       {t::kFormulaNeedsLedgerLink}, false},
      {"tax refuses a ledger link", link_purpose::TaxFetch, 6, goodLedger(), "L001=1 L002=0", {t::kTaxNeedsTaxLink},
       false},
      {"Access link without a test", link_purpose::TaxFetch, 800, missingLedger(), "L001=0 L002=1", {}, true},
      {"a failed test keeps the default", link_purpose::FormulaFetch, 6, missingLedger(), "L001=1 L002=0",
       {t::kCannotConnect}, false},
      {"type 800 and above are all tax links", link_purpose::FormulaFetch, 801, goodLedger(), "L001=1 L002=0",
       {t::kFormulaNeedsLedgerLink}, false},
  };
  for (const Case& c : cases) {
    exec("delete from zq_DBList");
    addLink(1, "L001", "001", 6, goodLedger(), 1);
    addLink(2, "L002", "001", c.type, c.cnn, 0);  // two links of one company
    SetLinkPurpose(c.purpose);
    app::session().CurCnnStr = "before";
    // The window is created after the rows are in place, so that its list contains them and index
    // 1 is L002.
    TFDBLink w;
    ASSERT_TRUE(w.selectLink(1)) << c.what;
    messages->shown.clear();
    w.SetDefault();
    EXPECT_EQ(usedFlags(), c.flags) << c.what;
    EXPECT_EQ(messages->texts(), c.boxes) << c.what;
    EXPECT_EQ(app::session().CurCnnStr, c.sessionText ? c.cnn : "before") << c.what;
  }
}

// Setting the default on the link that already is the default switches it off: L001 goes from 1 to
// 0 and no other link takes over, after which the check reports that none is set.
TEST_F(LinkTest, SetDefaultOnTheDefaultLeavesNone) {
  addLink(1, "L001", "001", 6, goodLedger(), 1);
  addLink(2, "L002", "002", 6, goodLedger(), 0);
  SetLinkPurpose(link_purpose::FormulaFetch);
  TFDBLink w;
  ASSERT_TRUE(w.selectLink(0));
  w.SetDefault();
  EXPECT_EQ(usedFlags(), "L001=0 L002=0");
  messages->shown.clear();
  EXPECT_EQ(CheckDefaultLink(lookups->CdsDBLIst), 0);
  EXPECT_EQ(messages->texts(), std::vector<std::string>{t::kNoDefaultLink});
  // The list the window shows is the one on the server.
  ASSERT_TRUE(w.selectLink(1));
  w.SetDefault();
  EXPECT_EQ(usedFlags(), "L001=0 L002=1");
}

// The row may leave the window's list only after the server has deleted it. A No sends nothing,
// and a refusal keeps both rows and adds a second box with the server's message.
TEST_F(LinkTest, DeleteAsksAndDropsTheRowOnlyAfterTheServer) {
  struct Case {
    const char* what;
    int answer;
    bool serverRefuses;
    std::vector<std::string> left;
    std::vector<std::string> boxes;
  } cases[] = {
      {"yes", app::IDYES_, false, {"L002"}, {"确认删除已连接的[  帐套L001  ]帐套", t::kDeleted}},
      {"no", app::IDNO_, false, {"L001", "L002"}, {"确认删除已连接的[  帐套L001  ]帐套"}},
      {"server refuses", app::IDYES_, true, {"L001", "L002"}, {"确认删除已连接的[  帐套L001  ]帐套", "<refusal>"}},
  };
  for (const Case& c : cases) {
    exec("delete from zq_DBList");
    addLink(1, "L001", "001", 6, goodLedger(), 1);
    addLink(2, "L002", "002", 6, goodLedger(), 0);
    // The refusal is made on the server: a trigger raises this exception when the row with fid 1
    // is about to be deleted. Both are created anew for the case and dropped at its end.
    if (c.serverRefuses) exec("create exception keep_link_rows 'links stay'");
    if (c.serverRefuses)
      exec("create trigger keep_links for zq_DBList before delete as begin "
           "if (old.fid = 1) then exception keep_link_rows; end");
    TFDBLink w;
    ASSERT_TRUE(w.selectLink(0));
    messages->shown.clear();
    messages->answers = {c.answer};
    w.DeleteLink();
    EXPECT_EQ(rows("select Fnumber from zq_DBList order by Fnumber"), c.left) << c.what;
    std::vector<std::string> boxes = messages->texts();
    if (c.serverRefuses) {
      ASSERT_EQ(boxes.size(), 2u) << c.what;
      EXPECT_EQ(boxes[1].rfind(t::kSaveFailed, 0), 0u) << boxes[1];
      // The server stores unquoted names in upper case, so the exception made as keep_link_rows
      // shows up in capitals.
      EXPECT_NE(boxes[1].find("KEEP_LINK_ROWS"), std::string::npos) << boxes[1];
      // The rest of the server's message is not compared; a fixed mark takes its place so that the
      // boxes can be matched against the table.
      boxes[1] = "<refusal>";
      // The trigger uses the exception, so it has to be dropped first.
      exec("drop trigger keep_links");
      exec("drop exception keep_link_rows");
    }
    EXPECT_EQ(boxes, c.boxes) << c.what;
    // The window's list is the server's.
    EXPECT_EQ(w.linkGrid()->model()->rowCount(), static_cast<int>(c.left.size())) << c.what;
  }
}

// The row at index 7 brings up a box, opens no dialog and leaves the system type at 0. The others
// open FNewLink with the type of the product: index 6 gives 6 and index 1 gives 2. The products
// must be added before the window is created, because it is not told to reload.
TEST_F(LinkTest, NewLinkOnRowEightIsAnnouncedOnly) {
  addProducts();
  TFDBLink w;
  struct Case {
    int row;
    std::vector<std::string> modal;
    std::vector<std::string> boxes;
    int systemType;
  } cases[] = {{7, {}, {t::kNotYetSupported}, 0}, {6, {"FNewLink"}, {}, 6}, {1, {"FNewLink"}, {}, 2}};
  for (const Case& c : cases) {
    modalShown.clear();
    messages->shown.clear();
    SetCurrentSystemType(0);
    ASSERT_TRUE(w.selectProduct(c.row));
    w.NewLink();
    EXPECT_EQ(modalShown, c.modal) << c.row;
    EXPECT_EQ(messages->texts(), c.boxes) << c.row;
    EXPECT_EQ(CurrentSystemType(), c.systemType) << c.row;
  }
}

// A purpose of 0 means that the opener does not name one, and the last purpose stays in force. Any
// other value tested here replaces it before the window is shown.
TEST_F(LinkTest, OpenersSetThePurposeOrKeepTheLast) {
  struct Case {
    int before, asked, after;
  } cases[] = {{link_purpose::TaxFetch, 0, link_purpose::TaxFetch},
               {link_purpose::TaxFetch, link_purpose::FormulaFetch, link_purpose::FormulaFetch},
               {link_purpose::FormulaFetch, link_purpose::TaxFetch, link_purpose::TaxFetch}};
  for (const Case& c : cases) {
    SetLinkPurpose(c.before);
    modalShown.clear();
    ShowLinkWindow(c.asked);
    EXPECT_EQ(LinkPurpose(), c.after);
    EXPECT_EQ(modalShown, std::vector<std::string>{"FDBLink"});
  }
}

}  // namespace
}  // namespace fis::reports
