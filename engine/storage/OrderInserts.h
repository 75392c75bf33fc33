// An order list and the entries inserted into it lately, kept aside until the list is next
// needed whole: a run of appends then moves the list's tail once per many inserts instead of
// once per insert. Positions are those of the merged list throughout.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace fis::engine {

// An order-list entry.
struct TRecordPair {
  int32_t position = 0;
  int32_t recno = 0;
  bool operator==(const TRecordPair&) const = default;
};
using TOrderList = std::vector<TRecordPair>;

class TOrderInserts {
 public:
  bool empty() const { return kept_.empty(); }
  size_t size() const { return kept_.size(); }
  void clear() { kept_.clear(); }

  // Entry i of the merged list.
  TRecordPair at(const TOrderList& list, size_t i) const {
    if (kept_.empty()) return list[i];
    auto it = lowerBound(i);
    if (it != kept_.end() && it->first == i) return it->second;
    return list[i - size_t(it - kept_.begin())];
  }

  // Inserts at `position` of the merged list; merges when many are kept (about the square
  // root of the list's length: the cost of keeping and of merging then balance).
  void insert(TOrderList& list, size_t position, TRecordPair p) {
    auto it = lowerBound(position);
    for (auto j = it; j != kept_.end(); ++j) ++j->first;
    kept_.insert(it, {position, p});
    if (kept_.size() >= std::max<size_t>(32, size_t(std::sqrt(double(list.size()))))) mergeInto(list);
  }

  void mergeInto(TOrderList& list) {
    if (kept_.empty()) return;
    const size_t total = list.size() + kept_.size();
    size_t from = list.size();
    list.resize(total);
    // From the back: entries of the old list move up by the kept ones below them.
    size_t k = kept_.size();
    for (size_t i = total; i-- > 0;) {
      if (k > 0 && kept_[k - 1].first == i)
        list[i] = kept_[--k].second;
      else
        list[i] = list[--from];
      if (k == 0) break;  // the rest is in place
    }
    kept_.clear();
  }

 private:
  std::vector<std::pair<size_t, TRecordPair>>::const_iterator lowerBound(size_t i) const {
    return std::lower_bound(kept_.begin(), kept_.end(), i, [](const auto& e, size_t v) { return e.first < v; });
  }
  std::vector<std::pair<size_t, TRecordPair>>::iterator lowerBound(size_t i) {
    return std::lower_bound(kept_.begin(), kept_.end(), i, [](const auto& e, size_t v) { return e.first < v; });
  }

  std::vector<std::pair<size_t, TRecordPair>> kept_;  // merged position, entry; by position
};

}  // namespace fis::engine
