// What the demo folder holds for the account-set manager: the manager user SYSTEM, the
// FireBird default link, a second account set "002 练习账套" in the recycle bin and a backup
// of the demo set with its descriptor in <demo>/backup.
#pragma once

#include <string>

namespace fis::manager {

// `folder` holds AccountManage.dat and DBlib/<demoEntry>.FDB; `templateFile` is
// acctTemplate.dat. The manager user SYSTEM and the new set's ADMIN get `password`.
void addManagerDemo(const std::string& folder, const std::string& demoEntry, const std::string& demoName,
                    const std::string& templateFile, const std::string& password);

// acctTemplate.dat beside the running program.
std::string programTemplateFile();

}  // namespace fis::manager
