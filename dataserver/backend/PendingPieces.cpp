// Stand-ins for the pieces of the platform this build does not have yet: each fails with
// a clear message.
#include <stdexcept>

#include "PlatformBackend.h"

namespace fis::dsp {

#if !defined(HALLEX_HAVE_CATALOGUE) || !defined(HALLEX_HAVE_SCHEMA)
namespace {
[[noreturn]] void missing(const char* what) { throw std::runtime_error(std::string("not in this build: ") + what); }
}  // namespace
#endif

#ifndef HALLEX_HAVE_CATALOGUE
std::vector<AccountSetRec> PlatformBackend::activeAccountSets(const std::string&) { missing("the catalogue"); }
std::unique_ptr<BackInfoStore> PlatformBackend::openBackInfo(const std::string&) { missing("the catalogue"); }
#endif
#ifndef HALLEX_HAVE_SCHEMA
std::string PlatformBackend::storedUserPass(const std::string&, double) { missing("the stored password form"); }
bool PlatformBackend::isStoredForm(const std::string&) { missing("the stored password form"); }
bool PlatformBackend::storedMatches(const std::string&, const std::string&) { missing("the stored password form"); }
double PlatformBackend::storedPassDay(const std::string&) { missing("the stored password form"); }
#endif

}  // namespace fis::dsp
