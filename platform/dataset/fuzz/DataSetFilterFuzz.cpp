// A filter text from outside on a client dataset with a field of each kind: parsed, applied
// with each option, the filtered view read through.
#include <exception>

#include "DataSetWalk.h"
#include "FuzzTarget.h"

using namespace fis::dataset;
using fis::com::Variant;

namespace {

// Runs arbitrary filter text against one dataset of three rows. load mixes ordinary values with
// Null, negative, zero and empty ones, so comparisons meet each sort, then moves the packet into
// the dataset. The target keeps that dataset between calls, so a run switches filtering off and
// clears the text at its end.
void load(ClientDataSet& ds) {
  DataPacket p;
  p.fields = {{.name = "FID", .type = FieldType::Integer},
              {.name = "FName", .type = FieldType::String, .size = 20},
              {.name = "FAmount", .type = FieldType::Float},
              {.name = "FMoney", .type = FieldType::Currency},
              {.name = "FDay", .type = FieldType::DateTime},
              {.name = "FFlag", .type = FieldType::Boolean},
              {.name = "FBig", .type = FieldType::LargeInt},
              {.name = "FNote", .type = FieldType::Memo}};
  p.rows.push_back({Variant(1), Variant("cash"), Variant(10.5), Variant(fis::com::Currency{12345}),
                    Variant::fromDate(45000.25), Variant(true), Variant(int64_t{1} << 40), Variant("库存现金")});
  p.rows.push_back({Variant(2), Variant("BANK"), Variant::null(), Variant::null(), Variant::null(), Variant(false),
                    Variant(int64_t{-7}), Variant::null()});
  p.rows.push_back({Variant(3), Variant("it's"), Variant(-0.0), Variant(fis::com::Currency{-1}),
                    Variant::fromDate(-1.5), Variant::null(), Variant(int64_t{0}), Variant("")});
  ds.loadFromPacket(std::move(p));
}

}  // namespace

FISCANA_FUZZ_TARGET(dataset_filter) {
  // The static is initialised on the first call only; later inputs reuse the loaded rows.
  static ClientDataSet* ds = [] {
    auto* d = new ClientDataSet;
    load(*d);
    return d;
  }();
  const FilterOptions options[] = {{}, {.caseInsensitive = true}, {.noPartialCompare = true}};
  try {
    ds->setFiltered(false);
    ds->setFilter(fis::fuzz::textOf(data, size));
    // One text is read under three option sets. A throw under one leaves the remaining sets
    // untried for this input.
    for (const FilterOptions& o : options) {
      ds->setFilterOptions(o);
      ds->setFiltered(true);
      fuzz::readEveryRecord(*ds);
    }
  } catch (const std::exception&) {
  }
  // This also runs after a throw above, so the next input does not start with this one's filter
  // still on.
  try {
    ds->setFiltered(false);
    ds->setFilter("");
  } catch (const std::exception&) {
  }
  return 0;
}
