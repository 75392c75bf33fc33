#include <gtest/gtest.h>

#include "OpenArgs.h"
#include "StartUp.h"

namespace fis::app {
namespace {

TEST(OpenArgs, ItemsFlagsListsAndPeriods) {
  const OpenArgs a = OpenArgs::parse(" report=BALANCE; companies=001, 002,;period=2006-12;run;Save ;");
  ASSERT_EQ(a.items().size(), 5u);
  EXPECT_EQ(a.value("report"), "BALANCE");
  EXPECT_EQ(a.list("companies"), (std::vector<std::string>{"001", "002"}));
  EXPECT_EQ(a.period("period"), std::make_pair(2006, 12));
  EXPECT_TRUE(a.has("run"));
  EXPECT_TRUE(a.has("save"));  // keys compare in lower case
  EXPECT_FALSE(a.value("to").has_value());
  EXPECT_FALSE(a.period("to").has_value());
  EXPECT_NO_THROW(a.requireKnown({"report", "companies", "period", "run", "save"}));
  EXPECT_THROW(a.requireKnown({"report"}), OpenArgError);
}

TEST(OpenArgs, MalformedItemsAreClearErrors) {
  for (const char* bad : {"period=2006-13", "period=06-12", "period=2006/12", "period=2006-1x"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(OpenArgs::parse(bad).period("period"), OpenArgError);
  }
  EXPECT_THROW(OpenArgs::parse("=x"), OpenArgError);
}

TEST(StartOptions, OpenSwitch) {
  const StartOptions o = parseStartOptions({"--open", "-9600", "--open-arg", "run"});
  EXPECT_EQ(o.openId, -9600);
  EXPECT_EQ(o.openArg, "run");
  EXPECT_THROW(parseStartOptions({"--open", "x12"}), std::invalid_argument);
  EXPECT_THROW(parseStartOptions({"--open", "12x"}), std::invalid_argument);
}

}  // namespace
}  // namespace fis::app
