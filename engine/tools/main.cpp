// smartdb: a command-line tool over the table engine's files and algorithms.
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>

#include "Command.h"

namespace fis::smartdb {

std::string readFileBytes(const std::string& path) {
  // Binary mode keeps line ends and NUL bytes as they are; schema texts and blob contents both
  // come through here.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read file " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFileBytes(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("Cannot write file " + path);
  out.write(data.data(), std::streamsize(data.size()));
  if (!out) throw std::runtime_error("Cannot write file " + path);
}

// Takes the first match and removes the name and its value, so that only positional arguments
// remain to be counted. The next word is the value whatever it looks like. When the option is
// absent, value keeps what the caller put there.
bool takeOption(Args& args, const std::string& name, std::string& value) {
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == name) {
      if (i + 1 >= args.size()) throw UsageError{"option " + name + " needs a value"};
      value = args[i + 1];
      // With the option at i = 1 this erases elements 1 and 2; the end of the range is exclusive.
      args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
      return true;
    }
  return false;
}

}  // namespace fis::smartdb

namespace {

using namespace fis::smartdb;

// The command groups; a new group adds its table here.
using GroupFn = std::vector<Command> (*)();
// The order here is the order in the help text, and if two groups used one name the earlier would
// win in main.
constexpr GroupFn kGroups[] = {cryptoCommands, fileCommands, queryCommands, catalogueCommands};

std::vector<Command> allCommands() {
  std::vector<Command> all;
  for (GroupFn g : kGroups) {
    auto cmds = g();
    all.insert(all.end(), cmds.begin(), cmds.end());
  }
  return all;
}

void printHelp(std::ostream& out) {
  out << "usage: smartdb COMMAND ARGS...\n\ncommands:\n";
  for (const Command& c : allCommands()) out << "  smartdb " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // argc is tested first, so argv[1] is not read when it is missing. Help that was asked for exits
  // with 0, a bare call with 2.
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") || !std::strcmp(argv[1], "help")) {
    printHelp(std::cout);
    return argc < 2 ? 2 : 0;
  }
  const std::string name = argv[1];
  for (const Command& c : allCommands()) {
    if (name != c.name) continue;
    try {
      // Skips the program and command names. A UsageError prints the command's usage and gives 2,
      // while other exceptions give 1, so scripts can tell a wrong call from a failed one.
      return c.run(Args(argv + 2, argv + argc));
    } catch (const UsageError& e) {
      std::cerr << "smartdb " << c.name << ": " << e.message << "\nusage: smartdb " << c.name << " " << c.usage << "\n";
      return 2;
    } catch (const std::exception& e) {
      std::cerr << "smartdb " << c.name << ": " << e.what() << "\n";
      return 1;
    }
  }
  std::cerr << "smartdb: unknown command '" << name << "'\n";
  printHelp(std::cerr);
  return 2;
}
