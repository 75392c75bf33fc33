// The shared ending of the program folder's command-line tools: unattended message boxes and one
// way to end a run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "com/MessageService.h"

namespace fis::app {

// Questions are answered Yes (a tool replaces what it writes); other messages go to standard
// error and take their default button.
class YesToAllMessages : public com::MessageService {
 public:
  int show(const com::MessageRequest& r) override;
};

// Opens account set `index` of the catalogue in folder `config` for this process (no server):
// the session's folder, the set's database kind and its connection token. Raises
// std::runtime_error "no account set <index> in <config>" when the catalogue has no such set.
void OpenConfigSet(const std::string& config, int index);

// Runs `run` on the tool's arguments. A silent abort or an error (printed as "<name>: <what>")
// ends with 1; the session closes before the database client library shuts down at exit.
int RunSessionTool(const char* name, int argc, char** argv,
                   const std::function<int(const std::vector<std::string>&)>& run);

}  // namespace fis::app
