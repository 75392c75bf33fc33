/*
 * Keeps a table in memory and gives each dataset a cursor over it. The rows and the change log
 * live in a Store that clones share, while the view, position, edit buffer, filter and index
 * belong to one dataset. Data arrives as a packet and goes live in attach; edits collect in the
 * buffer until post writes them to the store. Each such write raises the store's version, and
 * syncView rebuilds a view whose version is behind, so it has to run before the view or position
 * is used. The packet and delta functions read the change log back out.
 */
#include "ClientDataSet.h"

#include <algorithm>

#include "DataStore.h"
#include "DatabaseError.h"
#include "FieldValue.h"
#include "Strings.h"

namespace fis::dataset {

using com::Variant;

namespace {
// One lasting object, so that currentValue can return a reference to Null when there is no record.
const Variant& nullValue() {
  static const Variant n = Variant::null();
  return n;
}
}  // namespace

ClientDataSet::ClientDataSet() = default;
ClientDataSet::~ClientDataSet() = default;

// ---------------------------------------------------------------- data in and out

void ClientDataSet::setData(const Variant& packet) {
  // An empty packet unloads the data. The dataset is closed first, while its store is still there
  // for the event handlers; a later open then raises because no store is left.
  if (packet.isEmptyOrNull()) {
    close();
    store_.reset();
    return;
  }
  loadFromPacket(DataPacket::fromVariant(packet));
}

// Builds a complete new store on the side and attaches it only at the end, so a bad packet raises
// and leaves the current data as it was.
void ClientDataSet::loadFromPacket(DataPacket p) {
  if (p.fields.empty()) throw PacketError("The data packet has no fields");
  auto store = std::make_shared<Store>();
  store->fields = p.fields;
  const size_t nf = p.fields.size();
  auto normalizedRow = [&](Row row) {
    if (row.size() != nf) throw PacketError("A row of the data packet has the wrong number of values");
    for (size_t i = 0; i < nf; ++i)
      if (!isNormalized(p.fields[i], row[i])) row[i] = normalizeValue(p.fields[i], row[i]);
    return row;
  };
  // Finds a record by its row number in the packet, which the change entries use. Deleted records
  // are added to the store behind these rows and would make positions in the store misleading
  // later.
  std::vector<Record*> rowRecords;
  rowRecords.reserve(p.rows.size());
  store->records.reserve(p.rows.size());
  store->byId.reserve(p.rows.size());
  const size_t rowCount = p.rows.size();
  for (auto& row : p.rows) rowRecords.push_back(store->add(normalizedRow(std::move(row)), store->records.size()));

  // The change log: deleted records go back to where they stood, in change order.
  std::vector<std::pair<uint32_t, Record*>> deleted;
  // Marks rows that already have a change. A second change to the same row is refused, since a
  // record has just one status and one set of original values.
  std::vector<bool> seen(rowCount, false);
  for (const auto& c : p.changes) {
    if (c.status == UpdateStatus::Deleted) {
      // The row of a delete is the number of live rows before it, so it may equal the row count:
      // with 3 rows, 3 means behind the last one.
      if (c.row > rowCount) throw PacketError("A pending delete refers to a row outside the packet");
      Record* r = store->add(normalizedRow(c.original), store->records.size());
      // The state that an undo goes back to: the old values, not deleted and without any pending
      // change.
      Store::Snapshot before{r->values, {}, UpdateStatus::Unmodified, false, {}, 0};
      r->original = r->values;
      r->deleted = true;
      // Numbers the changes in packet order, the order in which toPacket and deltaPacket list them
      // again.
      r->firstChange = ++store->changeSeq;
      store->undo.push_back({r->id, false, before});
      deleted.emplace_back(c.row, r);
      continue;
    }
    if (c.row >= rowCount || seen[c.row]) throw PacketError("A pending change refers to a bad row");
    seen[c.row] = true;
    Record* r = rowRecords[c.row];
    if (c.status == UpdateStatus::Modified) {
      Row orig = normalizedRow(c.original);
      // The packet's row holds the current values and the change entry the original ones, so
      // undoing leads back to the original.
      store->undo.push_back({r->id, false, {orig, {}, UpdateStatus::Unmodified, false, {}, 0}});
      r->original = std::move(orig);
      r->status = UpdateStatus::Modified;
    } else if (c.status == UpdateStatus::Inserted) {
      // post and deltaPacket go through this mask field by field, so it needs one entry per field.
      if (c.assigned.size() != nf) throw PacketError("A pending insert has a bad field mask");
      // An entry marked as created needs no earlier state, because undoing it erases the record.
      store->undo.push_back({r->id, true, {}});
      r->status = UpdateStatus::Inserted;
      r->assigned = c.assigned;
    } else {
      throw PacketError("A pending change without a status");
    }
    r->firstChange = ++store->changeSeq;
  }
  if (!deleted.empty()) {
    std::vector<std::unique_ptr<Record>> order;
    order.reserve(store->records.size());
    // Leads from a record to the pointer that owns it, so that ownership can be moved in a new
    // order while the records stay at their addresses.
    std::unordered_map<Record*, std::unique_ptr<Record>*> owner;
    for (auto& up : store->records) owner[up.get()] = &up;
    size_t d = 0;
    std::stable_sort(deleted.begin(), deleted.end(), [](auto& a, auto& b) { return a.first < b.first; });
    // Weaves the deleted records in before the live row they stood at. With rows A, B, C and
    // deletes X at 1 and Y at 3 the result is A, X, B, C, Y. The loop runs one step past the last
    // row to pick up deletes at the end.
    for (size_t i = 0; i <= rowCount; ++i) {
      while (d < deleted.size() && deleted[d].first == i) order.push_back(std::move(*owner[deleted[d++].second]));
      if (i < rowCount) order.push_back(std::move(*owner[rowRecords[i]]));
    }
    store->records = std::move(order);
  }
  // An unfinished edit belongs to the old data and has to end before attach replaces the store.
  cancel();
  attach(std::move(store));
}

namespace {

// Gives text such as 'Name' (type, size 20), leaving out the size when it is zero.
std::string describeField(const FieldDef& f) {
  return "'" + f.name + "' (" + std::string(fieldTypeName(f.type)) + (f.size ? ", size " + std::to_string(f.size) : "") + ")";
}

}  // namespace

// Compares the structure position by position and the length of every row without changing
// anything, so a mismatch is reported before the first row is added.
void ClientDataSet::checkAppendable(const DataPacket& p) const {
  requireActive();
  const FieldDefs& own = store_->fields;
  if (p.fields.size() != own.size())
    throw DatabaseError("The data packet has " + std::to_string(p.fields.size()) + " fields, the dataset " +
                        std::to_string(own.size()));
  for (size_t i = 0; i < own.size(); ++i) {
    const FieldDef& a = own[i];
    const FieldDef& b = p.fields[i];
    if (!text::sameText(a.name, b.name) || a.type != b.type || a.size != b.size)
      throw DatabaseError("Field " + std::to_string(i + 1) + " of the data packet is " + describeField(b) +
                          ", the dataset's is " + describeField(a));
  }
  for (const Row& src : p.rows)
    if (src.size() != own.size()) throw DatabaseError("A row of the data packet has the wrong number of values");
}

void ClientDataSet::appendPacket(const DataPacket& p) {
  requireBrowsable();
  checkAppendable(p);
  const FieldDefs& own = store_->fields;
  // All rows are converted here before the store is touched, so a value that cannot be converted
  // in the last row still leaves the store without any of them.
  std::vector<Row> rows;
  rows.reserve(p.rows.size());
  for (const Row& src : p.rows) {
    Row row = src;
    for (size_t i = 0; i < own.size(); ++i)
      if (!isNormalized(own[i], row[i])) row[i] = normalizeValue(own[i], row[i]);
    rows.push_back(std::move(row));
  }
  if (rows.empty()) return;
  store_->records.reserve(store_->records.size() + rows.size());
  // The new rows get no status and no undo entry, so they count as original data and do not appear
  // in the delta. The packet's own change entries are not read.
  for (Row& row : rows) store_->add(std::move(row), store_->records.size());
  ++store_->version;
}

void ClientDataSet::appendData(const Variant& packet) {
  if (packet.isEmptyOrNull()) return;
  appendPacket(DataPacket::fromVariant(packet));
}

DataPacket ClientDataSet::toPacket() const {
  requireData();
  DataPacket p;
  p.fields = store_->fields;
  std::unordered_map<const Record*, uint32_t> rowOf;
  std::vector<std::pair<const Record*, uint32_t>> deletedAt;
  // Numbers the live rows, and notes for each deleted record how many live rows come before it.
  // For A, deleted X, B this gives X the position 1, where loadFromPacket puts it back.
  for (const auto& r : store_->records) {
    if (r->deleted) {
      deletedAt.emplace_back(r.get(), static_cast<uint32_t>(p.rows.size()));
      continue;
    }
    rowOf[r.get()] = static_cast<uint32_t>(p.rows.size());
    p.rows.push_back(r->values);
  }
  std::vector<const Record*> logged;
  for (const auto& r : store_->records)
    if (r->firstChange != 0) logged.push_back(r.get());
  // By first change, so a record edited several times keeps the place of its earliest edit and
  // appears once.
  std::sort(logged.begin(), logged.end(), [](auto* a, auto* b) { return a->firstChange < b->firstChange; });
  for (const Record* r : logged) {
    if (r->deleted) {
      // A record that was inserted and deleted again leaves no trace in the packet.
      if (r->status == UpdateStatus::Inserted) continue;
      uint32_t at = 0;
      for (auto& [rec, pos] : deletedAt)
        if (rec == r) at = pos;
      p.changes.push_back({UpdateStatus::Deleted, at, r->original, {}});
    } else if (r->status == UpdateStatus::Modified) {
      p.changes.push_back({UpdateStatus::Modified, rowOf[r], r->original, {}});
    } else if (r->status == UpdateStatus::Inserted) {
      p.changes.push_back({UpdateStatus::Inserted, rowOf[r], {}, r->assigned});
    }
  }
  return p;
}

// Needs only a store, so the data can still be read after close.
Variant ClientDataSet::data() const { return store_ ? toPacket().toVariant() : Variant::null(); }

Variant ClientDataSet::delta() const { return store_ ? deltaPacket().toVariant() : Variant::null(); }

DeltaPacket ClientDataSet::deltaPacket() const {
  requireData();
  DeltaPacket d;
  d.fields = store_->fields;
  std::vector<const Record*> changed;
  for (const auto& r : store_->records)
    if (Store::netStatus(*r) != UpdateStatus::Unmodified) changed.push_back(r.get());
  std::sort(changed.begin(), changed.end(), [](auto* a, auto* b) { return a->firstChange < b->firstChange; });
  const size_t nf = d.fields.size();
  for (const Record* r : changed) {
    DeltaRecord rec;
    rec.status = Store::netStatus(*r);
    if (rec.status == UpdateStatus::Deleted) {
      rec.oldValues = r->original;
    } else if (rec.status == UpdateStatus::Inserted) {
      // Fields that were never assigned stay Empty, which differs from Null: Null means that the
      // field was explicitly set to nothing.
      rec.newValues.resize(nf);
      for (size_t i = 0; i < nf; ++i)
        if (i < r->assigned.size() && r->assigned[i]) rec.newValues[i] = r->values[i];
    } else {
      rec.oldValues = r->original;
      // Only differing fields are filled. With original values 1 and "a" and current values 1 and
      // "b", the new values are Empty and "b"; a field changed back to its original is Empty too.
      rec.newValues.resize(nf);
      for (size_t i = 0; i < nf; ++i)
        if (r->values[i] != r->original[i]) rec.newValues[i] = r->values[i];
    }
    d.records.push_back(std::move(rec));
  }
  return d;
}

// ---------------------------------------------------------------- structure

void ClientDataSet::createDataSet() {
  if (fieldDefs_.empty()) throw DatabaseError("Missing field definitions");
  for (size_t i = 0; i < fieldDefs_.size(); ++i) {
    if (text::trim(fieldDefs_[i].name).empty()) throw DatabaseError("Field name missing");
    // The lookup ends at another index when an earlier field already has this name.
    if (findFieldIndex(fieldDefs_, fieldDefs_[i].name) != static_cast<int>(i))
      throw DatabaseError("Duplicate field name '" + fieldDefs_[i].name + "'");
    if (static_cast<unsigned>(fieldDefs_[i].type) >= static_cast<unsigned>(kFieldTypeCount))
      throw DatabaseError("Field '" + fieldDefs_[i].name + "' is of an unknown type");
  }
  // Comes after the checks, so faulty definitions do not disturb an open dataset or its pending
  // edit.
  cancel();
  auto store = std::make_shared<Store>();
  store->fields = fieldDefs_;
  attach(std::move(store));
}

void ClientDataSet::emptyDataSet() {
  requireActive();
  cancel();
  // Nothing of this is logged: the rows and their undo entries go together and cannot be brought
  // back by an undo.
  store_->records.clear();
  store_->byId.clear();
  store_->undo.clear();
  // The view still points to the freed records here. The new version makes first() rebuild it
  // before they are used.
  ++store_->version;
  first();
}

const FieldDefs& ClientDataSet::defs() const { return store_ ? store_->fields : fieldDefs_; }

Field& ClientDataSet::field(int index) {
  if (index < 0 || index >= fieldCount()) throw DatabaseError("Field index out of range");
  return fields_[static_cast<size_t>(index)];
}

Field* ClientDataSet::findField(std::string_view name) {
  int i = findFieldIndex(defs(), name);
  return i < 0 || i >= fieldCount() ? nullptr : &fields_[static_cast<size_t>(i)];
}

Field& ClientDataSet::fieldByName(std::string_view name) {
  Field* f = findField(name);
  if (!f) throw DatabaseError("Field '" + std::string(name) + "' not found");
  return *f;
}

// ---------------------------------------------------------------- state

void ClientDataSet::attach(std::shared_ptr<Store> store) {
  store_ = std::move(store);
  fieldDefs_ = store_->fields;
  buildFields();
  // Has to come before the index is taken up, since the index setters resolve field names only
  // while the dataset is active.
  state_ = DataSetState::Browse;
  viewDirty_ = true;
  // Forgets the old position, so that the rebuilt view does not look for a record id from another
  // store.
  currentId_ = 0;
  pos_ = -1;
  // The index and filter are taken up again for the new structure.
  sortKeys_.clear();
  try {
    if (!indexFieldNames_.empty()) setIndexFieldNames(indexFieldNames_);
    else if (!indexName_.empty()) setIndexName(indexName_);
  } catch (const DatabaseError&) {
    // An index whose fields do not exist in the new structure is dropped without an error, and the
    // rows appear in store order.
    indexName_.clear();
    indexFieldNames_.clear();
    sortKeys_.clear();
  }
  std::string filterError;
  if (filtered_) {
    try {
      filterExpr_ = FilterExpression::parse(filterText_, defs());
    } catch (const DatabaseError& e) {
      // A filter that no longer parses is switched off. Its error is held back until the dataset
      // is fully open and the handlers have run, so a caller that catches it has a usable,
      // unfiltered dataset.
      filtered_ = false;
      filterExpr_ = FilterExpression();
      filterError = e.what();
    }
  }
  syncView();
  // Moves without notice, because scrolled() below reports the position once, after afterOpen.
  if (!view_.empty()) moveTo(0, false);
  bof_ = true;
  eof_ = view_.empty();
  if (events_.afterOpen) events_.afterOpen(*this);
  scrolled();
  if (!filterError.empty()) throw DatabaseError(filterError);
}

void ClientDataSet::buildFields() {
  // Adds only the Field objects still lacking. Those from a wider earlier structure remain, which
  // is why field() checks against fieldCount() and not the size of this list.
  for (size_t i = fields_.size(); i < defs().size(); ++i) fields_.emplace_back(*this, static_cast<int>(i));
}

void ClientDataSet::open() {
  if (active()) return;
  if (!store_) throw DatabaseError("Missing data provider or data packet");
  // Takes up the store that close left in place, along with its change log.
  attach(store_);
}

void ClientDataSet::close() {
  if (!active()) return;
  // Must run while the edit state is still set, or cancel would do nothing and the buffer would
  // stay filled.
  cancel();
  state_ = DataSetState::Inactive;
  view_.clear();
  pos_ = -1;
  currentId_ = 0;
  bof_ = eof_ = true;
  if (events_.afterClose) events_.afterClose(*this);
}

bool ClientDataSet::logChanges() const { return store_ ? store_->logChanges : true; }

void ClientDataSet::setLogChanges(bool on) {
  requireActive();
  // The switch sits in the store, so it also applies to clones.
  store_->logChanges = on;
}

void ClientDataSet::requireActive() const {
  if (!active()) throw DatabaseError("Cannot perform this operation on a closed dataset");
}

void ClientDataSet::requireData() const {
  if (!store_) throw DatabaseError("Cannot perform this operation on a closed dataset");
}

void ClientDataSet::requireBrowsable() {
  requireActive();
  checkBrowseMode();
}

void ClientDataSet::checkBrowseMode() {
  // An edited buffer is posted and an untouched one dropped. Moving the cursor, and other calls
  // that go through requireBrowsable, can therefore fire the post events or raise a post error.
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) {
    if (bufferModified_) post();
    else cancel();
  }
}

