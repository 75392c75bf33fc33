/*
 * Fills a demo folder in a fixed order: the manager user, the default link, the recycled practice
 * set and last a backup of the demo set. The catalogue and its tables must already be there. A
 * step that throws ends the run and leaves what the earlier steps wrote.
 */
#include "ManagerDemo.h"

#include <filesystem>

#include "AccountSetSchema.h"
#include "BackupFiles.h"
#include "Catalogue.h"
#include "CatalogueLayout.h"
#include "FirebirdAdmin.h"
#include "ManagerCatalogue.h"
#include "ManagerPassword.h"
#include "StoredUserPass.h"

namespace fis::manager {

namespace fs = std::filesystem;

namespace {
constexpr const char* kManagerUser = "SYSTEM";
constexpr const char* kPracticeEntry = "PRACTICE";
constexpr const char* kPracticeNumber = "002";
constexpr const char* kPracticeName = "练习账套";
constexpr const char* kBackupFolder = "backup";
}  // namespace

std::string programTemplateFile() {
  std::error_code ec;
  // If the link cannot be read, exe is empty and the result is plain "acctTemplate.dat", looked up
  // in the working directory.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return (exe.parent_path() / "acctTemplate.dat").string();
}

void addManagerDemo(const std::string& folder, const std::string& demoEntry, const std::string& demoName,
                    const std::string& templateFile, const std::string& password) {
  const std::string file = ManagerCatalogue::pathIn(folder);
  {
    // The block closes this Catalogue before ManagerCatalogue opens the same file below.
    engine::catalogue::Catalogue c(file);
    auto users = c.openTable(engine::catalogue::kPasswordManage);
    users->append();
    users->fieldByName("Fuser").setAsString(kManagerUser);
    users->fieldByName("Fpassword").setAsString(makeManagerPassword(password));
    users->post();
  }
  ManagerCatalogue cat(file);
  SystemLink link;
  link.dbmsName = kTypeFirebird;
  cat.saveSystemLink(link);

  const double today = todayOle();
  FirebirdAdmin fb({kTypeFirebird, "", "", "", folder});
  // The database is made before its row is appended, so a failure here leaves no row pointing at a
  // missing database.
  const std::string practice = fb.createFromTemplate(templateFile, kPracticeEntry, fb.libraryFolder(),
                                                     schema::StoredUserPass::make(password, static_cast<int32_t>(today)));
  SetRow row;
  row.number = kPracticeNumber;
  row.set = kPracticeName;
  row.dataEntry = kPracticeEntry;
  row.backupDate = today;
  row.databaseType = kTypeFirebird;
  row.sysUser = "SYSDBA";
  row.state = kStateRecycled;
  row.connectString = "";
  (void)practice;
  cat.append(row);

  const std::string backups = (fs::path(folder) / kBackupFolder).string();
  fs::create_directories(backups);
  const std::string bak = backupFilePath(backups, demoName, today);
  // The backup comes first, so a failed one leaves no descriptor without its file.
  fb.backup(demoEntry, bak, {});
  writeDescriptor(descriptorPathFor(bak), descriptorLines(demoName, demoEntry, bak, today, fb.backupKindText()));
}

}  // namespace fis::manager
