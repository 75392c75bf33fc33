// A table of an engine database as a cursor: open and close, the order of an index or the
// physical order, navigation, bookmarks, editing, filters, Locate and Lookup, and the range
// of a master table.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FieldDef.h"
#include "SmartField.h"
#include "filter/FilterParser.h"
#include "storage/SmartTableIO.h"

namespace fis::engine {

class TSmartDatabase;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TLocateOption : int { loCaseInsensitive = 1, loPartialKey = 2 };

// An index as the table publishes it: the key field names joined by ",".
struct TSmartIndexInfo {
  std::string name;
  std::string fields;
  TTDIndexOptions options = 0;
};

using TBookmark = int32_t;  // the record number

class TSmartTable : private TTableListener {
 public:
  using NotifyEvent = std::function<void(TSmartTable&)>;
  using ErrorEvent = std::function<void(TSmartTable&, const std::exception&)>;
  using FilterRecordEvent = std::function<bool(TSmartTable&)>;  // true: accept
  using ProgressEvent = std::function<void(TSmartTable&, int percent)>;

  TSmartTable();
  ~TSmartTable() override;
  TSmartTable(const TSmartTable&) = delete;
  TSmartTable& operator=(const TSmartTable&) = delete;

  // Where the table lives.
  const std::string& databaseName() const { return databaseName_; }
  void setDatabaseName(const std::string& value);  // clears TableName and IndexName
  const std::string& sessionName() const { return sessionName_; }
  void setSessionName(const std::string& value);
  TSmartDBMediumType mediumType() const { return mediumType_; }
  void setMediumType(TSmartDBMediumType value);
  const std::string& tableName() const { return tableName_; }
  void setTableName(const std::string& value);
  const std::string& indexName() const { return indexName_; }
  void setIndexName(const std::string& value);  // rebuilds the view when open
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool value);
  TSmartDatabase* database() const { return database_; }

  // Filtering.
  const std::string& filter() const { return filter_; }
  void setFilter(const std::string& utf8Text);
  bool filtered() const { return filtered_; }
  void setFiltered(bool value);
  int filterOptions() const { return filterOptions_; }  // foCaseInsensitive, foNoPartialCompare
  void setFilterOptions(int value);
  FilterRecordEvent onFilterRecord;
  ProgressEvent onFilterProgress;
  bool findFirst();
  bool findNext();
  bool findPrior();
  bool findLast();

  // Master-detail: the first key fields of the selected index follow the master's fields
  // (names separated by ";").
  TSmartTable* masterSource() const { return master_; }
  void setMasterSource(TSmartTable* master);  // "Circular datalinks are not allowed"
  const std::string& masterFields() const { return masterFields_; }
  void setMasterFields(const std::string& value);

  // State.
  void open();
  void close();
  bool active() const { return state_ != TDataSetState::dsInactive; }
  void setActive(bool value) { value ? open() : close(); }
  TDataSetState state() const { return state_; }
  bool canModify() const;

  // Definitions, made anew from the file at open.
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  TSmartField& field(int i);
  TSmartField& fieldByName(const std::string& name);  // "Field '%s' not found"
  TSmartField* findField(const std::string& name);
  const TSmartFieldDef& fieldDef(int i) const;
  dataset::FieldDefs fieldDefs() const;
  std::vector<TSmartIndexInfo> indexDefs() const;

  // Navigation over the view.
  void first();
  void last();
  void next();
  void prior();
  int moveBy(int distance);
  bool eof() const { return eof_; }
  bool bof() const { return bof_; }
  bool isEmpty() const { return view_.empty(); }
  int recordCount() const { return static_cast<int>(view_.size()); }
  int recNo() const;
  void setRecNo(int value);
  // "No records" when there is no current record.
  void checkRecord() const;

  // Bookmarks are record numbers.
  TBookmark bookmark() const;
  void gotoBookmark(TBookmark b);  // "Bookmark not found"
  bool bookmarkValid(TBookmark b) const;

