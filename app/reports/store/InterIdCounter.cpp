#include "InterIdCounter.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "ClientDataSet.h"
#include "DataClient.h"
#include "UserInfo.h"

namespace fis::reports {

const char* const kMaxInteridSql = "select * from zq_MaxInterid";
const char* const kLargestHeaderSql =
    "select max(Finterid) as FMAXID from (select Finterid from zq_FinanceData union all "
    "select Finterid from zq_LibStandard) x";

namespace {

constexpr const char* kCounterField = "fmaxinterid";

int64_t largestHeaderId(InterIdSource& source) {
  dataset::ClientDataSet ds;
  ds.setData(source.read(kLargestHeaderSql));
  if (!ds.active() || ds.isEmpty()) return 0;
  ds.first();
  const com::Variant v = ds.field(0).value();
  return v.isEmptyOrNull() ? 0 : v.toInt64();
}

}  // namespace

// A refused try is repeated at once and reads only the counter again: the saver that was
// refused learns it when the other one's change is committed, and its next change then
// arrives before the other's next id, which starts with both reads. So two savers that keep
// colliding take turns instead of one of them being refused again and again.
int TakeInterId(InterIdSource& source) {
  const int64_t floor = largestHeaderId(source) + 1;
  for (int attempt = 1;; ++attempt) {
    dataset::ClientDataSet counter;
    counter.setData(source.read(kMaxInteridSql));
    if (!counter.active()) throw std::runtime_error("zq_MaxInterid cannot be read");
    int64_t id = floor;
    if (counter.isEmpty()) {
      counter.append();  // a counter row lost: it starts again above the headers
    } else {
      counter.first();
      const com::Variant v = counter.fieldByName(kCounterField).value();
      id = std::max<int64_t>(v.isEmptyOrNull() ? 1 : v.toInt64(), floor);
      counter.edit();
    }
    if (id >= std::numeric_limits<int32_t>::max()) throw std::runtime_error("zq_MaxInterid: no header id left");
    counter.fieldByName(kCounterField).setValue(com::Variant(static_cast<int32_t>(id + 1)));
    counter.post();
    const com::Variant delta = counter.delta();
    if (attempt >= kInterIdTries) {
      source.apply(kMaxInteridSql, delta);
      return static_cast<int>(id);
    }
    if (source.tryApply(kMaxInteridSql, delta)) return static_cast<int>(id);
  }
}

com::Variant SessionIdSource::read(const std::string& sql) { return app::GetDataBySQL(sql, -1); }

bool SessionIdSource::tryApply(const std::string& sql, const com::Variant& delta) {
  const com::DispatchPtr obj = app::session().DataObj;
  if (!obj) return false;
  com::VariantList args{com::Variant(app::UserInfo.DBToken), com::Variant(sql), delta};
  try {
    obj->invoke("UpdateData", args);
    return true;
  } catch (const std::exception&) {
    return false;  // the last try reports what is still wrong
  }
}

void SessionIdSource::apply(const std::string& sql, const com::Variant& delta) { app::UpdateDataDelta(sql, delta); }

com::Variant DataObjIdSource::read(const std::string& sql) {
  com::VariantList args{com::Variant(token_), com::Variant(sql), com::Variant(int32_t{-1})};
  return obj_->invoke("GetDataBySQL", args);
}

bool DataObjIdSource::tryApply(const std::string& sql, const com::Variant& delta) {
  try {
    apply(sql, delta);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void DataObjIdSource::apply(const std::string& sql, const com::Variant& delta) {
  com::VariantList args{com::Variant(token_), com::Variant(sql), delta};
  obj_->invoke("UpdateData", args);
}

}  // namespace fis::reports
