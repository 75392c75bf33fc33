// Inserts kept aside must read and merge exactly as inserts into the list itself would.
#include <gtest/gtest.h>

#include <random>

#include "storage/OrderInserts.h"

using namespace fis::engine;

namespace {

// A plain list takes the same inserts directly and serves as the model. After each insert eight
// random positions are compared through the kept inserts, and after the merge the whole lists.
TEST(OrderInserts, ReadAndMergeAsInsertsIntoTheList) {
  struct Case {
    size_t start, inserts;
    int where;  // 0 anywhere, 1 at the front, 2 at the end
  } cases[] = {{0, 1, 0}, {0, 40, 0}, {5, 3, 1}, {5, 100, 2}, {1000, 500, 0}, {1000, 200, 1}, {4000, 3000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.inserts << " where " << c.where);
    // The fixed seed, set anew for each case, makes a failing position come back on the next run.
    std::mt19937 rng(3);
    TOrderList list, model;
    for (size_t i = 0; i < c.start; ++i) list.push_back({int32_t(i), int32_t(i)});
    model = list;
    TOrderInserts kept;
    for (size_t n = 0; n < c.inserts; ++n) {
      size_t size = model.size();
      // The modulus is size + 1 because inserting at size, behind the last entry, is allowed; an
      // empty list gives 0.
      size_t at = c.where == 1 ? 0 : c.where == 2 ? size : rng() % (size + 1);
      // Numbers from 100000 up cannot be mistaken for the starting entries, which end at 3999.
      TRecordPair p{int32_t(100000 + n), int32_t(n)};
      model.insert(model.begin() + ptrdiff_t(at), p);
      kept.insert(list, at, p);
      ASSERT_EQ(list.size() + kept.size(), model.size());
      for (int probe = 0; probe < 8; ++probe) {
        size_t i = rng() % model.size();
        ASSERT_EQ(kept.at(list, i), model[i]) << i;
      }
    }
    kept.mergeInto(list);
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(list, model);
  }
}

}  // namespace