uint64_t ClientDataSet::dataVersion() const { return store_ ? store_->version : 0; }

// ---------------------------------------------------------------- view and cursor

bool ClientDataSet::acceptRecord(const Record& r) const {
  if (r.deleted) return false;
  if (!filtered_) return true;
  if (!filterExpr_.matches(r.values, filterOptions_)) return false;
  if (events_.onFilterRecord) {
    // While the handler runs, currentValue reads from this record instead of the cursor's. It is
    // reset on an exception too, or field reads would stay stuck on the record.
    filterRecord_ = &r;
    bool ok = false;
    try {
      ok = events_.onFilterRecord(const_cast<ClientDataSet&>(*this));
    } catch (...) {
      filterRecord_ = nullptr;
      throw;
    }
    filterRecord_ = nullptr;
    return ok;
  }
  return true;
}

void ClientDataSet::syncView() const {
  if (!store_) return;
  // The version also changes when a clone writes to the shared store. The view holds plain
  // pointers to records that such a write may have freed, so it must not be read before this
  // check.
  if (viewDirty_ || viewVersion_ != store_->version) rebuildView();
}

void ClientDataSet::rebuildView() const {
  view_.clear();
  view_.reserve(store_->records.size());
  for (const auto& r : store_->records)
    if (acceptRecord(*r)) view_.push_back(r.get());
  if (!sortKeys_.empty()) {
    // The first key that differs decides, and records equal in all keys keep their store order.
    std::stable_sort(view_.begin(), view_.end(), [this](const Record* a, const Record* b) {
      for (const auto& k : sortKeys_) {
        int c = compareValues(a->values[k.field], b->values[k.field], k.caseInsensitive);
        if (c != 0) return k.descending ? c > 0 : c < 0;
      }
      return false;
    });
  }
  viewDirty_ = false;
  viewVersion_ = store_->version;
  // The cursor follows its record by id. If that record has left the view, the old position is
  // kept as far as possible: position 4 in a view with 3 rows left becomes 2.
  int found = viewPosOf(currentId_);
  if (found >= 0) {
    pos_ = found;
  } else if (view_.empty()) {
    pos_ = -1;
  } else {
    pos_ = std::clamp(pos_, 0, static_cast<int>(view_.size()) - 1);
  }
  currentId_ = pos_ >= 0 ? view_[static_cast<size_t>(pos_)]->id : 0;
}

