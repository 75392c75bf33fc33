// fiscana-appserver as a child process on a loopback port.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace fis::remote::testing {

class AppServerProcess {
 public:
  // Starts the server on 127.0.0.1:port (0: a free one) and waits for its "listening" line.
  AppServerProcess(const std::string& configDir, int port = 0) {
    const char* bin = std::getenv("FISCANA_BIN");
    std::string exe = std::string(bin ? bin : ".") + "/fiscana-appserver";
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::string listen = "127.0.0.1:" + std::to_string(port);
      execl(exe.c_str(), exe.c_str(), "--listen", listen.c_str(), "--config", configDir.c_str(), (char*)nullptr);
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {0};
    if (!f || !fgets(line, sizeof line, f)) throw std::runtime_error("fiscana-appserver did not start");
    std::string s = line;
    auto colon = s.rfind(':');
    if (s.rfind("listening on ", 0) != 0 || colon == std::string::npos) throw std::runtime_error("unexpected: " + s);
    port_ = std::stoi(s.substr(colon + 1));
    fclose(f);
  }
  ~AppServerProcess() { kill(SIGTERM); }
  int port() const { return port_; }
  // Sends `sig` and waits for the server; one that has not ended after 20 s is killed, so that a
  // server stalled in its shutdown cannot hold the test (and the database engine's locks) for good.
  void kill(int sig = SIGKILL) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    int status = 0;
    for (int i = 0; i < 400 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(50000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace fis::remote::testing
