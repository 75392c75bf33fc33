// Opening and closing a table, its definitions, its view and the navigation over it.
#include "SmartTable.h"

#include <algorithm>

#include "SmartDatabase.h"
#include "TableMessages.h"
#include "filter/DateText.h"
#include "filter/GbkText.h"
#include "storage/FieldValue.h"

namespace fis::engine {
namespace {

bool sameName(std::string_view a, std::string_view b) { return gbk::upper(a) == gbk::upper(b); }

}  // namespace

TSmartTable::TSmartTable() { lookup_.table = this; }

TSmartTable::~TSmartTable() {
  try {
    close();
  } catch (...) {
  }
  // Unlinks both directions of master-detail, so neither the master nor a detail keeps a pointer
  // to this destroyed table.
  setMasterSource(nullptr);
  for (TSmartTable* d : std::vector<TSmartTable*>(details_)) d->master_ = nullptr;
}

void TSmartTable::checkActive() const {
  if (!active()) raiseTableError(tablemsg::kDatasetClosed);
}

void TSmartTable::checkInactive() const {
  if (active()) raiseTableError(tablemsg::kDatasetOpen);
}

void TSmartTable::setDatabaseName(const std::string& value) {
  checkInactive();
  databaseName_ = value;
  tableName_.clear();
  indexName_.clear();
}

void TSmartTable::setSessionName(const std::string& value) {
  checkInactive();
  sessionName_ = value;
}

void TSmartTable::setMediumType(TSmartDBMediumType value) {
  checkInactive();
  mediumType_ = value;
}

void TSmartTable::setTableName(const std::string& value) {
  checkInactive();
  tableName_ = value;
}

void TSmartTable::setReadOnly(bool value) {
  checkInactive();
  readOnly_ = value;
}

bool TSmartTable::canModify() const {
  return active() && !readOnly_ && database_ && database_->canModify();
}

void TSmartTable::databaseFreed(TSmartDatabase* db) {
  if (database_ == db) {
    // The database is going away, so its pointers are only dropped: no release, no closeDatabase
    // and no close events. A call for some other database changes nothing.
    state_ = TDataSetState::dsInactive;
    io_ = nullptr;
    database_ = nullptr;
    view_.clear();
    fields_.clear();
  }
}

// ---- open and close ----

void TSmartTable::open() {
  if (active()) return;
  if (tableName_.empty()) raiseTableError(tablemsg::kTableNameMissing);
  if (beforeOpen) beforeOpen(*this);
  auto& list = TSmartSessionList::instance();
  // Held from finding the session until the database is open and counted, so neither can be
  // removed in between by another thread that takes the list lock.
  std::unique_lock listLock(list.mutex());
  TSmartSession* session = list.findSession(sessionName_);
  if (!session) raiseTableError(tablemsg::kInvalidSession, sessionName_);
  TSmartSession& def = list.defaultSession();
  if (session != &def && !session->findDatabase(databaseName_)) {
    // A database made without an owner waits in the default session: it moves to the
    // session it names.
    if (TSmartDatabase* db = def.findDatabase(databaseName_)) {
      TSmartSession* target = list.findSession(db->sessionName());
      if (target && target != &def) {
        def.removeDatabase(db);
        target->addDatabase(db);
      }
    }
  }
  TSmartDatabase* db = session->openDatabase(databaseName_, mediumType_);
  // Dropped before the table is loaded, so reading a large file doesn't hold up other threads that
  // need the session list.
  listLock.unlock();
  // Tells the catch block whether load() finished, since only then is a matching release() owed.
  bool loaded = false;
  try {
    db->registerDataset(this);
    db->checkPassword();
    TSmartTableIO* io = db->tableIO(tableName_);
    {
      auto lock = db->ioLock();
      io->load();
    }
    loaded = true;
    io_ = io;
    database_ = db;
    io_->addListener(this);
    fields_.clear();
    for (int i = 0; i < static_cast<int>(io_->fieldDefs().size()); ++i) fields_.emplace_back(*this, i);
    current_ = io_->newBuffers();
    edit_.clear();
    stale_ = false;
    // The order must be chosen first, because rebuildBaseView copies the list that selectedList_
    // names.
    selectOrder();
    // The table has to count as active before a range or filter runs, because field reads go
    // through activeItem, which raises an error on a closed table.
    state_ = TDataSetState::dsBrowse;
    rebuildBaseView();
    // Comes after rebuildBaseView, which replaces the whole view and would undo the narrowing.
    if (filtered_) applyFilter();
  } catch (...) {
    if (io_) io_->removeListener(this);
    if (loaded) db->tableIO(tableName_)->release();
    io_ = nullptr;
    database_ = nullptr;
    fields_.clear();
    view_.clear();
    state_ = TDataSetState::dsInactive;
    db->unregisterDataset(this);
    // Gives back the use counted by openDatabase, so a temporary database made just for this
    // failed attempt can be freed.
    if (TSmartSession* s = db->session()) s->closeDatabase(db);
    throw;
  }
  setCurrent(view_.empty() ? -1 : 0);
  // setCurrent clears both flags on a view with records, so the start flag has to be set after it.
  bof_ = true;
  if (afterOpen) afterOpen(*this);
  notifyDetails();
}

void TSmartTable::close() {
  if (!active()) return;
  if (beforeClose) beforeClose(*this);
  // Changed before anything is torn down, so a nested close() from here on returns at once.
  state_ = TDataSetState::dsInactive;
  edit_.clear();
  // Kept in a local because database_ is cleared before the session is told. closeDatabase may
  // free a temporary database, so the pointer isn't used after that call.
  TSmartDatabase* db = database_;
  if (io_) {
    io_->removeListener(this);
    io_->release();
  }
  io_ = nullptr;
  database_ = nullptr;
  view_.clear();
  cur_ = -1;
  bof_ = eof_ = true;
  fields_.clear();
  current_.clear();
  parser_.reset();
  rangeActive_ = false;
  if (db) {
    db->unregisterDataset(this);
    // A database that is already disconnecting isn't asked to close a second time through its
    // session.
    if (!db->disconnecting())
      if (TSmartSession* s = db->session()) s->closeDatabase(db);
  }
  if (afterClose) afterClose(*this);
  notifyDetails();
}

// ---- definitions ----

TSmartField& TSmartTable::field(int i) {
  checkActive();
  return fields_.at(static_cast<size_t>(i));
}

TSmartField* TSmartTable::findField(const std::string& name) {
  // On a closed table the vector is empty and the result is null. A returned pointer points into
  // fields_, so it is valid only until the table is closed.
  for (auto& f : fields_)
    if (sameName(f.fieldName(), name)) return &f;
  return nullptr;
}

TSmartField& TSmartTable::fieldByName(const std::string& name) {
  checkActive();
  if (TSmartField* f = findField(name)) return *f;
  raiseTableError(tablemsg::kFieldNotFound, name);
}

const TSmartFieldDef& TSmartTable::fieldDef(int i) const {
  if (!io_) raiseTableError(tablemsg::kDatasetClosed);
  return io_->fieldDefs().at(static_cast<size_t>(i));
}

dataset::FieldDefs TSmartTable::fieldDefs() const {
  dataset::FieldDefs out;
  if (!io_) return out;
  for (const auto& d : io_->fieldDefs()) {
    dataset::FieldDef f;
    f.name = d.name;
    f.type = d.dataType;
    // The size is passed on for text fields only; other types keep the default of FieldDef.
    if (d.isText()) f.size = d.size;
    if (d.dataType == FieldType::AutoInc) f.autoIncrement = true;
    out.push_back(f);
  }
  return out;
}

std::vector<TSmartIndexInfo> TSmartTable::indexDefs() const {
  std::vector<TSmartIndexInfo> out;
  if (!io_) return out;
  for (const auto& d : io_->indexDefs()) {
    TSmartIndexInfo info{d.name, {}, d.options};
    // Index fields are stored as field numbers. Numbers 0 and 2 in a table with ID, NAME and DATE
    // become "ID,DATE".
    for (size_t k = 0; k < d.fields.size(); ++k) {
      if (k) info.fields += ",";
      info.fields += io_->fieldDefs().at(static_cast<size_t>(d.fields[k])).name;
    }
    out.push_back(info);
  }
  return out;
}

std::optional<FilterField> TSmartTable::FieldLookup::findField(std::string_view name) const {
  if (!table->io_) return std::nullopt;
  const auto& defs = table->io_->fieldDefs();
  for (size_t i = 0; i < defs.size(); ++i)
    if (sameName(defs[i].name, name))
      return FilterField{static_cast<int>(i), defs[i].dataType, defs[i].isBlob()};
  return std::nullopt;
}

const TFieldBufferItem& TSmartTable::activeItem(int field) const {
  checkActive();
  // The override wins over both the edited and the current record, so that fields read the record
  // under examination even during an edit.
  if (override_) return override_->item(static_cast<size_t>(field));
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
    return edit_.item(static_cast<size_t>(field));
  return current_.item(static_cast<size_t>(field));
}

TFieldBufferItem& TSmartTable::editItem(int field) {
  checkActive();
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    raiseTableError(tablemsg::kNotEditing);
  return edit_.item(static_cast<size_t>(field));
}

// ---- order and view ----

void TSmartTable::setIndexName(const std::string& value) {
  indexName_ = value;
  if (!active()) return;
  checkBrowse();
  selectOrder();
  rebuildBaseView();
  setCurrent(view_.empty() ? -1 : 0);
  bof_ = true;
}

void TSmartTable::selectOrder() {
  const auto& defs = io_->indexDefs();
  // A matching index name comes first, then the first primary index, then 0 for physical order.
  // Numbers are shifted by one: a match at defs[1] gives 2. A name that matches nothing is not an
  // error and falls through to the primary index.
  selectedList_ = 0;
  for (size_t i = 0; i < defs.size(); ++i)
    if (!indexName_.empty() && sameName(defs[i].name, indexName_)) {
      selectedList_ = static_cast<int>(i) + 1;
      return;
    }
  for (size_t i = 0; i < defs.size(); ++i)
    if (defs[i].has(tiPrimary)) {
      selectedList_ = static_cast<int>(i) + 1;
      return;
    }
}

void TSmartTable::rebuildBaseView() {
  // Starts again from the full order, so earlier narrowing by a range or filter is lost. The
  // master's range is put back here, while open, refresh and ensureFresh reapply the filter
  // themselves.
  view_ = io_->list(selectedList_);
  rangeActive_ = false;
  if (master_ && master_->active()) applyRange(false);
}

void TSmartTable::ensureFresh() {
  bool reloaded;
  {
    auto lock = database_->ioLock();
    reloaded = io_->refresh();
  }
  // refresh() reports a reload made by this call; stale_ remembers one announced through the
  // listener since the view was last rebuilt. Without either, the view still matches the storage
  // and is kept.
  if (!reloaded && !stale_) return;
  stale_ = false;
  // The record number is remembered because the position may mean another record after the
  // rebuild.
  int32_t keep = cur_ >= 0 && cur_ < static_cast<int>(view_.size()) ? view_[static_cast<size_t>(cur_)].recno : -1;
  rebuildBaseView();
  if (filtered_) applyFilter();
  int pos = viewPosOf(keep);
  // If the record has gone, the cursor stays near its old place: position 7 in a view shrunk to 5
  // records becomes 4. Only current_ is read again, so pending changes in edit_ survive when post
  // calls this.
  setCurrent(pos >= 0 ? pos : std::min<int>(std::max(cur_, 0), static_cast<int>(view_.size()) - 1));
}

void TSmartTable::refresh() {
  checkActive();
  checkBrowse();
  // Checked before anything is reloaded, so a refused refresh leaves the view as it was.
  if (master_ && master_->active() && rangeActive_ && selectedList_ == 0)
    raiseTableError(tablemsg::kNoIndexActive);
  int32_t keep = cur_ >= 0 && cur_ < static_cast<int>(view_.size()) ? view_[static_cast<size_t>(cur_)].recno : -1;
  {
    auto lock = database_->ioLock();
    io_->refresh();
  }
  stale_ = false;
  rebuildBaseView();
  if (filtered_) applyFilter();
  int pos = viewPosOf(keep);
  // Unlike ensureFresh, this goes to the first record when the old one is no longer in the view.
  setCurrent(pos >= 0 ? pos : (view_.empty() ? -1 : 0));
}

int TSmartTable::viewPosOf(int32_t recno) const {
  // Lets callers pass the -1 they use for "no record" and get "not found" back.
  if (recno < 0) return -1;
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i].recno == recno) return static_cast<int>(i);
  return -1;
}

