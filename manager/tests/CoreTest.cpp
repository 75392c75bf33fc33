// Scrambler, stored passwords, login, backup names, descriptors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BackupFiles.h"
#include "Gbk.h"
#include "ManagerPassword.h"
#include "ManagerTestKit.h"
#include "XorText.h"

namespace fis::manager::testing {
namespace {

namespace fs = std::filesystem;

// 15 March 2006, counted in days from 30 December 1899; it shows as 060315 in file names and
// 06-03-15 in descriptors.
constexpr double kDay20060315 = 38791;

TEST(ManagerXorText, TwiceGivesTheSourceBack) {
  // The last sample is given its length of 3 because its first byte is zero and would otherwise
  // end the string. The 17 characters of "fiscana-catalogue" run past the eight-byte table twice.
  for (const std::string& s : std::vector<std::string>{"", "a", "fiscana-catalogue", "岚桐帐套维护系统", std::string("\x00\x5a\xff", 3)}) {
    EXPECT_EQ(XorText(XorText(s)), s);
    EXPECT_EQ(XorText(s).size(), s.size());
  }
  EXPECT_NE(XorText("fiscana"), "fiscana");
  // Unscrambling must change the text, which shows that the getter does not hand out the plain
  // password.
  EXPECT_NE(scrambledCataloguePassword(), XorText(scrambledCataloguePassword()));
}

TEST(ManagerPassword, StoredFormFitsAndChecks) {
  const std::string stored = makeManagerPassword("Secret 1");
  EXPECT_LE(stored.size(), 50u);
  EXPECT_TRUE(isManagerPasswordForm(stored));
  EXPECT_NE(makeManagerPassword("Secret 1"), stored);  // salted
  struct Case {
    std::string stored, typed;
    bool ok;
  } cases[] = {
      {stored, "Secret 1", true},   {stored, "secret 1", false}, {stored, "Secret 1 ", false},
      {stored, "", false},          {"plain", "plain", true},    {"plain", "PLAIN", false},
      {"", "", true},               {stored.substr(0, 47), stored.substr(0, 47), true},
  };
  // The last case is one character short of the 48 of the stored form, so it is taken as plain
  // text and matches itself.
  for (const auto& c : cases) EXPECT_EQ(managerPasswordMatches(c.stored, c.typed), c.ok) << c.stored << " / " << c.typed;
}

// Each test gets a fixture of its own with a newly written catalogue, so a password changed in one
// test does not reach another.
class ManagerLogin : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshFolder("login");
    writeCatalogue(folder, {{"SYSTEM", makeManagerPassword("Pw1")}, {"twice", "first"}, {" Twice ", makeManagerPassword("second")},
                            {"clear", "Clear Text"}},
                   {});
    // Comes after writeCatalogue, since the constructor throws when the file is not there.
    cat = std::make_unique<ManagerCatalogue>(ManagerCatalogue::pathIn(folder));
  }
  std::string folder;
  std::unique_ptr<ManagerCatalogue> cat;
};

