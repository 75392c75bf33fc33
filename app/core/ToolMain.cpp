/*
 * Lets command-line tools run without a user: questions get a fixed answer, one account set is
 * selected in the process-wide session state, and a run ends in one exit code once the session is
 * closed.
 */
#include "ToolMain.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "DataClient.h"
#include "SilentAbort.h"
#include "UserInfo.h"

namespace fis::app {

int YesToAllMessages::show(const com::MessageRequest& r) {
  if (r.buttons == com::MsgButtons::YesNo || r.buttons == com::MsgButtons::YesNoCancel) return com::kIdYes;
  std::fprintf(stderr, "%s\n", r.text.c_str());
  return r.defaultButton;
}

void OpenConfigSet(const std::string& config, int index) {
  session().ConfigFolder = config;
  UserInfo.IsRemote = false;
  const com::Variant sets = GetDBConfig();
  // A bad index throws after ConfigFolder and IsRemote have changed, but before the set's own
  // fields do.
  if (!sets.isArray() || index < 0 || index >= sets.countedSize())
    throw std::runtime_error("no account set " + std::to_string(index) + " in " + config);
  UserInfo.AcctSetIndex = index;
  UserInfo.IsFireBird = sets.at(index).at(6).toStringOr("") == "FireBird";
  MakeDBToken(index);
}

int RunSessionTool(const char* name, int argc, char** argv,
                   const std::function<int(const std::vector<std::string>&)>& run) {
  int rc = 1;
  try {
    rc = run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const SilentAbort&) {
    rc = 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    rc = 1;
  }
  // Reached after success, a silent abort or a std::exception alike; an exception of another type
  // would skip it.
  CloseSession();
  session().reset();
  return rc;
}

}  // namespace fis::app
