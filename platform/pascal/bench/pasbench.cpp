// pasbench: runs the same four programs under pasrun and under Lua 5.4 and prints the best
// of three wall-clock times of each and their ratio.
//   build/bench/pasbench [PROGRAM_FOLDER]
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Runs both interpreters on the same program through the shell and compares what they printed
// before showing any times, so a row with a ratio also means equal output. main builds the
// commands, run takes the best time, and one failed row makes the exit code 1.
const char* const kPrograms[][2] = {
    {"loop", "integer loop summing to 10,000,000"},
    {"fib", "recursive Fibonacci of 27"},
    {"strsort", "100,000-item string list, sorted"},
    {"calls", "1,000,000 calls of a small function"},
};

struct Timed {
  double seconds = -1;
  std::string out;
  bool ok = false;
};

Timed run(const std::string& command) {
  Timed best;
  for (int i = 0; i < 3; ++i) {
    // The clock runs from popen to pclose, so starting the shell and the interpreter and parsing
    // the script count in both columns.
    auto t0 = std::chrono::steady_clock::now();
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return best;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = ::pclose(p);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // One failed pass ends the measurement; its output, stderr included, goes back for main to
    // print.
    if (!ok) return Timed{s, out, false};
    // The starting value of -1 means no time yet, so the first good pass is taken whatever it
    // took.
    if (best.seconds < 0 || s < best.seconds) best = Timed{s, out, true};
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : PASBENCH_PROGRAMS;
  std::string pasrun = PASBENCH_PASRUN;
  std::printf("%-40s %10s %10s %8s\n", "program", "pasrun s", "lua5.4 s", "ratio");
  int failures = 0;
  for (const auto& prog : kPrograms) {
    std::string base = folder + "/" + prog[0];
    Timed pas = run("'" + pasrun + "' '" + base + ".pas'");
    Timed lua = run("lua5.4 '" + base + ".lua'");
    if (!pas.ok || !lua.ok || pas.out != lua.out) {
      std::printf("%-40s failed: pasrun said \"%s\", lua said \"%s\"\n", prog[1], pas.out.c_str(), lua.out.c_str());
      ++failures;
      continue;
    }
    std::printf("%-40s %10.3f %10.3f %8.2f\n", prog[1], pas.seconds, lua.seconds, pas.seconds / lua.seconds);
  }
  return failures ? 1 : 0;
}
