// Filters, Find, Locate and Lookup, and the range that a master table sets.
#include <cmath>

#include "Gbk.h"
#include "SmartDatabase.h"
#include "SmartTable.h"
#include "TableMessages.h"
#include "Strings.h"
#include "filter/ValueCompare.h"

namespace fis::engine {
namespace {

// The fields of a record in buffers, as the filter evaluator reads them.
class BufferRecord : public FilterRecord {
 public:
  // Both arguments are held by reference, so this record must not outlive them. acceptRecord meets
  // that by building it as a temporary for one evaluate call.
  BufferRecord(const TSmartTableIO& io, const TFieldBuffers& b) : io_(io), b_(b) {}
  FilterValue fieldValue(int index) const override {
    // at() throws for a field number outside the table's definitions, so a bad index cannot read
    // past them.
    return filterValueOf(io_.fieldDefs().at(static_cast<size_t>(index)), b_.item(static_cast<size_t>(index)));
  }

 private:
  const TSmartTableIO& io_;
  const TFieldBuffers& b_;
};

// Shows another record to the table's fields for the life of the guard.
class OverrideGuard {
 public:
  // slot_ refers to the table's own pointer, and old_ takes its value before the body overwrites
  // it. Guards can therefore nest, and the destructor puts the former record back even when an
  // exception leaves the scope.
  OverrideGuard(const TFieldBuffers*& slot, const TFieldBuffers* b) : slot_(slot), old_(slot) { slot_ = b; }
  ~OverrideGuard() { slot_ = old_; }

