// ClientDataSet: an in-memory table loaded from a data packet (or created from field
// definitions), browsed with a cursor and edited with a change log whose delta goes to the
// data-access server. Clones share the records and the change log but have their own cursor,
// filter and index.
//
//   ClientDataSet cds;
//   cds.setData(server.GetDataBySQL(...));
//   cds.edit(); cds.fieldByName("FName").setAsString("x"); cds.post();
//   Variant delta = cds.deltaPacket().toVariant();   // after the server applied it:
//   cds.mergeChangeLog();
//
// Moving the cursor, Delete and the change-log operations post a pending edit first.
// Every failure raises DatabaseError and leaves the dataset as it was.
#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "DataPacket.h"
#include "DeltaPacket.h"
#include "Field.h"
#include "FilterExpression.h"

namespace fis::dataset {

enum class DataSetState { Inactive, Browse, Edit, Insert };

using Bookmark = uint64_t;  // 0 is no record

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // a text key matches the beginning of the field
};

struct IndexDef {
  std::string name{};
  std::string fields{};    // "FA;FB"
  bool descending = false;  // the whole index
  bool caseInsensitive = false;
  std::string descFields{};  // fields sorted descending within an ascending index
};

// Notifications of one cursor (the Delphi dataset events). Any of them may be empty.
struct DataSetEvents {
  std::function<void(ClientDataSet&)> onNewRecord;   // after Append/Insert filled the new record with Null
  std::function<void(ClientDataSet&)> beforePost;    // may raise to refuse the post
  std::function<void(ClientDataSet&)> afterPost;
  std::function<void(ClientDataSet&)> beforeDelete;  // may raise to refuse the delete
  std::function<void(ClientDataSet&)> afterDelete;
  std::function<void(ClientDataSet&)> afterScroll;   // the current record changed
  std::function<void(ClientDataSet&)> afterOpen;
  std::function<void(ClientDataSet&)> afterClose;
  std::function<void(ClientDataSet&)> beforeCancel;  // a pending edit or new row is about to go
  std::function<void(ClientDataSet&)> afterCancel;
  std::function<bool(ClientDataSet&)> onFilterRecord;  // with Filtered: false leaves the record out
};

class ClientDataSet {
 public:
  ClientDataSet();
  ~ClientDataSet();
  ClientDataSet(const ClientDataSet&) = delete;
  ClientDataSet& operator=(const ClientDataSet&) = delete;

  // ---- data in and out ----
  void setData(const com::Variant& packet);  // Empty or Null closes and empties the dataset
  void loadFromPacket(DataPacket packet);  // opens; a packet's pending changes become the change log
  // Adds a packet's rows at the end of an open dataset's records, as unchanged rows outside the
  // change log (a packet's own pending changes are not taken; its rows are its current values).
  // The packet must have the dataset's fields: the same names, types and sizes in the same order.
  // Raises DatabaseError (closed dataset, other fields, a bad row) and then changes nothing.
  void appendPacket(const DataPacket& packet);
  // The check appendPacket makes first: raises DatabaseError when the packet cannot be appended.
  void checkAppendable(const DataPacket& packet) const;
  void appendData(const com::Variant& packet);  // Empty or Null adds nothing
  // Current rows in physical order, with the change log; also of a closed dataset that keeps its
  // records. Raises when there is no data.
  DataPacket toPacket() const;
  com::Variant data() const;  // Null for a dataset that has no data
  DeltaPacket deltaPacket() const;  // the changes, in the order of each record's first change
  com::Variant delta() const;  // Null for a dataset that has no data

  // ---- structure ----
  // The definitions createDataSet uses; after a load, those of the data. Editing them does not
  // change an open dataset's structure.
  FieldDefs& fieldDefs() { return fieldDefs_; }
  const FieldDefs& fieldDefs() const { return fieldDefs_; }
  void createDataSet();  // an empty dataset of fieldDefs(); raises when there are none
  void emptyDataSet();   // drops every record and the change log
  // Field objects stay valid for the dataset's life; after a new structure, field i is the
  // new structure's field i.
  int fieldCount() const { return static_cast<int>(defs().size()); }
  Field& field(int index);
  Field* findField(std::string_view name);
  Field& fieldByName(std::string_view name);  // "Field 'X' not found"
  com::Variant fieldValue(std::string_view name) { return fieldByName(name).value(); }

