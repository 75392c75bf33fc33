// A data write whose refusal the window reports in its own words: the server's message comes
// back instead of the client's error box. A broken connection or a refused session of the
// remote mode still goes through the client's reconnect handling and is repeated.
#pragma once

#include <string>

#include "com/Variant.h"

namespace fis::reports {

// `method` of the data-access object with the session token and `args`. Answers true when the
// server took it; else `refusal` holds the server's message.
bool WriteOrRefusal(const std::string& method, const com::VariantList& args, std::string& refusal);

}  // namespace fis::reports