int ClientDataSet::viewPosOf(Bookmark id) const {
  // Zero stands for no record.
  if (id == 0) return -1;
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i]->id == id) return static_cast<int>(i);
  return -1;
}

ClientDataSet::Record* ClientDataSet::current() const {
  if (!active()) return nullptr;
  syncView();
  return pos_ >= 0 ? view_[static_cast<size_t>(pos_)] : nullptr;
}

void ClientDataSet::moveTo(int pos, bool notify) {
  // The position must be valid in a view that is up to date. Both end flags are cleared here, so
  // callers that want one set do it afterwards.
  pos_ = pos;
  currentId_ = view_[static_cast<size_t>(pos)]->id;
  bof_ = eof_ = false;
  if (notify) scrolled();
}

void ClientDataSet::scrolled() {
  if (events_.afterScroll) events_.afterScroll(*this);
}

void ClientDataSet::first() {
  requireBrowsable();
  syncView();
  if (view_.empty()) {
    pos_ = -1;
    currentId_ = 0;
  } else {
    moveTo(0, false);
  }
  bof_ = true;
  eof_ = view_.empty();
  scrolled();
}

void ClientDataSet::last() {
  requireBrowsable();
  syncView();
  if (view_.empty()) {
    pos_ = -1;
    currentId_ = 0;
  } else {
    moveTo(static_cast<int>(view_.size()) - 1, false);
  }
  eof_ = true;
  bof_ = view_.empty();
  scrolled();
}