  // ---- state ----
  bool active() const { return state_ != DataSetState::Inactive; }
  void open();   // reopens the data kept by close(); raises when there is none
  void close();  // the records stay for open() and clones; a pending edit is cancelled
  void setActive(bool on) { on ? open() : close(); }
  DataSetState state() const { return state_; }
  void checkBrowseMode();  // posts a pending edit that has assignments, cancels one that has none
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool on) { readOnly_ = on; }
  bool logChanges() const;
  void setLogChanges(bool on);  // off: edits change the data without a change log
  DataSetEvents& events() { return events_; }

  // ---- navigation ----
  void first();
  void last();
  void next();
  void prior();
  int moveBy(int distance);  // the distance moved
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool isEmpty() const;
  int recordCount() const;  // records in the current view (filter applied)
  int recNo() const;        // 1-based position in the view, 0 when empty
  void setRecNo(int recNo);
  Bookmark bookmark() const;
  bool bookmarkValid(Bookmark b) const;
  void gotoBookmark(Bookmark b);  // "Record not found" when it is not in the view
  bool locate(std::string_view keyFields, const com::Variant& keyValues, LocateOptions options = {});
  com::Variant lookup(std::string_view keyFields, const com::Variant& keyValues, std::string_view resultFields);

  // ---- editing ----
  void append();
  void insert();  // before the current record
  void edit();    // on an empty dataset: append
  void post();
  void cancel();
  void deleteRecord();
  void appendRecord(const Row& values);  // append, assign each value (Empty = not assigned), post
  bool modified() const { return bufferModified_; }  // the pending edit has assignments
  UpdateStatus updateStatus() const;  // of the current record

  // ---- change log ----
  int changeCount() const;  // records with a change that the delta carries
  void mergeChangeLog();    // the changes become the unchanged data
  void cancelUpdates();     // back to the data as loaded or last merged
  bool undoLastChange(bool followChange = true);  // false when there is nothing to undo
  void revertRecord();      // undoes every change of the current record

  // ---- filter and index ----
  void setFilter(std::string_view text);
  const std::string& filter() const { return filterText_; }
  void setFiltered(bool on);
  bool filtered() const { return filtered_; }
  void setFilterOptions(FilterOptions o);
  FilterOptions filterOptions() const { return filterOptions_; }
  void addIndex(const IndexDef& def);
  void deleteIndex(std::string_view name);
  const std::vector<IndexDef>& indexDefs() const { return indexDefs_; }
  void setIndexName(std::string_view name);  // "" = physical order
  const std::string& indexName() const { return indexName_; }
  void setIndexFieldNames(std::string_view fields);  // ascending on "FA;FB"; "" = physical order
  const std::string& indexFieldNames() const { return indexFieldNames_; }

  // ---- clones ----
  // This cursor shares `source`'s records and change log. With keepSettings it takes its
  // filter and index too; with reset it starts at the first record, else at source's record.
  void cloneCursor(ClientDataSet& source, bool reset = true, bool keepSettings = false);

  // ---- files and streams (a data packet with the change log) ----
  void saveToFile(const std::string& path) const;
  void loadFromFile(const std::string& path);
  void saveToStream(std::ostream& out) const;
  void loadFromStream(std::istream& in);

  // Rises with every change of the shared records (from this cursor or a clone): for views.
  uint64_t dataVersion() const;

  struct Store;
  struct Record;

 private:
  friend class Field;
  // The structure in use: the data's fields, or the definitions while there is no data.
  const FieldDefs& defs() const;
  const com::Variant& currentValue(int field) const;
  void setBufferValue(int field, const com::Variant& v);

  void requireActive() const;
  void requireData() const;  // open, or closed with its records kept
  void requireBrowsable();
  void attach(std::shared_ptr<Store> store);
  void buildFields();
  void syncView() const;
  void rebuildView() const;
  void moveTo(int pos, bool notify = true);
  void scrolled();
  Record* current() const;
  int viewPosOf(Bookmark id) const;
  std::vector<int> keyFieldIndexes(std::string_view list) const;
  bool recordMatches(const Record& r, const std::vector<int>& keys, const com::Variant& values, LocateOptions o) const;
  bool acceptRecord(const Record& r) const;

  std::shared_ptr<Store> store_;
  FieldDefs fieldDefs_;
  std::deque<Field> fields_;  // grows only, so references to fields stay valid
  DataSetState state_ = DataSetState::Inactive;
  bool readOnly_ = false;
  DataSetEvents events_;

  // cursor
  mutable std::vector<Record*> view_;
  mutable uint64_t viewVersion_ = 0;
  mutable bool viewDirty_ = true;
  mutable Bookmark currentId_ = 0;
  mutable const Record* filterRecord_ = nullptr;  // the record onFilterRecord looks at
  mutable int pos_ = -1;
  bool bof_ = true, eof_ = true;

  // pending edit
  Row buffer_;
  std::vector<bool> bufferAssigned_;
  bool bufferModified_ = false;
  Bookmark insertBefore_ = 0;  // Insert: the record the new one goes before (0 = at the end)
  Bookmark editing_ = 0;       // Edit: the record being edited

  // filter and index
  std::string filterText_;
  bool filtered_ = false;
  FilterOptions filterOptions_;
  FilterExpression filterExpr_;
  std::vector<IndexDef> indexDefs_;
  std::string indexName_, indexFieldNames_;
  struct SortKey {
    int field;
    bool descending;
    bool caseInsensitive;
  };
  std::vector<SortKey> sortKeys_;
};

}  // namespace fis::dataset