// Two rows answer to "twice" after trimming and upper-casing, so "second" passes only because
// login goes on after the first row's mismatch. " Pw1" fails because login does not trim the
// password.
TEST_F(ManagerLogin, NameTrimmedAndUpperCasedPasswordExact) {
  struct Case {
    std::string user, pw;
    bool ok;
  } cases[] = {
      {" System ", "Pw1", true}, {"system", "Pw1", true},     {"SYSTEM", "pw1", false}, {"SYSTEM", " Pw1", false},
      {"TWICE", "first", true},  {"twice", "second", true},   {"twice", "third", false}, {"clear", "Clear Text", true},
      {"clear", "clear text", false}, {"nobody", "Pw1", false}, {"", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(cat->login(c.user, c.pw), c.ok) << c.user << ":" << c.pw;
}

TEST_F(ManagerLogin, PasswordChangeStoresTheTrimmedNewPassword) {
  BoxScope scope;
  AccountSetOps ops(*cat, binFolder(), fakeAdmins(std::make_shared<FakeAdminState>()));
  // "new" and "new " are refused although they would trim to the same password: the two entries
  // must agree exactly.
  EXPECT_FALSE(ops.changePassword("SYSTEM", "Pw1", "new", "new "));
  EXPECT_EQ(scope.boxes->last(), "新密码输入不正确。");
  EXPECT_FALSE(ops.changePassword("SYSTEM", "wrong", "New2 ", "New2 "));
  EXPECT_EQ(scope.boxes->last(), "原密码不正确，不允许修改密码。");
  // " Pw1 " is accepted as the old password because changePassword trims it, unlike login.
  EXPECT_TRUE(ops.changePassword("system", " Pw1 ", "New2 ", "New2 "));
  EXPECT_EQ(scope.boxes->last(), "密码修改成功。");
  EXPECT_TRUE(cat->login("SYSTEM", "New2"));
  // The stored password is the trimmed "New2" and login takes the typed text as it is, so the
  // trailing space now fails.
  EXPECT_FALSE(cat->login("SYSTEM", "New2 "));
  EXPECT_FALSE(cat->login("SYSTEM", "Pw1"));
  // The clear-text row of another user is untouched.
  EXPECT_TRUE(cat->login("clear", "Clear Text"));
}

TEST(ManagerCatalogueFile, MissingFileIsNotCreated) {
  const std::string folder = freshFolder("missing");
  EXPECT_THROW(ManagerCatalogue(ManagerCatalogue::pathIn(folder)), CatalogueMissing);
  // Opening must not leave an empty catalogue behind after the exception.
  EXPECT_FALSE(fs::exists(ManagerCatalogue::pathIn(folder)));
}

// In "../etc/x" the ".." and each "/" become one "_", giving "__etc_x"; the single dot of "v1.2"
// stays.
TEST(ManagerBackupNames, NamesAndPaths) {
  struct Case {
    std::string folder, set, bak;
  } cases[] = {
      {"/data/bak", "总账", "/data/bak/总账060315.bak"},
      {"/data/bak/", " 总账 ", "/data/bak/总账060315.bak"},
      {"/data/bak", "../etc/x", "/data/bak/__etc_x060315.bak"},
      {"/data/bak", "a/b\\c", "/data/bak/a_b_c060315.bak"},
      {"/home/u/.local/bak", "v1.2", "/home/u/.local/bak/v1.2060315.bak"},
  };
  for (const auto& c : cases) {
    const std::string bak = backupFilePath(c.folder, c.set, kDay20060315);
    EXPECT_EQ(bak, c.bak);
    // The folder must be unchanged, so no part of a set name can act as a further directory.
    EXPECT_EQ(fs::path(bak).parent_path(), fs::path(c.bak).parent_path());
    EXPECT_EQ(backupFileFor(descriptorPathFor(bak)), bak);
  }
  // The dot in ".local" belongs to a folder and must not be taken for the start of the extension.
  EXPECT_EQ(descriptorPathFor("/home/u/.local/x/总账060315.bak"), "/home/u/.local/x/总账060315.dce");
  // Only the last extension is replaced: the dot inside "a.b060315" is part of the name.
  EXPECT_EQ(backupFileFor("/home/u/.local/x/a.b060315.dce"), "/home/u/.local/x/a.b060315.bak");
  EXPECT_EQ(yyDashMmDashDd(kDay20060315), "06-03-15");
}

TEST(ManagerDescriptor, NineGbkLinesWithCrLf) {
  const std::string folder = freshFolder("dce");
  const std::string bak = backupFilePath(folder, "总账", kDay20060315);
  const std::string dce = descriptorPathFor(bak);
  // Both rounds write to the same path, so the second also checks that an existing descriptor is
  // replaced.
  for (const std::string& kind : std::vector<std::string>{kTypeFirebird, "Microsoft SQL Server 2000"}) {
    writeDescriptor(dce, descriptorLines("总账", "ZZ", bak, kDay20060315, kind));
    // Binary mode keeps the CR LF pairs as written, so the comparison below covers the line ends.
    std::ifstream in(dce, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string raw = ss.str();
    EXPECT_EQ(text::gbkToUtf8(raw),
              "账套名称:总账\r\n数据库实体:ZZ\r\n数据库文件名:[" + bak +
                  "]\r\n数据库日志文件名:\r\n域名:\r\n备份时间:06-03-15\r\n数据库版本:\r\n备份类型：完全备份\r\n数据库类型:" +
                  kind + "\r\n");
    const Descriptor d = readDescriptor(dce);
    EXPECT_EQ(d.setName, "总账");
    EXPECT_EQ(d.dataEntry, "ZZ");
    EXPECT_EQ(d.backupFile, bak);
    EXPECT_EQ(d.kind, kind);
    // The raw line keeps the square brackets, while d.backupFile above is the path without them.
    EXPECT_EQ(d.lines[2], "数据库文件名:[" + bak + "]");
  }
  for (const auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().extension(), ".dce");  // no partial file left
}

TEST(ManagerDescriptor, ShortOrMissingFilesAreErrors) {
  const std::string folder = freshFolder("dcebad");
  struct Case {
    std::string name, body;
  } cases[] = {
      {"eight.dce", "1:a\r\n2:b\r\n3:c\r\n4:\r\n5:\r\n6:\r\n7:\r\n8\r\n"},
      {"empty.dce", ""},
      {"badgbk.dce", std::string("1:\xff\xff\r\n", 6)},
  };
  // eight.dce is just one line short of the nine required; badgbk.dce has a single line, with
  // bytes that GBK does not use.
  for (const auto& c : cases) {
    // The temporary stream is closed at the end of this statement, so the body is on disk before
    // readDescriptor opens the file.
    std::ofstream(folder + "/" + c.name, std::ios::binary) << c.body;
    EXPECT_THROW(readDescriptor(folder + "/" + c.name), DescriptorError) << c.name;
  }
  EXPECT_THROW(readDescriptor(folder + "/none.dce"), DescriptorError);
}

}  // namespace
}  // namespace fis::manager::testing