void ClientDataSet::next() {
  requireBrowsable();
  syncView();
  if (pos_ >= 0 && pos_ + 1 < static_cast<int>(view_.size())) moveTo(pos_ + 1);
  else eof_ = true;
}

void ClientDataSet::prior() {
  requireBrowsable();
  syncView();
  if (pos_ > 0) moveTo(pos_ - 1);
  else bof_ = true;
}

int ClientDataSet::moveBy(int distance) {
  requireBrowsable();
  syncView();
  if (view_.empty() || distance == 0) return 0;
  // Stops at the first or last row, and the return value is the distance really covered: from
  // position 3 of 5 rows, a distance of 4 returns 1.
  int target = std::clamp(pos_ + distance, 0, static_cast<int>(view_.size()) - 1);
  int moved = target - pos_;
  if (moved != 0) moveTo(target);
  if (pos_ + distance > target) eof_ = true;
  if (pos_ + distance < target) bof_ = true;
  return moved;
}

bool ClientDataSet::isEmpty() const { return recordCount() == 0; }

int ClientDataSet::recordCount() const {
  if (!active()) return 0;
  syncView();
  return static_cast<int>(view_.size());
}

int ClientDataSet::recNo() const {
  if (!active()) return 0;
  syncView();
  return pos_ + 1;
}