void TSmartTable::readInto(int viewPos, TFieldBuffers& buffers) {
  buffers = io_->newBuffers();
  io_->read(view_.at(static_cast<size_t>(viewPos)).recno, buffers);
}

void TSmartTable::readCurrent() {
  // Without a current record the buffers are blank but complete, so field reads still find an item
  // for each field.
  if (cur_ >= 0 && cur_ < static_cast<int>(view_.size()))
    readInto(cur_, current_);
  else
    current_ = io_->newBuffers();
}

void TSmartTable::setCurrent(int pos) {
  // Positions outside the view are pulled in: with 3 records, -1 becomes 0 and 9 becomes 2. The
  // empty view is handled first because std::clamp requires an upper bound not below the lower
  // one. No scroll events are raised here; callers do that.
  cur_ = view_.empty() ? -1 : std::clamp(pos, 0, static_cast<int>(view_.size()) - 1);
  bof_ = view_.empty();
  eof_ = view_.empty();
  readCurrent();
}

void TSmartTable::checkBrowse() const {
  checkActive();
  if (state_ != TDataSetState::dsBrowse) raiseTableError(tablemsg::kDatasetOpen);
}

void TSmartTable::afterMove() {
  if (afterScroll) afterScroll(*this);
  notifyDetails();
}

