// Sub-commands of the smartdb tool. Each command group lives in its own source file and
// exposes its table; main.cpp lists the groups.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace fis::smartdb {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;    // arguments after the command name
  const char* summary;
  int (*run)(const Args& args);  // args after the command name; returns the exit code
};

// Thrown for wrong arguments: main prints the usage of the command.
struct UsageError {
  std::string message;
};

std::vector<Command> cryptoCommands();
std::vector<Command> fileCommands();
std::vector<Command> queryCommands();
std::vector<Command> catalogueCommands();

// Helpers shared by the command groups.
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& data);
// Removes "--name value" from args; returns true and the value when present.
bool takeOption(Args& args, const std::string& name, std::string& value);

}  // namespace fis::smartdb
