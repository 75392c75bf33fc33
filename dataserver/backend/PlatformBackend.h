// The data server's backend over the platform layers: connections of platform/dbx, data
// packets of platform/dataset, the catalogue of the table engine.
#pragma once

#include "DspBackend.h"

namespace fis::dsp {

class PlatformBackend : public DspBackend {
 public:
  SqlLinkPtr newLink() override;
  std::vector<AccountSetRec> activeAccountSets(const std::string& cataloguePath) override;
  std::unique_ptr<BackInfoStore> openBackInfo(const std::string& cataloguePath) override;
  com::Variant dataPacket(const RowSet& rows) override;
  void applyDelta(SqlLink& link, const com::Variant& delta, const DeltaTarget& target) override;
  std::string storedUserPass(const std::string& clear, double day) override;
  bool isStoredForm(const std::string& stored) override;
  bool storedMatches(const std::string& stored, const std::string& typed) override;
  double storedPassDay(const std::string& stored) override;
};

}  // namespace fis::dsp
