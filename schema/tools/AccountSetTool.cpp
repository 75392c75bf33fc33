// fiscana-accountset: creates an embedded Firebird account set from the schema, or prints
// the schema of a dialect for a database made by other means.
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <filesystem>
#include <random>

#include "AccountSetSchema.h"
#include "FirebirdServices.h"
#include "DbTypes.h"
#include "SqlScript.h"
#include "StoredUserPass.h"

namespace {

constexpr const char* kUsage =
    "usage: fiscana-accountset create DIR NAME [--admin-password PASSWORD | --admin-password-stdin]\n"
    "         creates DIR/NAME.FDB, an embedded Firebird account set with the user ADMIN;\n"
    "         without a password option the password is asked for on the terminal\n"
    "       fiscana-accountset template FILE [--content TOOL]\n"
    "         writes FILE, a backup of a fresh account set (its ADMIN has no usable password);\n"
    "         with --content, \"TOOL apply SET\" writes the standard content into it first\n"
    "       fiscana-accountset schema firebird|sqlserver\n"
    "         prints the schema scripts of a dialect (the seed rows keep their {{placeholders}})\n";

// Returns 2, the exit code for wrong arguments, so that callers can write "return usage()"; main
// uses 1 for failures during the work.
int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Takes one line. A last line without a newline still counts, and an empty line is an empty
// password; false means that the input had ended. The '\r' is dropped so that a line ending in CR
// LF gives the same password as one ending in LF.
bool readPasswordFromStdin(std::string& out) {
  if (!std::getline(std::cin, out)) return false;
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return true;
}

// Asks twice on the terminal, without echo; false when there is no terminal or the two differ.
bool askPassword(std::string& out) {
  if (!isatty(STDIN_FILENO)) return false;
  termios old{};
  if (tcgetattr(STDIN_FILENO, &old) != 0) return false;
  // The untouched copy in old is what each prompt puts back after its read.
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Echo is off only during the read. TCSAFLUSH also discards input typed before the prompt, so
  // stray keys do not end up in the password. The newline is printed because the user's own Enter
  // was not echoed.
  auto ask = [&](const char* prompt, std::string& line) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::fputs("\n", stderr);
    return ok;
  };
  std::string again;
  // The second prompt appears only if the first read succeeded. On failure out may already hold
  // the first entry, so callers must go by the result.
  if (!ask("ADMIN password: ", out) || !ask("ADMIN password again: ", again)) return false;
  if (out != again) {
    std::fputs("fiscana-accountset: the two passwords differ\n", stderr);
    return false;
  }
  return true;
}

int create(const std::vector<std::string>& args) {
  std::string folder, name, password;
  bool havePassword = false;
  std::vector<std::string> positional;
  // The word after --admin-password is taken as it is, even if it begins with a dash. When several
  // password options are given, the last one wins.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--admin-password") {
      if (i + 1 >= args.size()) return usage();
      password = args[++i];
      havePassword = true;
    } else if (args[i] == "--admin-password-stdin") {
      if (!readPasswordFromStdin(password)) {
        std::fputs("fiscana-accountset: no password on standard input\n", stderr);
        return 2;
      }
      havePassword = true;
    } else if (!args[i].empty() && args[i][0] == '-') {
      return usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 2) return usage();
  // Asks only once the positional arguments are right. The flag, not the text, decides, so an
  // empty password given by option does not lead to a prompt.
  if (!havePassword && !askPassword(password)) {
    std::fputs("fiscana-accountset: the ADMIN password is required (--admin-password or --admin-password-stdin)\n",
               stderr);
    return 2;
  }
  folder = positional[0];
  name = positional[1];
  const std::string file = fis::schema::createAccountSet(folder, name, password);
  std::printf("created %s\n", file.c_str());
  return 0;
}

// A password nobody knows: the template's ADMIN row gets the stored form of it.
std::string unusablePassword() {
  // Joins four random numbers as decimal digits. makeTemplate hands the result straight to
  // createAccountSet and keeps no copy.
  std::random_device rd;
  std::string out;
  for (int i = 0; i < 4; ++i) out += std::to_string(rd());
  return out;
}

// Runs "tool apply db" and waits; a failure raises.
void applyContent(const std::string& tool, const std::string& db) {
  pid_t pid = 0;
  std::vector<std::string> words{tool, "apply", db};
  // The pointers lead into the strings of words, which must stay unchanged until the spawn; the
  // closing null ends the list. No shell is involved, so spaces in a path need no quoting.
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // posix_spawn does not search PATH, so tool must be a path to the program. It returns an error
  // number, with 0 for success.
  if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + tool);
  int status = 0;
  // Only a normal exit with code 0 passes. WIFEXITED comes first because the exit code has no
  // meaning for a process ended by a signal.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(tool + " apply did not succeed");
}

int makeTemplate(const std::vector<std::string>& all) {
  std::vector<std::string> args;
  std::string contentTool;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == "--content" && i + 1 < all.size()) contentTool = all[++i];
    else args.push_back(all[i]);
  }
  if (args.size() != 1) return usage();
  namespace fs = std::filesystem;
  // Made absolute so that a bare file name has a parent folder too. The work folder and the
  // partial file lie beside the target, which keeps the later rename within one folder. For
  // out.fbk and process 4711 they are .template-4711 and out.fbk.part4711.
  const fs::path file = fs::absolute(args[0]);
  const fs::path work = file.parent_path() / (".template-" + std::to_string(getpid()));
  const fs::path partial = file.string() + ".part" + std::to_string(getpid());
  std::error_code ec;
  // Clears what an earlier process with the same number may have left; a missing folder is no
  // error.
  fs::remove_all(work, ec);
  try {
    const std::string db = fis::schema::createAccountSet(work.string(), "TEMPLATE", unusablePassword());
    if (!contentTool.empty()) applyContent(contentTool, db);
    // The content has to be applied before this point to be part of the backup.
    fis::dbx::FirebirdServices("", "", "").backup(db, partial.string());
    // The target gets its name only when the backup is complete, so a failure before this leaves
    // an existing file as it was.
    fs::rename(partial, file);
  } catch (...) {
    // The error_code overloads report instead of throwing, so a failed cleanup does not replace
    // the error that is passed on to main.
    fs::remove(partial, ec);
    fs::remove_all(work, ec);
    throw;
  }
  fs::remove_all(work, ec);
  std::printf("wrote %s\n", file.c_str());
  return 0;
}

int schema(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage();
  fis::dbx::SqlDialect d;
  if (args[0] == "firebird") d = fis::dbx::SqlDialect::Firebird;
  else if (args[0] == "sqlserver") d = fis::dbx::SqlDialect::SqlServer;
  else return usage();
  for (const auto& s : fis::schema::schemaScripts(d)) {
    // The name goes out as an SQL comment, so the output remains a script. Name and text are both
    // written by length and need no closing null.
    std::printf("-- %.*s\n", static_cast<int>(s.name.size()), s.name.data());
    std::fwrite(s.text.data(), 1, s.text.size(), stdout);
    std::fputs("\n", stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  // Relies on the check of argc above; with a command alone the range is empty.
  const std::vector<std::string> args(argv + 2, argv + argc);
  try {
    if (command == "create") return create(args);
    if (command == "schema") return schema(args);
    if (command == "template") return makeTemplate(args);
    if (command == "--help" || command == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fiscana-accountset: %s\n", e.what());
    return 1;
  }
}
