// The data server's backend over the platform layers.
#include <stdexcept>

#include "DspBackend.h"

namespace fis::dsp {

namespace {
class PlatformBackend : public DspBackend {
 public:
  [[noreturn]] static void missing(const char* what) {
    throw std::runtime_error(std::string("not built yet: ") + what);
  }
  SqlLinkPtr newLink() override { missing("database connections"); }
  std::vector<AccountSetRec> activeAccountSets(const std::string&) override { missing("catalogue"); }
  std::unique_ptr<BackInfoStore> openBackInfo(const std::string&) override { missing("catalogue"); }
  com::Variant dataPacket(const RowSet&) override { missing("data packets"); }
  void applyDelta(SqlLink&, const com::Variant&, const DeltaTarget&) override { missing("delta resolver"); }
  std::string storedUserPass(const std::string&, double) override { missing("stored password"); }
  std::optional<std::string> storedPassword(const std::string&) override { missing("stored password"); }
  double storedPassDay(const std::string&) override { missing("stored password"); }
};
}  // namespace

std::unique_ptr<DspBackend> makePlatformBackend() { return std::make_unique<PlatformBackend>(); }

}  // namespace fis::dsp