void ClientDataSet::setRecNo(int n) {
  requireBrowsable();
  syncView();
  if (view_.empty()) return;
  // Numbers outside the range go to the nearest end: 0 selects the first row, and 99 of 5 selects
  // the fifth.
  moveTo(std::clamp(n, 1, static_cast<int>(view_.size())) - 1);
}

Bookmark ClientDataSet::bookmark() const {
  // A bookmark is the record's id, so it survives sorting and filtering and also works in a clone
  // of the same store.
  Record* r = current();
  return r ? r->id : 0;
}

bool ClientDataSet::bookmarkValid(Bookmark b) const {
  if (!active()) return false;
  syncView();
  return viewPosOf(b) >= 0;
}

void ClientDataSet::gotoBookmark(Bookmark b) {
  requireBrowsable();
  syncView();
  int p = viewPosOf(b);
  if (p < 0) throw DatabaseError("Record not found");
  moveTo(p);
}

std::vector<int> ClientDataSet::keyFieldIndexes(std::string_view list) const {
  std::vector<int> out;
  for (const auto& name : splitFieldList(list)) {
    int i = findFieldIndex(defs(), name);
    if (i < 0) throw DatabaseError("Field '" + name + "' not found");
    out.push_back(i);
  }
  if (out.empty()) throw DatabaseError("No key fields given");
  return out;
}

bool ClientDataSet::recordMatches(const Record& r, const std::vector<int>& keys, const Variant& values,
                                  LocateOptions o) const {
  for (size_t k = 0; k < keys.size(); ++k) {
    // A single key may come as a bare value. Array values are counted from the array's own low
    // bound, which need not be 0.
    const Variant& want = keys.size() == 1 && !values.isArray() ? values : values.at(values.lowBound() + static_cast<int32_t>(k));
    const Variant& have = r.values[static_cast<size_t>(keys[k])];
    // Null matches only Null, and an Empty key value counts as Null here.
    if (want.isEmptyOrNull() || have.isNull()) {
      if (want.isEmptyOrNull() != have.isNull()) return false;
      continue;
    }
    const FieldDef& def = defs()[static_cast<size_t>(keys[k])];
    Variant w;
    try {
      w = normalizeValue(def, want);
    } catch (const DatabaseError&) {
      // A key value that cannot be converted to the field's type matches nothing instead of
      // raising.
      return false;
    }
    if (have.isString() && o.partialKey) {
      const std::string& h = have.str();
      const std::string& p = w.str();
      // Compares the beginning of the stored text, cut to the key's length in bytes, so "Ab" finds
      // "Abc". A key longer than the text cannot match.
      if (p.size() > h.size() || compareValues(Variant(h.substr(0, p.size())), w, o.caseInsensitive) != 0) return false;
    } else if (compareValues(have, w, o.caseInsensitive && have.isString()) != 0) {
      return false;
    }
  }
  return true;
}

bool ClientDataSet::locate(std::string_view keyFields, const Variant& keyValues, LocateOptions options) {
  requireBrowsable();
  auto keys = keyFieldIndexes(keyFields);
  if ((keys.size() > 1 || keyValues.isArray()) &&
      (!keyValues.isArray() || keyValues.arr().items.size() != keys.size()))
    throw DatabaseError("The key values do not match the key fields");
  syncView();
  // Searches in view order from the first row, so filtered-out records are not found. Without a
  // match the cursor stays where it is.
  for (size_t i = 0; i < view_.size(); ++i)
    if (recordMatches(*view_[i], keys, keyValues, options)) {
      moveTo(static_cast<int>(i));
      return true;
    }
  return false;
}

Variant ClientDataSet::lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) {
  // Unlike locate, this neither ends a pending edit nor moves the cursor. It compares the stored
  // values, not the edit buffer.
  requireActive();
  auto keys = keyFieldIndexes(keyFields);
  auto results = keyFieldIndexes(resultFields);
  if ((keys.size() > 1 || keyValues.isArray()) &&
      (!keyValues.isArray() || keyValues.arr().items.size() != keys.size()))
    throw DatabaseError("The key values do not match the key fields");
  syncView();
  for (const Record* r : view_) {
    if (!recordMatches(*r, keys, keyValues, {})) continue;
    // One result field gives its bare value and several give an array. Null is returned when
    // nothing matches, but may also be the stored value itself.
    if (results.size() == 1) return r->values[static_cast<size_t>(results[0])];
    std::vector<Variant> items;
    for (int f : results) items.push_back(r->values[static_cast<size_t>(f)]);
    return Variant::arrayOf(std::move(items));
  }
  return Variant::null();
}

// ---------------------------------------------------------------- field access

const Variant& ClientDataSet::currentValue(int field) const {
  size_t f = static_cast<size_t>(field);
  // Comes first so that a filter handler sees the record being tested. It also keeps such a read
  // from reaching current(), which would start another rebuild inside the running one.
  if (filterRecord_) return filterRecord_->values[f];
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return buffer_[f];
  Record* r = current();
  return r ? r->values[f] : nullValue();
}

void ClientDataSet::setBufferValue(int field, const Variant& v) {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
    throw DatabaseError("Dataset not in edit or insert mode");
  const FieldDef& def = defs()[static_cast<size_t>(field)];
  if (def.readOnly) throw DatabaseError("Field '" + def.name + "' cannot be modified");
  // If the conversion raises, the buffer and both flags are still unchanged.
  buffer_[static_cast<size_t>(field)] = normalizeValue(def, v);
  bufferAssigned_[static_cast<size_t>(field)] = true;
  bufferModified_ = true;
}