 private:
  const TFieldBuffers*& slot_;
  const TFieldBuffers* old_;
};

// The extra ";" closes the last name, so the loop needs no step after it. Names are trimmed and
// blank pieces dropped: "FState; FAmount;" gives "FState" and "FAmount".
std::vector<std::string> splitNames(const std::string& names) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : names + ";") {
    if (c == ';') {
      std::string t = text::trim(cur);
      if (!t.empty()) out.push_back(t);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return out;
}

}  // namespace

// ---- filter ----

void TSmartTable::setFilter(const std::string& utf8Text) {
  filter_ = utf8Text;
  // findFrom builds a parser only when there is none, so a parser kept here would go on searching
  // with the old text.
  parser_.reset();
  if (active() && filtered_) {
    // applyFilter can only narrow view_. Without the rebuild, a change from FState=0 to FState=1
    // would look among records that the first filter had already reduced to state 0.
    rebuildBaseView();
    applyFilter();
    setCurrent(0);
  }
}

void TSmartTable::setFiltered(bool value) {
  if (value == filtered_) return;
  filtered_ = value;
  // On a closed table only the flag is stored, because there is no view to rebuild yet.
  if (!active()) return;
  checkBrowse();
  rebuildBaseView();
  if (value) applyFilter();
  setCurrent(0);
  bof_ = true;
  notifyDetails();
}

// The parser gets the options at each evaluation, not when it parses, so findFrom sees a new value
// without a new parser.
void TSmartTable::setFilterOptions(int value) {
  filterOptions_ = value;
  if (active() && filtered_) {
    rebuildBaseView();
    applyFilter();
    setCurrent(0);
  }
}

// Needs parser_ to be set, which applyFilter and findFrom see to. The override makes the table's
// fields read from buffers, so the handler can test the candidate record while the cursor stays
// where it is. A false from the handler settles the matter before the filter text is evaluated.
bool TSmartTable::acceptRecord(TFieldBuffers& buffers) {
  OverrideGuard guard(override_, &buffers);
  if (onFilterRecord && !onFilterRecord(*this)) return false;
  return parser_->evaluate(BufferRecord(*io_, buffers), filterOptions_);
}

void TSmartTable::applyFilter() {
  parser_ = std::make_unique<TFilterParser>(lookup_);
  parser_->parse(text::utf8ToGbk(filter_, text::OnInvalid::Replace));
  // Accepted entries are collected apart, since readInto and view_[i] both go by positions in
  // view_, which must stay put until the loop ends.
  TOrderList kept;
  const size_t count = view_.size();
  TFieldBuffers buffers;
  for (size_t i = 0; i < count; ++i) {
    readInto(static_cast<int>(i), buffers);
    if (acceptRecord(buffers)) kept.push_back(view_[i]);
    // Rejected records report progress too. With six records the calls pass 0, 17, 33, 50, 67 and
    // 83, so a handler must not wait for 100.
    if (onFilterProgress)
      onFilterProgress(*this, static_cast<int>(std::lround(static_cast<double>(i) / count * 100)));
  }
  view_ = std::move(kept);
}

// Walks the view from start by step until a record is accepted. A start outside the view, as from
// findNext on the last record, skips the loop and gives false.
bool TSmartTable::findFrom(int start, int step) {
  checkActive();
  // A pending edit is dropped here, whereas locate posts it.
  if (state_ != TDataSetState::dsBrowse) cancel();
  // A parser left by applyFilter or an earlier search is used again, as setFilter clears it
  // whenever the text changes.
  if (!parser_) {
    parser_ = std::make_unique<TFilterParser>(lookup_);
    parser_->parse(text::utf8ToGbk(filter_, text::OnInvalid::Replace));
  }
  TFieldBuffers buffers;
  for (int i = start; i >= 0 && i < static_cast<int>(view_.size()); i += step) {
    readInto(i, buffers);
    if (acceptRecord(buffers)) {
      // The scroll events and the move happen only on a hit. setCurrent must come between them, so
      // that beforeScroll still sees the old position.
      if (beforeScroll) beforeScroll(*this);
      setCurrent(i);
      afterMove();
      return true;
    }
  }
  return false;
}

bool TSmartTable::findFirst() { return findFrom(0, 1); }
bool TSmartTable::findNext() { return findFrom(cur_ + 1, 1); }
bool TSmartTable::findPrior() { return findFrom(cur_ - 1, -1); }
bool TSmartTable::findLast() { return findFrom(static_cast<int>(view_.size()) - 1, -1); }

// ---- Locate and Lookup ----

std::vector<int> TSmartTable::fieldNumbers(const std::string& names) const {
  // The numbers keep the order of the names, because findKey pairs them with the values by
  // position.
  std::vector<int> out;
  for (const std::string& n : splitNames(names)) {
    auto f = lookup_.findField(n);
    if (!f) raiseTableError(tablemsg::kFieldNotFound, n);
    out.push_back(f->index);
  }
  // A list of nothing but separators, such as ";", yields no names and is refused with the whole
  // text in the message.
  if (out.empty()) raiseTableError(tablemsg::kFieldNotFound, names);
  return out;
}

std::vector<com::Variant> TSmartTable::keyValueList(const com::Variant& values, size_t count) const {
  // A single field takes a bare value as well as an array of one; several fields need an array
  // with exactly one value for each.
  if (count == 1 && !values.isArray()) return {values};
  if (!values.isArray()) raiseTableError(tablemsg::kFieldValuesCount);
  std::vector<com::Variant> out;
  // The array's own bounds are used, so it need not start at 0.
  for (int32_t i = values.lowBound(); i <= values.highBound(); ++i) out.push_back(values.at(i));
  if (out.size() != count) raiseTableError(tablemsg::kFieldValuesCount);
  return out;
}

// Returns a position in view_ and leaves the cursor alone; locate moves to it, lookup only reads
// there.
std::optional<int> TSmartTable::findKey(const std::vector<int>& fields,
                                        const std::vector<com::Variant>& values, int options) {
  const auto& defs = io_->fieldDefs();
  const bool ci = (options & loCaseInsensitive) != 0;
  const bool partial = (options & loPartialKey) != 0;
  TFieldBuffers key = io_->newBuffers();
  for (size_t k = 0; k < fields.size(); ++k)
    storeVariant(defs[static_cast<size_t>(fields[k])], values[k], key.item(static_cast<size_t>(fields[k])));

  // An index whose key fields are exactly these, with the same letter-case rule for texts.
  const auto& indexes = io_->indexDefs();
  for (size_t i = 0; i < indexes.size(); ++i) {
    const TSmartIndexDef& idx = indexes[i];
    // Field order counts as well: an index on FOwner,FLine serves "FOwner;FLine", but not
    // "FLine;FOwner" or "FOwner" alone.
    if (idx.fields.size() != fields.size() ||
        !std::equal(idx.fields.begin(), idx.fields.end(), fields.begin()))
      continue;
    bool caseFits = true;
    // Letter case matters only for text fields. A search on a numeric field can use an index of
    // either kind, even with loCaseInsensitive.
    for (int f : fields)
      if (defs[static_cast<size_t>(f)].isText() && idx.has(tiCaseInsensitive) != ci) caseFits = false;
    if (!caseFits) continue;
    // List 0 belongs to no index, so the index at position i has list i + 1.
    const int list = static_cast<int>(i) + 1;
    int lo = io_->searchFirstLast(key, list, 0, partial, true);
    int hi = io_->searchFirstLast(key, list, 0, partial, false);
    const TOrderList& order = io_->list(list);
    for (int p = lo; p <= hi && p >= 0 && p < static_cast<int>(order.size()); ++p) {
      // The index list also holds records that a filter or range has taken out of the view; these
      // give a negative position and are passed over. Among several matches the first in index
      // order wins, whatever the view's order.
      int v = viewPosOf(order[static_cast<size_t>(p)].recno);
      if (v >= 0) return v;
    }
    // A miss through a fitting index is final; the scan below is not tried.
    return std::nullopt;
  }

  // No such index: compare the view's records one by one.
  TFieldBuffers buffers;
  for (int v = 0; v < static_cast<int>(view_.size()); ++v) {
    readInto(v, buffers);
    bool equal = true;
    for (int f : fields) {
      const TSmartFieldDef& d = defs[static_cast<size_t>(f)];
      FilterValue want = filterValueOf(d, key.item(static_cast<size_t>(f)));
      FilterValue have = filterValueOf(d, buffers.item(static_cast<size_t>(f)));
      // Both options apply to each field in turn, and the first difference ends the comparison of
      // this record.
      if (compareFilterKey(want, have, ci, partial) != 0) {
        equal = false;
        break;
      }
    }
    if (equal) return v;
  }
  return std::nullopt;
}

bool TSmartTable::locate(const std::string& keyFields, const com::Variant& keyValues, int options) {
  checkActive();
  // Pending changes are posted before the search, so an exception from post leaves the search
  // undone.
  if (state_ != TDataSetState::dsBrowse) post();
  std::vector<int> fields = fieldNumbers(keyFields);
  auto pos = findKey(fields, keyValueList(keyValues, fields.size()), options);
  if (!pos) return false;
  if (beforeScroll) beforeScroll(*this);
  setCurrent(*pos);
  afterMove();
  return true;
}

com::Variant TSmartTable::lookup(const std::string& keyFields, const com::Variant& keyValues,
                                 const std::string& resultFields) {
  checkActive();
  std::vector<int> fields = fieldNumbers(keyFields);
  std::vector<int> results = fieldNumbers(resultFields);
  // Options 0 make the match exact and case-sensitive. Unlike locate, this neither posts a pending
  // edit nor fires scroll events.
  auto pos = findKey(fields, keyValueList(keyValues, fields.size()), 0);
  if (!pos) return com::Variant::null();
  TFieldBuffers buffers;
  readInto(*pos, buffers);
  // Declared after buffers, so it is destroyed first and the fields never point at buffers that
  // are gone.
  OverrideGuard guard(override_, &buffers);
  if (results.size() == 1) return fields_[static_cast<size_t>(results[0])].value();
  std::vector<com::Variant> out;
  for (int r : results) out.push_back(fields_[static_cast<size_t>(r)].value());
  return com::Variant::arrayOf(std::move(out));
}

// ---- master-detail ----

void TSmartTable::setMasterSource(TSmartTable* master) {
  if (master == master_) return;
  // The walk climbs from the new master and also catches a table named as its own master. It comes
  // before any change, so a refused call leaves the old link whole.
  for (TSmartTable* p = master; p; p = p->master_)
    if (p == this) raiseTableError(tablemsg::kCircularLinks);
  if (master_) std::erase(master_->details_, this);
  master_ = master;
  if (master_) master_->details_.push_back(this);
  // While the table is closed or being edited, the link is only stored and the view stays as it
  // is.
  if (active() && state_ == TDataSetState::dsBrowse) masterChanged();
}

void TSmartTable::setMasterFields(const std::string& value) {
  masterFields_ = value;
  if (active() && state_ == TDataSetState::dsBrowse) masterChanged();
}

void TSmartTable::notifyDetails() {
  // The loop runs over a copy, so a change to details_ during masterChanged cannot upset it.
  for (TSmartTable* d : std::vector<TSmartTable*>(details_))
    if (d->active() && d->state_ == TDataSetState::dsBrowse) d->masterChanged();
}

void TSmartTable::masterChanged() {
  if (master_ && master_->active()) {
    applyRange(true);
    setCurrent(0);
    bof_ = true;
  } else if (rangeActive_) {
    cancelRange();
  }
  // Each detail passes the change on to its own details. This recursion ends because
  // setMasterSource refuses loops.
  notifyDetails();
}

void TSmartTable::cancelRange() {
  rangeActive_ = false;
  view_ = io_->list(selectedList_);
  // The filter works on what view_ holds, so it must follow the reset to the full list.
  if (filtered_) applyFilter();
  setCurrent(0);
  bof_ = true;
}

void TSmartTable::applyRange(bool switchFilterOff) {
  if (!master_ || !master_->active() || selectedList_ == 0 || masterFields_.empty()) return;
  const TOrderList& order = io_->list(selectedList_);
  if (order.empty()) return;  // an empty table keeps its view
  // The range refills view_ straight from the index list, without the filter, and the flag is
  // cleared to agree with that.
  if (switchFilterOff) filtered_ = false;
  const TSmartIndexDef& idx = io_->indexDefs().at(static_cast<size_t>(selectedList_ - 1));
  std::vector<std::string> names = splitNames(masterFields_);
  // Fewer names than key fields are allowed. With one name and an index on FOwner,FLine, n is 1
  // and the range spans each FLine of that owner.
  const size_t n = std::min(names.size(), idx.fields.size());
  rangeActive_ = true;
  // A master without a current record shows no detail records, rather than all of them.
  if (master_->isEmpty() || n == 0) {
    view_.clear();
    return;
  }
  TFieldBuffers key = io_->newBuffers();
  const auto& defs = io_->fieldDefs();
  // Pairing is by position: the k-th name is a field of the master, and its value goes into the
  // k-th key field of this table's index.
  for (size_t k = 0; k < n; ++k) {
    int f = idx.fields[k];
    com::Variant v = master_->fieldByName(names[k]).value();
    storeVariant(defs[static_cast<size_t>(f)], v, key.item(static_cast<size_t>(f)));
  }
  // Passing n limits the comparison to the leading n fields. If the index order holds owners 1, 1,
  // 2, 2, 2, owner 2 gives lo 2 and hi 4.
  int lo = io_->searchFirstLast(key, selectedList_, static_cast<int>(n), false, true);
  int hi = io_->searchFirstLast(key, selectedList_, static_cast<int>(n), false, false);
  view_.clear();
  for (int p = std::max(lo, 0); p <= hi && p < static_cast<int>(order.size()); ++p)
    view_.push_back(order[static_cast<size_t>(p)]);
}

}  // namespace fis::engine
