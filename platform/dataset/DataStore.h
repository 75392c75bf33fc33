// The records and change log that a client dataset and its clones share (internal).
#pragma once

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ClientDataSet.h"

namespace fis::dataset {

struct ClientDataSet::Record {
  Bookmark id = 0;
  Row values;                // current values, one per field, Null for Null
  Row original;              // values before the first change since load or merge
  UpdateStatus status = UpdateStatus::Unmodified;  // Unmodified, Modified or Inserted
  bool deleted = false;      // deleted while logging: out of every view, still in the log
  std::vector<bool> assigned;  // inserted records: the fields that were assigned
  uint64_t firstChange = 0;  // order of the record's first logged change, 0 = none
};

struct ClientDataSet::Store {
  struct Snapshot {
    Row values, original;
    UpdateStatus status;
    bool deleted;
    std::vector<bool> assigned;
    uint64_t firstChange;
  };
  struct UndoEntry {
    Bookmark id;
    bool created;  // the change made the record: undoing removes it
    Snapshot before;
  };

  FieldDefs fields;
  std::vector<std::unique_ptr<Record>> records;  // physical order, deleted records included
  std::unordered_map<Bookmark, Record*> byId;
  std::vector<UndoEntry> undo;
  Bookmark nextId = 1;
  uint64_t changeSeq = 0;
  uint64_t version = 1;
  bool logChanges = true;

  Record* find(Bookmark id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
  Record* add(Row values, size_t at) {
    auto r = std::make_unique<Record>();
    r->id = nextId++;
    r->values = std::move(values);
    Record* p = r.get();
    byId[p->id] = p;
    records.insert(records.begin() + static_cast<std::ptrdiff_t>(std::min(at, records.size())), std::move(r));
    return p;
  }
  size_t indexOf(const Record* r) const {
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i].get() == r) return i;
    return records.size();
  }
  void erase(Record* r) {
    size_t i = indexOf(r);
    byId.erase(r->id);
    if (i < records.size()) records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
  }
  template <class Pred>
  void eraseIf(Pred pred) {
    auto end = std::remove_if(records.begin(), records.end(), [&](const std::unique_ptr<Record>& r) {
      if (!pred(*r)) return false;
      byId.erase(r->id);
      return true;
    });
    records.erase(end, records.end());
  }
  static Snapshot snapshot(const Record& r) {
    return {r.values, r.original, r.status, r.deleted, r.assigned, r.firstChange};
  }
  static void restore(Record& r, const Snapshot& s) {
    r.values = s.values;
    r.original = s.original;
    r.status = s.status;
    r.deleted = s.deleted;
    r.assigned = s.assigned;
    r.firstChange = s.firstChange;
  }
  // Logs the coming change of `r` and marks its first change.
  void beginChange(Record& r) {
    undo.push_back({r.id, false, snapshot(r)});
    if (r.firstChange == 0) r.firstChange = ++changeSeq;
    if (r.status == UpdateStatus::Unmodified && r.original.empty()) r.original = r.values;
  }
  // The change a delta carries for `r`, or Unmodified when it carries none.
  static UpdateStatus netStatus(const Record& r) {
    if (r.deleted) return r.status == UpdateStatus::Inserted ? UpdateStatus::Unmodified : UpdateStatus::Deleted;
    if (r.status == UpdateStatus::Modified) return r.values == r.original ? UpdateStatus::Unmodified : UpdateStatus::Modified;
    return r.status;
  }
};

}  // namespace fis::dataset
