/*
 * Holds a template's rows in one client dataset per page and turns edits into change logs that go
 * to the database. OpenEmpty or Load opens the pages, the row methods edit them, and Save sends
 * either one change set per page or, after CopyTo, a single combined request. The pages are tied
 * together by Finterid: rows elsewhere point at a row of the main page, so deleting, checking and
 * saving all look at that page too. Several methods move the dataset cursors, so a caller can't
 * count on its current row surviving them.
 */
#include "TemplateDetails.h"

#include <optional>
#include <set>

#include "DataClient.h"
#include "DataSetHelpers.h"
#include "MessageService.h"
#include "text/Strings.h"

namespace fis::analysis {

namespace {

constexpr const char* kNoMainStruct = "主结构没有记录,或者未录入主序号";

// The page tables have different columns, so a field the dataset lacks is skipped silently. That
// lets setDefaults use one branch for several pages.
void setIfPresent(dataset::ClientDataSet& ds, const char* field, const com::Variant& v) {
  if (dataset::Field* f = ds.findField(field)) f->setValue(v);
}

dataset::Field* interidOf(dataset::ClientDataSet& ds) { return ds.findField("Finterid"); }

// The 主序号 values of 主结构's rows.
std::set<int> mainIds(dataset::ClientDataSet& main) {
  // An inactive dataset or one without Finterid gives an empty set, which makes every checked row
  // count as a bad reference. Rows with a null number add nothing, and duplicates collapse.
  std::set<int> ids;
  if (!main.active()) return ids;
  dataset::Field* f = interidOf(main);
  if (!f) return ids;
  for (main.first(); !main.eof(); main.next())
    if (!f->isNull()) ids.insert(f->asInteger());
  return ids;
}

std::string tableName(int page) { return text::upperAscii(TemplatePageAt(page).table); }

// One table's entry in the combined request: its pending changes first, then the upper-case table
// name. The delta is taken at the time of the call, so pending edits must be settled before it.
com::Variant alterItem(dataset::ClientDataSet& ds, int page) {
  return com::Variant::arrayOf({ds.delta(), com::Variant(tableName(page)), com::Variant(""), com::Variant("")});
}

}  // namespace

TemplateDetails::TemplateDetails() {
  for (int p = 0; p < kTemplatePageCount; ++p) {
    pages_[static_cast<size_t>(p)] = std::make_unique<dataset::ClientDataSet>();
    // The handler captures this and the page index, so it relies on the object staying at its
    // address. While copying_ is set it does nothing, because CopyTo supplies complete rows.
    pages_[static_cast<size_t>(p)]->events().onNewRecord = [this, p](dataset::ClientDataSet& ds) {
      if (!copying_) setDefaults(p, ds);
    };
  }
}

void TemplateDetails::OpenEmpty() {
  for (int p = 0; p < kTemplatePageCount; ++p) app::OpenEmptyTable(page(p), TemplatePageAt(p).table);
  number_.clear();
  name_.clear();
  overwrite_ = false;
}

void TemplateDetails::Load(const std::string& number, const std::string& name) {
  number_ = number;
  name_ = name;
  overwrite_ = false;
  // The pages are opened after number_ is set, so new rows get the number that was loaded.
  for (int p = 0; p < kTemplatePageCount; ++p) app::OpenDataSetBySQL(page(p), DetailSql(p, number));
}

void TemplateDetails::setDefaults(int p, dataset::ClientDataSet& ds) {
  setIfPresent(ds, "FTempNumber", com::Variant(number_));
  if (p == kMainStructPage) {
    setIfPresent(ds, "FTempName", com::Variant(name_));
    setIfPresent(ds, "FVocationType", com::Variant(""));
    setIfPresent(ds, "Finterid", com::Variant(1));
  } else if (p == kStandardPage) {
    setIfPresent(ds, "FVocationType", com::Variant(""));
    setIfPresent(ds, "Fxh", com::Variant(1));
    setIfPresent(ds, "FIndexName", com::Variant("指标"));
  } else if (TemplatePageAt(p).rows == PageRows::Single || p == 7) {
    setIfPresent(ds, "Finterid", com::Variant(1));
  } else {  // 1-5 and 11
    setIfPresent(ds, "Finterid", com::Variant(1));
    setIfPresent(ds, "Fxh", com::Variant(1));
  }
}

bool TemplateDetails::AddRow(int p) {
  dataset::ClientDataSet& ds = page(p);
  if (!ds.active()) return false;
  if (p != kMainStructPage) {
    dataset::ClientDataSet& main = page(kMainStructPage);
    if (!main.active() || main.isEmpty()) {
      app::ShowInfoMsg(kNoMainStruct);
      return false;
    }
  }
  ds.checkBrowseMode();
  // Refuses a second row on a single-row page without showing a message.
  if (TemplatePageAt(p).rows == PageRows::Single && !ds.isEmpty()) return false;
  ds.append();
  ds.post();
  return true;
}

void TemplateDetails::DeleteRow(int p) {
  dataset::ClientDataSet& ds = page(p);
  if (!ds.active() || ds.isEmpty()) return;
  ds.checkBrowseMode();
  // The number is read before the delete, since afterwards the cursor stands on another row or
  // none. It stays unset for other pages and for a null number, and then nothing else is removed.
  std::optional<int> id;
  if (p == kMainStructPage)
    if (dataset::Field* f = interidOf(ds); f && !f->isNull()) id = f->asInteger();
  ds.deleteRecord();
  if (!id) return;
  for (int other = 0; other < kTemplatePageCount; ++other) {
    if (!refersToMainStruct(other)) continue;
    dataset::ClientDataSet& o = page(other);
    dataset::Field* f = o.active() ? interidOf(o) : nullptr;
    if (!f) continue;
    o.checkBrowseMode();
    o.first();
    // Deleting brings the following row under the cursor, so next() is called only when the row
    // was kept. With numbers 1, 2, 2, 3 and id 2, both middle rows go; advancing after each delete
    // would miss the second.
    while (!o.eof()) {
      if (!f->isNull() && f->asInteger() == *id)
        o.deleteRecord();
      else
        o.next();
    }
  }
}

dataset::ClientDataSet& TemplateDetails::rowOf(int p) {
  dataset::ClientDataSet& ds = page(p);
  ds.checkBrowseMode();
  if (ds.isEmpty()) {
    ds.append();
    ds.post();
  }
  ds.first();
  return ds;
}

// Only pages with a badReference text are checked; the others return empty at once. If the main
// page holds 1 and 2, a row with 3 or with null yields the message. The scan stops at the first
// bad row and leaves the cursor there.
std::string TemplateDetails::MainReferenceError(int p) {
  const char* message = TemplatePageAt(p).badReference;
  if (!*message) return {};
  dataset::ClientDataSet& ds = page(p);
  if (!ds.active() || ds.isEmpty()) return {};
  page(kMainStructPage).checkBrowseMode();
  ds.checkBrowseMode();
  const std::set<int> ids = mainIds(page(kMainStructPage));
  dataset::Field* f = interidOf(ds);
  if (!f) return message;
  for (ds.first(); !ds.eof(); ds.next())
    if (f->isNull() || !ids.count(f->asInteger())) return message;
  return {};
}

void TemplateDetails::CopyTo(const std::string& number, const std::string& name) {
  for (int p = 0; p < kTemplatePageCount; ++p) {
    dataset::ClientDataSet& ds = page(p);
    std::vector<dataset::Row> rows;
    if (ds.active()) {
      ds.checkBrowseMode();
      for (ds.first(); !ds.eof(); ds.next()) {
        dataset::Row r;
        // Values are kept by column position, so the reopened table must give its columns in the
        // same order as the dataset being read.
        for (int f = 0; f < ds.fieldCount(); ++f) r.push_back(ds.field(f).value());
        rows.push_back(std::move(r));
      }
    }
    // Reopening empty before appending puts every row in the change log as an insert, including
    // rows that were loaded unchanged. Without this, Save would send only the edits.
    app::OpenEmptyTable(ds, TemplatePageAt(p).table);
    dataset::Field* key = ds.findField("FtempNumber");
    copying_ = true;
    try {
      for (auto& r : rows) {
        if (key && key->index() < static_cast<int>(r.size())) r[static_cast<size_t>(key->index())] = com::Variant(number);
        ds.appendRecord(r);
      }
    } catch (...) {
      // Resets the flag before rethrowing; left set, it would suppress the defaults of every later
      // new row.
      copying_ = false;
      throw;
    }
    copying_ = false;
  }
  number_ = number;
  name_ = name;
  overwrite_ = true;
}

void TemplateDetails::Save() {
  if (overwrite_) {
    saveOverwriting();
    return;
  }
  for (int p = 0; p < kTemplatePageCount; ++p) {
    const std::string bad = MainReferenceError(p);
    if (!bad.empty()) {
      app::ShowInfoMsg(bad);
      // One page's bad reference holds back that page alone; the remaining pages are still saved.
      continue;
    }
    app::SaveTableChanges(page(p), tableName(p));
  }
}

void TemplateDetails::saveOverwriting() {
  std::vector<com::Variant> items;
  std::vector<int> sent;
  for (int p = 0; p < kTemplatePageCount; ++p) {
    // The rows stored under the number go first ...
    dataset::ClientDataSet old;
    app::OpenDataSetBySQL(old, DetailSql(p, number_));
    if (old.active()) {
      // Rows are deleted one at a time so that each stored row is recorded as a deletion in the
      // delta.
      while (!old.isEmpty()) {
        old.first();
        old.deleteRecord();
      }
      if (old.changeCount() > 0) items.push_back(alterItem(old, p));
    }
    // ... then the page's rows, unless they refer to a missing 主结构 row.
    const std::string bad = MainReferenceError(p);
    if (!bad.empty()) {
      app::ShowInfoMsg(bad);
      continue;
    }
    dataset::ClientDataSet& ds = page(p);
    if (!ds.active()) continue;
    ds.checkBrowseMode();
    if (ds.changeCount() > 0) {
      items.push_back(alterItem(ds, p));
      sent.push_back(p);
    }
  }
  // All tables go in one call, each table's deletions ahead of its inserts, so rows with the same
  // keys don't collide.
  if (!items.empty()) app::AlterMultiData(com::Variant::counted(std::move(items)));
  // Logs are merged only after the call returns. If it throws, they and overwrite_ stay as they
  // were, and the next Save builds the full request again.
  for (int p : sent) page(p).mergeChangeLog();
  overwrite_ = false;
}

std::vector<PackageDataSet> TemplateDetails::ExportDataSets(dataset::ClientDataSet& templates) {
  std::vector<PackageDataSet> out;
  for (const ExportTable& t : ExportTables(text::trim(templates.fieldByName("FtempNumber").asString()))) {
    dataset::ClientDataSet rows;
    if (t.page < 0) {
      app::OpenDataSetBySQL(rows, t.selectSql);
      TtempInOut::CopyCurrentRow(templates, rows);
    } else {
      dataset::ClientDataSet& ds = page(t.page);
      ds.checkBrowseMode();
      // The package gets the rows as held, unsaved edits included. The log is merged on the
      // separate dataset below, so the page keeps its pending changes for Save.
      rows.setData(ds.data());
    }
    rows.mergeChangeLog();
    out.push_back({rows.data(), t.selectSql, t.deleteSql});
  }
  return out;
}

}  // namespace fis::analysis
