#include "PlatformBackend.h"

#include <stdexcept>

#include "DataPacket.h"
#include "DbxLink.h"
#include "DeltaPacket.h"
#include "Resolver.h"
#include "Strings.h"

namespace fis::dsp {

SqlLinkPtr PlatformBackend::newLink() { return std::make_unique<DbxLink>(); }

com::Variant PlatformBackend::dataPacket(const RowSet& rows) {
  dataset::DataPacket p;
  p.fields = rows.columns;
  p.rows = rows.rows;
  return p.toVariant();
}

namespace {
const char* const kRecordChanged = "Record not found or changed by another user";
const char* const kTooManyRecords = "Update affected more than one record.";
}  // namespace

// Every statement must change exactly one row; the first that does not ends the apply with
// its error, and the caller's transaction takes nothing of the delta.
void PlatformBackend::applyDelta(SqlLink& link, const com::Variant& v, const DeltaTarget& target) {
  dataset::DeltaPacket delta = dataset::DeltaPacket::fromVariant(v);
  dataset::UpdateMode mode =
      dataset::Resolver::prepareDelta(delta, text::join(target.keyFields, ";"), text::join(target.noUpdateFields, ";"));
  for (const auto& st : dataset::Resolver::generate(delta, target.table, mode)) {
    com::VariantList params;
    params.reserve(st.params.size());
    for (const auto& p : st.params) params.push_back(p.value);
    int64_t n = link.execute(st.text, params);
    if (n == 0) throw std::runtime_error(kRecordChanged);
    if (n > 1) throw std::runtime_error(kTooManyRecords);
  }
}


std::unique_ptr<DspBackend> makePlatformBackend() { return std::make_unique<PlatformBackend>(); }

}  // namespace fis::dsp