// ---------------------------------------------------------------- editing

void ClientDataSet::append() {
  requireBrowsable();
  if (readOnly_) throw DatabaseError("Cannot modify a read-only dataset");
  buffer_.assign(defs().size(), Variant::null());
  bufferAssigned_.assign(defs().size(), false);
  bufferModified_ = false;
  // Zero means at the end. It is reset only after requireBrowsable, which may still post an
  // earlier insert that needs its own place.
  insertBefore_ = 0;
  state_ = DataSetState::Insert;
  // The handler runs in insert mode so that it can set defaults. Any value it sets through
  // setBufferValue marks the buffer as modified, so a later move posts the record instead of
  // dropping it.
  if (events_.onNewRecord) events_.onNewRecord(*this);
}

void ClientDataSet::insert() {
  requireBrowsable();
  Record* r = current();
  append();
  // Set after append(), which resets it. The record was looked up before that, while the dataset
  // was still browsing.
  insertBefore_ = r ? r->id : 0;
}

void ClientDataSet::edit() {
  requireActive();
  if (state_ == DataSetState::Edit || state_ == DataSetState::Insert) return;
  if (readOnly_) throw DatabaseError("Cannot modify a read-only dataset");
  Record* r = current();
  if (!r) {
    // With no record to edit, the call starts a new one.
    append();
    return;
  }
  buffer_ = r->values;
  bufferAssigned_.assign(defs().size(), false);
  bufferModified_ = false;
  // Keeps the id, not the pointer, because a clone may erase the record before the post.
  editing_ = r->id;
  state_ = DataSetState::Edit;
}

void ClientDataSet::post() {
  requireActive();
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  // Runs before the check for required fields, so the handler can still fill them. An exception
  // from either leaves the edit and its buffer in place.
  if (events_.beforePost) events_.beforePost(*this);
  for (size_t i = 0; i < defs().size(); ++i) {
    const FieldDef& d = defs()[i];
    if (d.required && !d.readOnly && !d.isAutoIncrement() && buffer_[i].isNull())
      throw DatabaseError("Field '" + d.name + "' must have a value");
  }
  Store& s = *store_;
  // Brings the view up to date before the store changes. Below, the view may be marked as current
  // without a rebuild, which would otherwise hide changes made by a clone.
  syncView();
  // Without an index or a filter the view can follow the change at once instead of being rebuilt.
  const bool followView = sortKeys_.empty() && !filtered_;
  Record* r = nullptr;
  int newPos = pos_;
  if (state_ == DataSetState::Insert) {
    size_t at = s.records.size();
    // If the record to insert before has been erased, the new one goes to the end.
    if (insertBefore_ != 0)
      if (Record* before = s.find(insertBefore_)) at = s.indexOf(before);
    r = s.add(buffer_, at);
    if (s.logChanges) {
      r->status = UpdateStatus::Inserted;
      r->assigned = bufferAssigned_;
      r->firstChange = ++s.changeSeq;
      s.undo.push_back({r->id, true, {}});
    }
    ++s.version;
    if (followView) {
      int at = insertBefore_ != 0 ? viewPosOf(insertBefore_) : -1;
      if (at < 0) at = static_cast<int>(view_.size());
      view_.insert(view_.begin() + at, r);
      // The view now includes the change, so taking over the version avoids a rebuild here; clones
      // still see a newer version and rebuild.
      viewVersion_ = s.version;
      newPos = at;
    }
  } else {
    // A clone may have deleted the record meanwhile.
    r = s.find(editing_);
    if (!r || r->deleted) throw DatabaseError("Record not found or changed by another user");
    // For a pending insert, assigning a field for the first time matters even if its value stays
    // the same, as when Null is assigned to an untouched field: the delta then includes that
    // field.
    bool newAssignment = false;
    if (r->status == UpdateStatus::Inserted)
      for (size_t i = 0; i < bufferAssigned_.size(); ++i)
        if (bufferAssigned_[i] && !r->assigned[i]) newAssignment = true;
    // A post that changes nothing writes no undo entry and leaves the version alone.
    if (buffer_ != r->values || newAssignment) {
      if (s.logChanges) {
        // Has to come before the status, mask and values are altered, so that it sees the record's
        // earlier state.
        s.beginChange(*r);
        if (r->status == UpdateStatus::Unmodified) r->status = UpdateStatus::Modified;
        if (r->status == UpdateStatus::Inserted)
          for (size_t i = 0; i < bufferAssigned_.size(); ++i) r->assigned[i] = r->assigned[i] || bufferAssigned_[i];
      }
      r->values = buffer_;
      ++s.version;
      if (followView) viewVersion_ = s.version;
    }
    if (followView && (pos_ < 0 || view_[static_cast<size_t>(pos_)] != r)) newPos = viewPosOf(r->id);
  }
  state_ = DataSetState::Browse;
  buffer_.clear();
  bufferAssigned_.clear();
  bufferModified_ = false;
  // Lets the rebuild find the posted record wherever the index places it. If the filter hides it,
  // the cursor stays near its old position.
  currentId_ = r->id;
  if (followView) {
    pos_ = newPos;
  } else {
    viewDirty_ = true;
    syncView();
  }
  eof_ = bof_ = view_.empty();
  if (events_.afterPost) events_.afterPost(*this);
}

