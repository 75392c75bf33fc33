// The script library "uDBCoreScript": the class TDBCore as scripts see it.
#pragma once

#include "Host.h"

namespace fis::script {

pascal::LibraryP makeDBCoreLibrary();

}  // namespace fis::script
