// Numbers are read and written with "." whatever locale the process runs in: a Qt program
// takes the user's locale, where the decimal point may be ",".
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Strings.h"
#include "Variant.h"

namespace {

// Builds a German locale (decimal comma) under the test folder; false where this machine
// has no locale sources or no localedef.
bool useCommaLocale() {
  const char* tmp = std::getenv("FISCANA_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "com_locale";
  std::filesystem::create_directories(dir);
  if (!std::filesystem::exists(dir / "de_DE.UTF-8")) {
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0 && !std::filesystem::exists(dir / "de_DE.UTF-8")) return false;
  }
  ::setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(com_variant, NumbersIgnoreTheProcessLocale) {
  if (!useCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma can be built here";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5");  // the locale is in force
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case reads[] = {{"2.5", true, 2.5}, {"-0.125", true, -0.125}, {"1.5E3", true, 1500}, {"2,5", false, 0}};
  for (const auto& c : reads) {
    double d = 0;
    EXPECT_EQ(fis::com::parseFloat(c.text, d), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(d, c.value) << c.text;
    }
  }
  EXPECT_EQ(fis::com::formatFloatGeneral(2.5, 15), "2.5");
  EXPECT_EQ(fis::com::formatFloatGeneral(-1234.75, 15), "-1234.75");
  EXPECT_EQ(fis::com::formatFloatGeneral(1.5e-7, 15), "1.5E-7");
  {
    fis::text::CNumericLocale c;
    std::snprintf(probe, sizeof probe, "%.1f", 2.5);
    EXPECT_STREQ(probe, "2.5");
  }
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  EXPECT_STREQ(probe, "2,5");  // the thread's locale is back after the scope
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
