/*
 * Fills in engine message patterns; a pattern without a placeholder comes back unchanged.
 */
#include "EngineError.h"

namespace fis::engine {

std::string formatMessage(const char* pattern, const std::string& arg) {
  std::string s(pattern);
  size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, arg);
  return s;
}

}  // namespace fis::engine
