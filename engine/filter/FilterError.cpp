/*
 * Throws FilterError after putting the argument into the message's first %s, if any.
 */
#include "FilterError.h"

namespace fis::engine {

void raiseFilterError(std::string_view format, std::string_view arg) {
  std::string text(format);
  if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, arg);
  throw FilterError(text);
}

}  // namespace fis::engine
