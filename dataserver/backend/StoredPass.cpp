// The stored-password form of the account-set schema.
#include <cmath>

#include "PlatformBackend.h"
#include "StoredUserPass.h"

namespace fis::dsp {

using schema::StoredUserPass;

// Hands the stored-password calls on to StoredUserPass, which owns the format. Only the day is
// changed on the way: floor cuts off the time, so 38749.75 becomes 38749.
std::string PlatformBackend::storedUserPass(const std::string& clear, double day) {
  return StoredUserPass::make(clear, static_cast<int32_t>(std::floor(day)));
}
bool PlatformBackend::isStoredForm(const std::string& stored) { return StoredUserPass::isStoredForm(stored); }
bool PlatformBackend::storedMatches(const std::string& stored, const std::string& typed) {
  return StoredUserPass::matches(stored, typed);
}
double PlatformBackend::storedPassDay(const std::string& stored) { return StoredUserPass::dayOf(stored); }

}  // namespace fis::dsp
