// smartdb create | tables | dump | append | delete: database files.
#include "Command.h"

namespace fis::smartdb {

std::vector<Command> fileCommands() { return {}; }

}  // namespace fis::smartdb