void TSmartTable::first() {
  checkActive();
  // Moving away discards pending changes instead of posting them.
  if (state_ != TDataSetState::dsBrowse) cancel();
  if (beforeScroll) beforeScroll(*this);
  setCurrent(0);
  bof_ = true;
  afterMove();
}

void TSmartTable::last() {
  checkActive();
  if (state_ != TDataSetState::dsBrowse) cancel();
  if (beforeScroll) beforeScroll(*this);
  setCurrent(static_cast<int>(view_.size()) - 1);
  eof_ = true;
  afterMove();
}

void TSmartTable::next() { moveBy(1); }
void TSmartTable::prior() { moveBy(-1); }

int TSmartTable::moveBy(int distance) {
  checkActive();
  if (state_ != TDataSetState::dsBrowse) cancel();
  if (distance == 0 || view_.empty()) {
    if (view_.empty()) bof_ = eof_ = true;
    return 0;
  }
  if (beforeScroll) beforeScroll(*this);
  int target = cur_ + distance;
  int n = static_cast<int>(view_.size());
  int moved;
  if (target >= n) {
    // The result is the distance really travelled. With 10 records, position 7 and distance 5, the
    // target 12 is too far, so the cursor stops at 9 and 2 is returned. From position 2 with
    // distance -5 it stops at 0 and returns -2.
    moved = n - 1 - cur_;
    setCurrent(n - 1);
    // Set only when a move tries to pass the last record, not on landing there, so a loop of
    // next() until eof() still handles the last record.
    eof_ = true;
  } else if (target < 0) {
    moved = -cur_;
    setCurrent(0);
    bof_ = true;
  } else {
    moved = distance;
    setCurrent(target);
  }
  afterMove();
  return moved;
}

