/*
 * Defines the process-wide login record and its case-insensitive administrator test.
 */
#include "UserInfo.h"

#include "text/Strings.h"

namespace fis::app {

TUserInfo UserInfo;

bool TUserInfo::isAdmin() const { return text::upperAscii(UserCode) == "ADMIN"; }

}  // namespace fis::app