  // Editing.
  void append();
  void insert();
  void edit();
  void post();
  void cancel();
  void deleteRecord();
  void refresh();
  // Appends a record with the given values in field order and posts it.
  void appendRecord(const std::vector<com::Variant>& values);

  // Locate and Lookup: several key fields are separated by ";" and take a Variant array.
  bool locate(const std::string& keyFields, const com::Variant& keyValues, int options = 0);
  com::Variant lookup(const std::string& keyFields, const com::Variant& keyValues,
                      const std::string& resultFields);

  NotifyEvent beforeOpen, afterOpen, beforeClose, afterClose, beforeScroll, afterScroll;
  NotifyEvent beforeInsert, afterInsert, beforeEdit, afterEdit, beforePost, afterPost;
  NotifyEvent beforeCancel, afterCancel, beforeDelete, afterDelete, onNewRecord;
  ErrorEvent onPostError, onEditError, onDeleteError;

  // The active record's buffers (the edited one while editing or inserting).
  const TFieldBufferItem& activeItem(int field) const;
  // For field writes: "Dataset not in edit or insert mode" while browsing.
  TFieldBufferItem& editItem(int field);

  // Called by the database.
  void connectionChanged() {}
  void databaseFreed(TSmartDatabase* db);

 private:
  // The fields as the filter parser looks them up.
  struct FieldLookup : FilterFields {
    const TSmartTable* table = nullptr;
    std::optional<FilterField> findField(std::string_view name) const override;
  };
  // TTableListener: another process changed the table and the storage lists were rebuilt.
  void tableReloaded() override { stale_ = true; }

  int selectedList() const { return selectedList_; }
  void checkActive() const;
  void checkInactive() const;
  void selectOrder();
  void rebuildBaseView();
  void rebuildView();
  void applyFilter();
  bool acceptRecord(TFieldBuffers& buffers);
  void readCurrent();
  void readInto(int viewPos, TFieldBuffers& buffers);
  void setCurrent(int pos);
  void afterMove();
  void ensureFresh();
  int viewPosOf(int32_t recno) const;
  void placeInView(const TRecordPair& pair);
  void removeFromView(int32_t recno);
  TFieldBuffers newRecordBuffers() const;
  void notifyDetails();
  void masterChanged();
  void applyRange(bool switchFilterOff);
  void cancelRange();
  std::vector<int> fieldNumbers(const std::string& names) const;
  std::vector<com::Variant> keyValueList(const com::Variant& values, size_t count) const;
  std::optional<int> findKey(const std::vector<int>& fields, const std::vector<com::Variant>& values,
                             int options);
  bool findFrom(int start, int step);
  void checkBrowse() const;

  std::string databaseName_, sessionName_, tableName_, indexName_;
  TSmartDBMediumType mediumType_ = mtDisk;
  bool readOnly_ = false;
  std::string filter_;
  bool filtered_ = false;
  int filterOptions_ = 0;
  TSmartTable* master_ = nullptr;
  std::vector<TSmartTable*> details_;
  std::string masterFields_;
  bool rangeActive_ = false;

  TDataSetState state_ = TDataSetState::dsInactive;
  TSmartDatabase* database_ = nullptr;
  TSmartTableIO* io_ = nullptr;
  std::vector<TSmartField> fields_;
  int selectedList_ = 0;  // 0 physical, i + 1 index i
  TOrderList view_;
  int cur_ = -1;
  bool bof_ = true, eof_ = true;
  TFieldBuffers current_;
  TFieldBuffers edit_;
  FieldLookup lookup_;
  std::unique_ptr<TFilterParser> parser_;
  bool stale_ = false;
  // Read by the fields instead of the active record while a filter or Lookup looks at
  // another record.
  const TFieldBuffers* override_ = nullptr;
};

}  // namespace fis::engine
