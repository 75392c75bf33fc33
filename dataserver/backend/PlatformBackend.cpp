#include "PlatformBackend.h"

#include <stdexcept>

#include "DataPacket.h"
#include "DbxLink.h"

namespace fis::dsp {

namespace {
[[noreturn]] void missing(const char* what) { throw std::runtime_error(std::string("not built yet: ") + what); }
}  // namespace

SqlLinkPtr PlatformBackend::newLink() { return std::make_unique<DbxLink>(); }

com::Variant PlatformBackend::dataPacket(const RowSet& rows) {
  dataset::DataPacket p;
  p.fields = rows.columns;
  p.rows = rows.rows;
  return p.toVariant();
}

std::vector<AccountSetRec> PlatformBackend::activeAccountSets(const std::string&) { missing("catalogue"); }
std::unique_ptr<BackInfoStore> PlatformBackend::openBackInfo(const std::string&) { missing("catalogue"); }
void PlatformBackend::applyDelta(SqlLink&, const com::Variant&, const DeltaTarget&) { missing("delta resolver"); }
std::string PlatformBackend::storedUserPass(const std::string&, double) { missing("stored password"); }
std::optional<std::string> PlatformBackend::storedPassword(const std::string&) { missing("stored password"); }
double PlatformBackend::storedPassDay(const std::string&) { missing("stored password"); }

std::unique_ptr<DspBackend> makePlatformBackend() { return std::make_unique<PlatformBackend>(); }

}  // namespace fis::dsp