int TSmartTable::recNo() const {
  if (!active() || view_.empty()) return 0;
  // This is the place in the view counted from 1, not the stored record number that bookmarks use.
  return (cur_ < 0 ? 0 : cur_) + 1;
}

void TSmartTable::setRecNo(int value) {
  checkActive();
  // Numbers outside 1 to recordCount() are ignored without an error, and the present position
  // raises no scroll events.
  if (value < 1 || value > recordCount() || value == recNo()) return;
  if (beforeScroll) beforeScroll(*this);
  setCurrent(value - 1);
  afterMove();
}

void TSmartTable::checkRecord() const {
  checkActive();
  if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) raiseTableError(tablemsg::kNoRecords);
}

TBookmark TSmartTable::bookmark() const {
  if (!active() || cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return -1;
  // A record number survives reordering and refiltering, so the bookmark works as long as the
  // record remains in the view.
  return view_[static_cast<size_t>(cur_)].recno;
}

bool TSmartTable::bookmarkValid(TBookmark b) const { return active() && viewPosOf(b) >= 0; }

void TSmartTable::gotoBookmark(TBookmark b) {
  checkActive();
  int pos = viewPosOf(b);
  // Tested before cancel(), so an unknown bookmark leaves pending changes and the position
  // untouched.
  if (pos < 0) raiseTableError(tablemsg::kBookmarkNotFound);
  if (state_ != TDataSetState::dsBrowse) cancel();
  if (beforeScroll) beforeScroll(*this);
  setCurrent(pos);
  afterMove();
}

}  // namespace fis::engine
