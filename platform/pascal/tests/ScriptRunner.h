// Runs pasrun on a script file for the script tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fis::pascal::testing {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string envOr(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}

inline std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::string scriptDir(const char* group) {
  return envOr("FISCANA_SOURCE", ".") + std::string("/platform/pascal/tests/scripts/") + group;
}

// A folder of this test process (test programs run in parallel).
inline std::string tempDir() {
  std::string d = envOr("FISCANA_TEST_TMP", "/tmp") + std::string("/pascal_") + std::to_string(::getpid());
  std::string cmd = "mkdir -p '" + d + "'";
  if (std::system(cmd.c_str()) != 0) return "/tmp";
  return d;
}

// Runs a shell command line, capturing standard output; standard error goes to errFile.
inline RunResult runCommand(const std::string& command, const std::string& errFile) {
  RunResult r;
  FILE* p = ::popen((command + " 2>'" + errFile + "'").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = readAll(errFile);
  return r;
}

inline RunResult runPasrun(const std::string& script, const std::string& args = "") {
  std::string bin = envOr("FISCANA_BIN", "build/bin") + std::string("/pasrun");
  return runCommand("'" + bin + "' '" + script + "' " + args, tempDir() + "/pasrun.err");
}

}  // namespace fis::pascal::testing
