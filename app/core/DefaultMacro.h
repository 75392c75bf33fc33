// Initial-value macros of form fields ("$D", "$UE", "$#text", ...).
#pragma once

#include <functional>
#include <string_view>

#include "com/Variant.h"

namespace fis::app {

// The database server's clock as an OLE date; the default asks GetSrvTime(0).
using ServerClock = std::function<double()>;

com::Variant ExpandDefaultMacro(std::string_view macro, int formId, std::string_view argument,
                                const ServerClock& clock = {});

}  // namespace fis::app
