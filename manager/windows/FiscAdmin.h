// fiscadmin's start: switches, single-instance guard, catalogue, login, main window.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fis::manager {

struct AdminOptions {
  std::string configFolder;
  std::optional<std::string> loginUser, loginPass;
  std::string open, openArg;
  std::string screenshot, screenshotLogin;
  bool help = false;
};

// The windows --open names.
const std::vector<std::string>& openableWindows();
// Raises std::invalid_argument for a bad command line.
AdminOptions parseAdminOptions(const std::vector<std::string>& args);
std::string adminUsage();

int runFiscAdmin(int argc, char** argv);

}  // namespace fis::manager