void ClientDataSet::cancel() {
  if (state_ != DataSetState::Edit && state_ != DataSetState::Insert) return;
  if (events_.beforeCancel) events_.beforeCancel(*this);
  // The view and cursor need no repair, because an unposted insert never entered the view.
  state_ = DataSetState::Browse;
  buffer_.clear();
  bufferAssigned_.clear();
  bufferModified_ = false;
  if (events_.afterCancel) events_.afterCancel(*this);
}

void ClientDataSet::deleteRecord() {
  requireActive();
  if (state_ == DataSetState::Insert) {
    // A record still being inserted exists only in the buffer, so dropping the buffer deletes it.
    cancel();
    return;
  }
  cancel();
  if (readOnly_) throw DatabaseError("Cannot modify a read-only dataset");
  Record* r = current();
  if (!r) throw DatabaseError("Cannot perform this operation on an empty dataset");
  if (events_.beforeDelete) {
    events_.beforeDelete(*this);
    // The handler may have moved the cursor or changed the data, so the earlier pointer cannot be
    // relied on.
    r = current();
    if (!r) throw DatabaseError("Cannot perform this operation on an empty dataset");
  }
  Store& s = *store_;
  int pos = pos_;
  if (s.logChanges) {
    s.beginChange(*r);
    // With logging the record stays in the store, hidden from views, for the delta and for undo.
    // Without it the record is erased and its pointer must not be used again.
    r->deleted = true;
  } else {
    s.erase(r);
  }
  ++s.version;
  // The view loses the record; its order and filter stay true for the others.
  view_.erase(view_.begin() + pos);
  viewVersion_ = s.version;
  // The cursor lands on the row that followed, or on the new last row: deleting position 2 of 3
  // rows leaves it at 1.
  pos_ = view_.empty() ? -1 : std::min(pos, static_cast<int>(view_.size()) - 1);
  currentId_ = pos_ >= 0 ? view_[static_cast<size_t>(pos_)]->id : 0;
  syncView();
  eof_ = view_.empty();
  bof_ = view_.empty();
  if (events_.afterDelete) events_.afterDelete(*this);
  scrolled();
}

void ClientDataSet::appendRecord(const Row& values) {
  append();
  try {
    // An Empty value leaves its field unassigned, while Null is assigned explicitly. Values beyond
    // the last field are ignored.
    for (size_t i = 0; i < values.size() && i < defs().size(); ++i)
      if (!values[i].isEmpty()) fields_[i].setValue(values[i]);
    post();
  } catch (...) {
    cancel();
    throw;
  }
}

UpdateStatus ClientDataSet::updateStatus() const {
  if (state_ == DataSetState::Insert) return UpdateStatus::Inserted;
  Record* r = current();
  return r ? r->status : UpdateStatus::Unmodified;
}

// ---------------------------------------------------------------- change log

int ClientDataSet::changeCount() const {
  if (!store_) return 0;
  int n = 0;
  // Counts records by their net status, so several edits to one record count once.
  for (const auto& r : store_->records)
    if (Store::netStatus(*r) != UpdateStatus::Unmodified) ++n;
  return n;
}

void ClientDataSet::mergeChangeLog() {
  requireBrowsable();
  Store& s = *store_;
  // Accepts the changes: logged deletes now really leave the store, and the current values become
  // the new base. A pending edit with changes was posted above and is included.
  s.eraseIf([](const Record& r) { return r.deleted; });
  for (auto& r : s.records) {
    r->status = UpdateStatus::Unmodified;
    r->original.clear();
    r->assigned.clear();
    r->firstChange = 0;
  }
  // The entries lead back to states before the merge and may name records that are gone.
  s.undo.clear();
  ++s.version;
}

void ClientDataSet::cancelUpdates() {
  requireActive();
  cancel();
  Store& s = *store_;
  s.eraseIf([](const Record& r) { return r.status == UpdateStatus::Inserted; });
  for (auto& r : s.records) {
    // An empty original means that there is nothing to go back to.
    if (!r->original.empty()) r->values = r->original;
    r->status = UpdateStatus::Unmodified;
    r->original.clear();
    r->deleted = false;
    r->assigned.clear();
    r->firstChange = 0;
  }
  s.undo.clear();
  ++s.version;
  // Must precede any use of the view, which still holds pointers to the erased inserts.
  syncView();
  eof_ = bof_ = view_.empty();
}

bool ClientDataSet::undoLastChange(bool followChange) {
  requireActive();
  cancel();
  Store& s = *store_;
  if (s.undo.empty()) return false;
  // The list belongs to the store, so the last change may have been made through a clone.
  Store::UndoEntry e = std::move(s.undo.back());
  s.undo.pop_back();
  // The record may no longer exist. The entry is used up all the same and the result is true.
  Record* r = s.find(e.id);
  if (r) {
    if (e.created) s.erase(r);
    else Store::restore(*r, e.before);
  }
  ++s.version;
  syncView();
  // An undone insert has been erased, so it cannot be followed; its pointer is only compared with
  // null here.
  if (followChange && r && !e.created) {
    int p = viewPosOf(e.id);
    if (p >= 0) moveTo(p, false);
  }
  eof_ = bof_ = view_.empty();
  scrolled();
  return true;
}

void ClientDataSet::revertRecord() {
  requireActive();
  cancel();
  Record* r = current();
  if (!r) return;
  Store& s = *store_;
  // The oldest entry holds the state before the record's first logged change.
  auto first = std::find_if(s.undo.begin(), s.undo.end(), [&](const auto& e) { return e.id == r->id; });
  if (first == s.undo.end()) return;
  // A copy, because removing entries from the list invalidates the iterator.
  Store::UndoEntry e = *first;
  // Later entries of this record go too, since undoing them would bring back states in between.
  s.undo.erase(std::remove_if(s.undo.begin(), s.undo.end(), [&](const auto& x) { return x.id == e.id; }), s.undo.end());
  if (e.created) s.erase(r);
  else Store::restore(*r, e.before);
  ++s.version;
  syncView();
  eof_ = bof_ = view_.empty();
  scrolled();
}

