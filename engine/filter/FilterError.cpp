#include "FilterError.h"

namespace fis::engine {

std::string formatMessage(std::string_view format, std::string_view arg) {
  std::string out(format);
  if (size_t at = out.find("%s"); at != std::string::npos) out.replace(at, 2, arg);
  return out;
}

void raiseFilterError(std::string_view format, std::string_view arg) {
  throw FilterError(formatMessage(format, arg));
}

}  // namespace fis::engine
