// fiscadmin: the account-set manager.
#include "FiscAdmin.h"

int main(int argc, char** argv) { return fis::manager::runFiscAdmin(argc, argv); }
