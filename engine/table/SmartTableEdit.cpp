// Appending, editing, posting, cancelling and deleting records, and how the view follows.
#include <algorithm>

#include "SmartDatabase.h"
#include "SmartTable.h"
#include "TableMessages.h"
#include "filter/DateText.h"
#include "storage/FieldValue.h"

namespace fis::engine {
namespace {

TFieldBuffers deepCopy(const TFieldBuffers& b) {
  TFieldBuffers out;
  for (size_t i = 0; i < b.count(); ++i) {
    TFieldBufferItem item = b.item(i);
    // Copying an item copies only the pointer to its blob. The stream is cloned so that writing to
    // the edited record can't change current_, which cancel and other readers rely on.
    if (item.blob) item.blob = std::make_shared<TOptimBlobStream>(*item.blob);
    out.add(std::move(item));
  }
  return out;
}

}  // namespace

TFieldBuffers TSmartTable::newRecordBuffers() const {
  TFieldBuffers b = io_->newBuffers();
  const auto& defs = io_->fieldDefs();
  for (size_t i = 0; i < defs.size(); ++i) {
    const TSmartFieldDef& d = defs[i];
    TFieldBufferItem& item = b.item(i);
    // The slot must have its full size before a default is written into it; new bytes are zero and
    // an already large enough slot is kept.
    if (item.data.size() < static_cast<size_t>(d.slotSize)) item.data.assign(static_cast<size_t>(d.slotSize), 0);
    switch (d.dataType) {
      case FieldType::Date:
        slot::setInt(d.dataType, item.data.data(), dates::todayDayNumber());
        break;
      case FieldType::Time:
        slot::setInt(d.dataType, item.data.data(), dates::nowTimeMs());
        break;
      case FieldType::DateTime:  // the zero date and time, 30 December 1899 00:00
        // The value is a day number multiplied by the milliseconds of a day, stored as a double.
        slot::setDouble(item.data.data(), static_cast<double>(dates::kZeroDateDay) * dates::kMsPerDay);
        break;
      default:
        break;
    }
  }
  return b;
}

// Both are the same, because the place of a new record is decided by the selected order when it is
// posted.
void TSmartTable::append() { insert(); }

void TSmartTable::insert() {
  checkActive();
  // A pending record is posted, not discarded as in navigation. If that post fails, the exception
  // ends the call before a new record is begun.
  if (state_ != TDataSetState::dsBrowse) post();
  if (!canModify()) raiseTableError(tablemsg::kReadOnlyDataset);
  if (beforeInsert) beforeInsert(*this);
  edit_ = newRecordBuffers();
  // Must precede onNewRecord, whose handler fills fields through editItem, and that refuses writes
  // while browsing.
  state_ = TDataSetState::dsInsert;
  if (onNewRecord) onNewRecord(*this);
  if (afterInsert) afterInsert(*this);
}

void TSmartTable::edit() {
  checkActive();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  try {
    if (!canModify()) raiseTableError(tablemsg::kReadOnlyDataset);
    checkRecord();
    if (beforeEdit) beforeEdit(*this);
    // The state changes only after this copy succeeded, so a failure leaves the table browsing.
    edit_ = deepCopy(current_);
  } catch (const std::exception& e) {
    if (onEditError) onEditError(*this, e);
    throw;
  }
  state_ = TDataSetState::dsEdit;
  if (afterEdit) afterEdit(*this);
}

void TSmartTable::cancel() {
  checkActive();
  if (state_ == TDataSetState::dsBrowse) return;
  if (beforeCancel) beforeCancel(*this);
  state_ = TDataSetState::dsBrowse;
  edit_.clear();
  // insert() never moved the cursor, so cancelling a new record returns to the one that was
  // current before.
  readCurrent();
  if (afterCancel) afterCancel(*this);
}

void TSmartTable::placeInView(const TRecordPair& pair) {
  // The view is the selected order, perhaps narrowed: the record goes where the order has it
  // among the records the view holds.
  const TOrderList& order = io_->list(selectedList_);
  int at = io_->positionOf(selectedList_, pair.recno);
  // Walks the full order up to the record and counts how many view entries are passed. With order
  // 5, 2, 9, 7, 4 and view 5, 9, 4, record 7 stands at 3; the walk matches 5 and 9, so j is 2 and
  // the view becomes 5, 9, 7, 4. This works because the view keeps the sequence of the order. A
  // record missing from the order goes to the end.
  size_t j = 0;
  if (at < 0) {
    j = view_.size();
  } else {
    for (int i = 0; i < at && j < view_.size(); ++i)
      if (order[static_cast<size_t>(i)].recno == view_[j].recno) ++j;
  }
  view_.insert(view_.begin() + static_cast<long>(j), pair);
  cur_ = static_cast<int>(j);
}

void TSmartTable::removeFromView(int32_t recno) {
  int pos = viewPosOf(recno);
  // cur_ is left as it is; post and deleteRecord set it afterwards.
  if (pos >= 0) view_.erase(view_.begin() + pos);
}

void TSmartTable::post() {
  checkActive();
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
    raiseTableError(tablemsg::kNotEditing);
  try {
    if (!canModify()) raiseTableError(tablemsg::kReadOnlyDataset);
    if (beforePost) beforePost(*this);
    // Brings the view in line with the storage before it changes, since placeInView compares the
    // two entry by entry.
    ensureFresh();
    if (state_ == TDataSetState::dsInsert) {
      int32_t recno;
      {
        auto lock = database_->ioLock();
        recno = io_->append(edit_);
      }
      TRecordPair pair{io_->recordItems().at(static_cast<size_t>(recno)).position, recno};
      placeInView(pair);
    } else {
      int32_t recno = view_.at(static_cast<size_t>(cur_)).recno;
      {
        auto lock = database_->ioLock();
        io_->update(recno, edit_);
      }
      TRecordPair pair = view_[static_cast<size_t>(cur_)];
      // An update can change key fields and so the record's place in the order. It is taken out
      // and placed anew, and placeInView moves the cursor along with it.
      removeFromView(recno);
      placeInView(pair);
    }
  } catch (const std::exception& e) {
    // The handler is told, then the exception goes on. State and edit_ are unchanged at this
    // point, so the values can be corrected and posted again.
    if (onPostError) onPostError(*this, e);
    throw;
  }
  state_ = TDataSetState::dsBrowse;
  edit_.clear();
  bof_ = eof_ = false;
  readCurrent();
  if (afterPost) afterPost(*this);
  notifyDetails();
}

void TSmartTable::deleteRecord() {
  checkActive();
  // A record that was never posted has nothing in storage to remove, so cancelling is enough.
  if (state_ == TDataSetState::dsInsert) {
    cancel();
    return;
  }
  try {
    if (!canModify()) raiseTableError(tablemsg::kReadOnlyDataset);
    checkRecord();
    if (beforeDelete) beforeDelete(*this);
    ensureFresh();
    // Checked again because the refresh may have left the view empty.
    checkRecord();
    int32_t recno = view_.at(static_cast<size_t>(cur_)).recno;
    {
      auto lock = database_->ioLock();
      io_->remove(recno);
    }
    removeFromView(recno);
  } catch (const std::exception& e) {
    if (onDeleteError) onDeleteError(*this, e);
    throw;
  }
  state_ = TDataSetState::dsBrowse;
  edit_.clear();
  setCurrent(cur_);  // the same position, or the new last record
  if (afterDelete) afterDelete(*this);
  notifyDetails();
}

void TSmartTable::appendRecord(const std::vector<com::Variant>& values) {
  checkActive();
  if (values.size() > fields_.size()) raiseTableError(tablemsg::kFieldValuesCount);
  append();
  try {
    // Fewer values than fields are accepted. Fields without a value, or with an empty one, keep
    // the defaults from newRecordBuffers.
    for (size_t i = 0; i < values.size(); ++i)
      if (!values[i].isEmpty()) fields_[i].setValue(values[i]);
    post();
  } catch (...) {
    // Drops the half-filled record; if post() had already returned to browsing, cancel() does
    // nothing.
    cancel();
    throw;
  }
}

}  // namespace fis::engine
