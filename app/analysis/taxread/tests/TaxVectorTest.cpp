// The parameters a tax interface script receives and the deletion batch of a report's
// interfaces, as pure functions.
#include <gtest/gtest.h>

#include "TaxRead.h"

namespace fis::analysis {
namespace {

// TaxReportItems yields nine strings in a fixed order. The month is padded to two digits, so 3
// gives "03" and 10 stays "10"; an empty id becomes "-1", while the connection text keeps its line
// breaks.
TEST(TaxVector, ItemsByPosition) {
  struct Case {
    int year, month;
    std::string id, cnn;
    std::vector<std::string> expected;
  } cases[] = {
      {2006, 3, "12", "c", {"scnn", "2006", "03", "12", "", "", "", "c", ""}},
      {2006, 10, "12", "c", {"scnn", "2006", "10", "12", "", "", "", "c", ""}},
      {2050, 1, "-1", "", {"scnn", "2050", "01", "-1", "", "", "", "", ""}},
      {2000, 12, "", ".\r\nTAX\r\n", {"scnn", "2000", "12", "-1", "", "", "", ".\r\nTAX\r\n", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TaxReportItems(c.year, c.month, c.id, c.cnn), c.expected) << c.month;
    const com::Variant v = TaxReportVector(c.year, c.month, c.id, c.cnn);
    ASSERT_TRUE(v.isArray());
    // The fallback text matches no expected item, so an item that yields it fails even where "" is
    // expected.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(v.at(i).toStringOr("<empty>"), c.expected[i]) << c.month << " item " << i;
  }
}

// The entry rows go first because their subquery finds FID through the interface rows that the
// second statement removes. Quotes are doubled: A'B becomes 'A''B'.
TEST(TaxVector, DeleteStatements) {
  struct Case {
    std::string number;
    bool any;
    std::vector<std::string> expected;
  } cases[] = {
      {"ZZS", true,
       {"DELETE FROM ZQ_TAXTABLEINTERFACEENTRY WHERE FID in (select FID from ZQ_TAXTABLEINTERFACE where "
        "FNUMBER='ZZS');",
        "DELETE FROM ZQ_TAXTABLEINTERFACE WHERE FNUMBER='ZZS';"}},
      {"ZZS", false, {"DELETE FROM ZQ_TAXTABLEINTERFACE WHERE FNUMBER='ZZS';"}},
      {"A'B", false, {"DELETE FROM ZQ_TAXTABLEINTERFACE WHERE FNUMBER='A''B';"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DeleteInterfaceStatements(c.number, c.any), c.expected) << c.number;
}

}  // namespace
}  // namespace fis::analysis
