// The header-id counter against a source that refuses changes: quiet retries, then the report.
#include <gtest/gtest.h>

#include "ClientDataSet.h"
#include "DeltaPacket.h"
#include "InterIdCounter.h"

namespace fis::reports {
namespace {

// A counter row and a largest header id; the first `refusals` tries are refused.
class FakeSource : public InterIdSource {
 public:
  FakeSource(int counter, int largest, int refusals) : counter_(counter), largest_(largest), refusals_(refusals) {}
  // Answers by the query text. A counter of 0 or less stands for a missing counter row and gives
  // no record, while the query for the largest id gives one record in any case, holding null when
  // there are no headers, as an SQL max does.
  com::Variant read(const std::string& sql) override {
    reads.push_back(sql);
    dataset::ClientDataSet ds;
    if (sql == kMaxInteridSql) {
      ds.fieldDefs().push_back({"FMAXINTERID", dataset::FieldType::Integer});
      ds.createDataSet();
      if (counter_ > 0) ds.appendRecord({com::Variant(counter_)});
    } else {
      ds.fieldDefs().push_back({"FMAXID", dataset::FieldType::Integer});
      ds.createDataSet();
      ds.appendRecord({largest_ > 0 ? com::Variant(largest_) : com::Variant::null()});
    }
    // Folds the appended rows into the data, so the reader gets them as existing rows and not as
    // pending inserts.
    ds.mergeChangeLog();
    return ds.data();
  }
  bool tryApply(const std::string&, const com::Variant& delta) override {
    ++tries;
    // Both ways of applying draw on the same number of refusals: with 4, four tries use them up
    // and the following apply succeeds.
    if (refusals_-- > 0) return false;
    take(delta);
    return true;
  }
  void apply(const std::string&, const com::Variant& delta) override {
    ++applies;
    if (refusals_-- > 0) throw std::runtime_error("Record not found or changed by another user");
    take(delta);
  }
  std::vector<std::string> reads;
  int tries = 0, applies = 0, written = 0;

 private:
  // Returns nothing because ASSERT_EQ leaves the function with a plain return, which only a void
  // function allows.
  void take(const com::Variant& delta) {
    const dataset::DeltaPacket d = dataset::DeltaPacket::fromVariant(delta);
    ASSERT_EQ(d.records.size(), 1u);
    written = d.records[0].currentValue(0).toInt32();
  }
  int counter_, largest_, refusals_;
};

TEST(InterIdCounter, RefusedTriesAreRepeatedQuietlyThenReported) {
  struct Case {
    int counter, largest, refusals;
    int id, tries, applies;
    bool fails;
  };
  // The id is the larger of the counter and the largest header id plus one: 5 and 9 give 10, 12
  // and 9 give 12, no counter and 3 give 4. Three refusals are passed by the fourth try; a fourth
  // refusal leads to one apply, and if that is refused too its exception reaches the caller.
  for (const Case& c : {Case{1, 0, 0, 1, 1, 0, false}, Case{5, 9, 0, 10, 1, 0, false}, Case{12, 9, 0, 12, 1, 0, false},
                        Case{0, 3, 0, 4, 1, 0, false}, Case{7, 0, 3, 7, 4, 0, false}, Case{7, 0, 4, 7, 4, 1, false},
                        Case{7, 0, 9, 0, 4, 1, true}}) {
    SCOPED_TRACE(::testing::Message() << c.counter << "/" << c.largest << "/" << c.refusals);
    FakeSource s(c.counter, c.largest, c.refusals);
    if (c.fails) {
      EXPECT_THROW(TakeInterId(s), std::runtime_error);
    } else {
      EXPECT_EQ(TakeInterId(s), c.id);
      // The counter is left at the number after the id handed out, also when it had to jump over
      // the headers.
      EXPECT_EQ(s.written, c.id + 1);
    }
    EXPECT_EQ(s.tries, c.tries);
    EXPECT_EQ(s.applies, c.applies);
    EXPECT_EQ(s.reads.size(), size_t(1 + c.tries + c.applies));  // the headers once, the counter every try
  }
}

}  // namespace
}  // namespace fis::reports
