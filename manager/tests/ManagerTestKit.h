// Shared pieces of the manager's tests: a fresh folder with a catalogue, recorded message
// boxes, and a backend that records calls instead of touching a database.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AccountSetOps.h"
#include "ManagerCatalogue.h"
#include "com/MessageService.h"

namespace fis::manager::testing {

// Boxes answered from a queue (the default button when it is empty) and recorded.
class RecordedBoxes : public com::MessageService {
 public:
  int show(const com::MessageRequest& r) override;
  std::deque<int> answers;
  std::vector<com::MessageRequest> shown;
  std::string last() const { return shown.empty() ? std::string() : shown.back().text; }
  std::vector<std::string> texts() const;
};

// A fresh empty folder under the test temporary folder.
std::string freshFolder(const std::string& name);
// The program folder of the build (acctTemplate.dat, the programs).
std::string binFolder();

// Writes <folder>/AccountManage.dat with the manager users given (name, stored password),
// the rows given and one "System" row when `link` is set.
void writeCatalogue(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& users,
                    const std::vector<SetRow>& rows, const SystemLink* link = nullptr);

SetRow makeRow(const std::string& number, const std::string& set, const std::string& entry,
               const std::string& server = "", const std::string& type = kTypeFirebird, int state = kStateActive);

// A backend that answers from its settings and records what it was asked.
struct FakeAdminState {
  std::vector<std::string> calls;
  std::vector<std::string> databases;
  std::map<std::string, std::string> failures;  // call name -> error text
  std::vector<std::string> existing;            // databases that exist
  std::vector<ServerLogin> logins;
  int backupMs = 0;  // how long a backup takes
};
AdminFactory fakeAdmins(std::shared_ptr<FakeAdminState> state);

// Installs recorded boxes for a test and restores the default afterwards.
class BoxScope {
 public:
  BoxScope();
  ~BoxScope();
  std::shared_ptr<RecordedBoxes> boxes;
};

}  // namespace fis::manager::testing
