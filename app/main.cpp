// fiscana: the finance and tax analysis program.
#include "StartUp.h"

namespace fis {
// Each area of the program registers its windows with the launcher (ProgramWindows.cpp).
void registerProgramWindows();
}  // namespace fis

int main(int argc, char** argv) {
  fis::registerProgramWindows();
  return fis::app::runProgram(argc, argv);
}
