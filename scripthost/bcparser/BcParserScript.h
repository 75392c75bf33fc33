// The script library "bcParser": TbcParser, TNode, EbcParserError and MAX_NAME_LEN as
// scripts see them.
#pragma once

#include "Host.h"

namespace fis::script {

pascal::LibraryP makeBcParserLibrary();

}  // namespace fis::script