// ---------------------------------------------------------------- filter and index

void ClientDataSet::setFilter(std::string_view text) {
  if (filtered_ && active()) {
    // Parsed into a local first, so a faulty text raises before the pending edit or the current
    // filter is touched. While the dataset is closed or unfiltered, the text is only stored and is
    // parsed when the filter takes effect.
    FilterExpression e = FilterExpression::parse(text, defs());
    checkBrowseMode();
    filterExpr_ = std::move(e);
  }
  filterText_ = std::string(text);
  viewDirty_ = true;
  if (active() && filtered_) first();
}

void ClientDataSet::setFiltered(bool on) {
  if (on == filtered_) return;
  if (on && active()) {
    FilterExpression e = FilterExpression::parse(filterText_, defs());
    checkBrowseMode();
    filterExpr_ = std::move(e);
  } else if (active()) {
    checkBrowseMode();
  }
  filtered_ = on;
  viewDirty_ = true;
  if (active()) first();
}

void ClientDataSet::setFilterOptions(FilterOptions o) {
  filterOptions_ = o;
  viewDirty_ = true;
  if (active() && filtered_) first();
}

void ClientDataSet::addIndex(const IndexDef& def) {
  if (text::trim(def.name).empty()) throw DatabaseError("Index name missing");
  for (const auto& d : indexDefs_)
    if (text::sameText(d.name, def.name)) throw DatabaseError("Duplicate index name '" + def.name + "'");
  if (splitFieldList(def.fields).empty()) throw DatabaseError("Index '" + def.name + "' has no fields");
  // Called only for its exception on an unknown field. On a closed dataset that check waits until
  // the index is selected with data.
  if (active()) keyFieldIndexes(def.fields);
  indexDefs_.push_back(def);
}

void ClientDataSet::deleteIndex(std::string_view name) {
  auto it = std::find_if(indexDefs_.begin(), indexDefs_.end(), [&](auto& d) { return text::sameText(d.name, name); });
  if (it == indexDefs_.end()) throw DatabaseError("Index '" + std::string(name) + "' not found");
  // Compared before the erase, which would invalidate the name if it views the definition's own
  // string.
  bool selected = text::sameText(indexName_, name);
  indexDefs_.erase(it);
  if (selected) setIndexName("");
}

void ClientDataSet::setIndexName(std::string_view name) {
  std::vector<SortKey> keys;
  if (!name.empty()) {
    auto it = std::find_if(indexDefs_.begin(), indexDefs_.end(), [&](auto& d) { return text::sameText(d.name, name); });
    if (it == indexDefs_.end()) throw DatabaseError("Index '" + std::string(name) + "' not found");
    if (active()) {
      auto desc = splitFieldList(it->descFields);
      for (const auto& f : splitFieldList(it->fields)) {
        int i = findFieldIndex(defs(), f);
        if (i < 0) throw DatabaseError("Field '" + f + "' not found");
        // A field is descending if the whole index is or if it is listed in descFields: fields A
        // and B with B listed sort A upwards and B downwards.
        bool d = it->descending ||
                 std::any_of(desc.begin(), desc.end(), [&](auto& x) { return text::sameText(x, f); });
        keys.push_back({i, d, it->caseInsensitive});
      }
    }
  }
  // Comes after all names are resolved, so an unknown field raises without posting the edit or
  // losing the old order.
  if (active()) checkBrowseMode();
  sortKeys_ = std::move(keys);
  indexName_ = std::string(name);
  // An index name and a field list exclude each other; setting one clears the other.
  indexFieldNames_.clear();
  viewDirty_ = true;
}

void ClientDataSet::setIndexFieldNames(std::string_view list) {
  std::vector<SortKey> keys;
  if (active())
    for (const auto& f : splitFieldList(list)) {
      int i = findFieldIndex(defs(), f);
      if (i < 0) throw DatabaseError("Field '" + f + "' not found");
      // A field list sorts ascending and case-sensitively. An empty list gives no keys, and so
      // store order.
      keys.push_back({i, false, false});
    }
  if (active()) checkBrowseMode();
  sortKeys_ = std::move(keys);
  indexFieldNames_ = std::string(list);
  indexName_.clear();
  viewDirty_ = true;
}

// ---------------------------------------------------------------- clones

void ClientDataSet::cloneCursor(ClientDataSet& source, bool reset, bool keepSettings) {
  source.requireActive();
  if (&source == this) return;
  Bookmark at = source.bookmark();
  close();
  if (keepSettings) {
    filterText_ = source.filterText_;
    filterOptions_ = source.filterOptions_;
    filtered_ = source.filtered_;
    indexDefs_ = source.indexDefs_;
    indexName_ = source.indexName_;
    indexFieldNames_ = source.indexFieldNames_;
  } else {
    // The dataset's own index definitions and filter options remain; only the active filter and
    // index are dropped.
    filterText_.clear();
    filtered_ = false;
    indexName_.clear();
    indexFieldNames_.clear();
  }
  readOnly_ = source.readOnly_;
  // Shares the store instead of copying it, so rows, change log and undo list are common to both.
  // An edit still in the source's buffer is not visible here until it is posted.
  attach(source.store_);
  // The source's bookmark is valid here because both use the same record ids; it is skipped if
  // this dataset's filter hides the record.
  if (!reset && bookmarkValid(at)) gotoBookmark(at);
}

}  // namespace fis::dataset
