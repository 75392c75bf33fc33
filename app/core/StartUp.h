// The program's start: settings, login, main window, message loop, end of session.
#pragma once

#include <functional>

#include <optional>
#include <string>
#include <vector>

namespace fis::app {

struct StartOptions {
  std::string configFolder;      // --config DIR: settings, title file and catalogue folder
  std::string screenshot;        // --screenshot OUT.png: main window after the login, then quit
  std::string screenshotLogin;   // --screenshot-login OUT.png: the login form, then quit
  std::optional<std::string> loginUser, loginPass;  // --login USER:PASSWORD
  std::optional<int> openId;     // --open FUNCTION_ID: opened after the login by the launcher's path
  std::string openArg;           // --open-arg TEXT: items the opened window applies
  bool help = false;
};

// Parses the switches; raises std::invalid_argument with a message for a bad command line.
StartOptions parseStartOptions(const std::vector<std::string>& args);
std::string startUsage();

// The instance counter of metadata forms: random(ceil(today's day number)) x 10000.
extern long long FormSerial;
void InitFormSerial();

int runProgram(int argc, char** argv);

// Run once the event loop has ended and before the session closes (the program's areas finish
// their background work there). Set before runProgram.
void setBeforeSessionEnd(std::function<void()> hook);

}  // namespace fis::app
