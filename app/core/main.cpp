// fiscana: the finance and tax analysis program.
#include "StartUp.h"

int main(int argc, char** argv) { return fis::app::runProgram(argc, argv); }
