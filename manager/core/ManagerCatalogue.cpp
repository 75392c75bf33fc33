/*
 * Reads and edits the catalogue's tables with short-lived cursors: a method that touches rows
 * opens its own table and drops it on return, so only the open Catalogue and the file path last
 * between calls. A set row travels as a SetRow, filled by readRow and stored by writeRow, and is
 * found again by its record number, which is the table's bookmark. Changes to an existing row go
 * through editRecord, which posts or cancels; append does the same by hand.
 */
#include "ManagerCatalogue.h"

#include <filesystem>

#include "AccountSetSchema.h"
#include "Catalogue.h"
#include "ManagerPassword.h"
#include "Strings.h"
#include "XorText.h"

namespace fis::manager {

namespace cat = engine::catalogue;
using engine::TSmartTable;

namespace {

// States 0 and 2 pass, so an unreachable set stays in the list; a row with state 1 falls to
// kBinFilter.
constexpr const char* kListedFilter = "FState<>1";
constexpr const char* kBinFilter = "FState=1";
constexpr const char* kActMgrFilter = "FActMgr='1'";

std::string str(TSmartTable& t, const char* f) { return t.fieldByName(f).asString(); }

// Keep the columns in step with writeRow: update rewrites them all, so one missing here would be
// stored with SetRow's default after a read, change and update.
SetRow readRow(TSmartTable& t) {
  SetRow r;
  r.recNo = t.bookmark();
  r.number = str(t, "Fnumber");
  r.set = str(t, "Fset");
  r.setType = str(t, "FsetType");
  r.dataEntry = str(t, "FDataEntry");
  r.level = static_cast<int>(t.fieldByName("FLevel").asInteger());
  r.connectString = str(t, "FConnectString");
  r.backupDate = t.fieldByName("FbackupDateTime").asDateTime();
  r.edition = str(t, "Fedition");
  r.server = str(t, "FServer");
  r.sysUser = str(t, "FSysUser");
  r.sysPsw = str(t, "FSysPsw");
  r.databaseType = str(t, "FDatabaseType");
  r.state = static_cast<int>(t.fieldByName("Fstate").asInteger());
  r.acctPath = str(t, "FAcctPath");
  return r;
}

// recNo is left out because it is the row's place, not a column. The caller starts the edit or
// append first and posts afterwards.
void writeRow(TSmartTable& t, const SetRow& r) {
  t.fieldByName("Fnumber").setAsString(r.number);
  t.fieldByName("Fset").setAsString(r.set);
  t.fieldByName("FsetType").setAsString(r.setType);
  t.fieldByName("FDataEntry").setAsString(r.dataEntry);
  t.fieldByName("FLevel").setAsInteger(r.level);
  t.fieldByName("FConnectString").setAsString(r.connectString);
  t.fieldByName("FbackupDateTime").setAsDateTime(r.backupDate);
  t.fieldByName("Fedition").setAsString(r.edition);
  t.fieldByName("FServer").setAsString(r.server);
  t.fieldByName("FSysUser").setAsString(r.sysUser);
  t.fieldByName("FSysPsw").setAsString(r.sysPsw);
  t.fieldByName("FDatabaseType").setAsString(r.databaseType);
  t.fieldByName("Fstate").setAsInteger(r.state);
  t.fieldByName("FAcctPath").setAsString(r.acctPath);
}

// Runs `f` on the row's record; a failure cancels the edit, so the row keeps its old values.
template <class F>
void editRecord(TSmartTable& t, int32_t recNo, F f) {
  // Positioning and edit() stand outside the try: if either throws, there is no running edit to
  // cancel.
  t.gotoBookmark(recNo);
  t.edit();
  try {
    f(t);
    t.post();
  } catch (...) {
    t.cancel();
    throw;
  }
}

}  // namespace

double todayOle() { return static_cast<double>(schema::todayDayNumber()); }

std::string ManagerCatalogue::pathIn(const std::string& folder) {
  return (std::filesystem::path(folder) / cat::kFileName).string();
}

ManagerCatalogue::ManagerCatalogue(const std::string& file) : file_(file) {
  // Anything but a regular file, a directory included, counts as missing, and the engine is not
  // asked to open it.
  if (!std::filesystem::is_regular_file(file)) throw CatalogueMissing(file);
  cat_ = std::make_unique<cat::Catalogue>(file, XorText(scrambledCataloguePassword()));
  // Every table the manager uses must be there: it never makes one.
  for (const char* t : {cat::kPasswordManage, cat::kSetManage, cat::kSystem}) cat_->openTable(t);
}

// Defined here because the header only forward-declares Catalogue, and unique_ptr needs the
// complete type to delete it.
ManagerCatalogue::~ManagerCatalogue() = default;

std::string ManagerCatalogue::folder() const { return std::filesystem::path(file_).parent_path().string(); }

bool ManagerCatalogue::login(const std::string& user, const std::string& password) const {
  const std::string name = text::trim(text::upperAscii(user));
  auto t = cat_->openTable(cat::kPasswordManage);
  for (t->first(); !t->eof(); t->next()) {
    if (text::trim(text::upperAscii(str(*t, "Fuser"))) != name) continue;
    // A mismatch does not end the search: several rows may carry the same name once trimmed and
    // upper-cased, and the password of any of them is accepted.
    if (managerPasswordMatches(str(*t, "Fpassword"), password)) return true;
  }
  return false;
}

bool ManagerCatalogue::changePassword(const std::string& user, const std::string& oldPassword,
                                      const std::string& newPassword) {
  const std::string name = text::trim(text::upperAscii(user));
  const std::string oldPw = text::trim(oldPassword);
  auto t = cat_->openTable(cat::kPasswordManage);
  for (t->first(); !t->eof(); t->next()) {
    if (text::trim(text::upperAscii(str(*t, "Fuser"))) != name) continue;
    // With rows "twice" and " Twice ", the first one whose password matches is changed and the
    // other keeps its own.
    if (!managerPasswordMatches(str(*t, "Fpassword"), oldPw)) continue;
    const std::string stored = makeManagerPassword(text::trim(newPassword));
    editRecord(*t, t->bookmark(), [&](TSmartTable& r) { r.fieldByName("Fpassword").setAsString(stored); });
    return true;
  }
  return false;
}

std::vector<SetRow> ManagerCatalogue::rows(bool listed) const {
  // row, update, setState and remove use these record numbers on an unfiltered table, so a
  // bookmark must mean the same row with and without a filter.
  auto t = cat_->openTable(cat::kSetManage, listed ? kListedFilter : kBinFilter);
  std::vector<SetRow> out;
  for (t->first(); !t->eof(); t->next()) out.push_back(readRow(*t));
  return out;
}

std::vector<SetRow> ManagerCatalogue::allRows() const {
  auto t = cat_->openTable(cat::kSetManage);
  std::vector<SetRow> out;
  for (t->first(); !t->eof(); t->next()) out.push_back(readRow(*t));
  return out;
}

std::optional<SetRow> ManagerCatalogue::row(int32_t recNo) const {
  auto t = cat_->openTable(cat::kSetManage);
  if (!t->bookmarkValid(recNo)) return std::nullopt;
  t->gotoBookmark(recNo);
  return readRow(*t);
}

SetRow ManagerCatalogue::append(const SetRow& row) {
  auto t = cat_->openTable(cat::kSetManage);
  t->append();
  try {
    writeRow(*t, row);
    t->post();
  } catch (...) {
    t->cancel();
    throw;
  }
  // After post the cursor stands on the new row, so this returns it as stored, with the recNo the
  // caller's copy lacked.
  return readRow(*t);
}

void ManagerCatalogue::update(const SetRow& row) {
  auto t = cat_->openTable(cat::kSetManage);
  editRecord(*t, row.recNo, [&](TSmartTable& r) { writeRow(r, row); });
}

void ManagerCatalogue::setState(int32_t recNo, int state) {
  // Opened without a filter: under kListedFilter, a change from 0 to 1 would move the row out of
  // the filter being used.
  auto t = cat_->openTable(cat::kSetManage);
  editRecord(*t, recNo, [&](TSmartTable& r) { r.fieldByName("Fstate").setAsInteger(state); });
}

void ManagerCatalogue::remove(int32_t recNo) {
  auto t = cat_->openTable(cat::kSetManage);
  t->gotoBookmark(recNo);
  t->deleteRecord();
}

std::optional<SystemLink> ManagerCatalogue::firstSystemLink() const {
  auto t = cat_->openTable(cat::kSystem);
  t->first();
  if (t->eof()) return std::nullopt;
  SystemLink l;
  l.actMgr = str(*t, "FActMgr");
  l.dbmsName = str(*t, "FDBMSName");
  l.password = str(*t, "FPassword");
  l.serverName = str(*t, "FServerName");
  l.userId = str(*t, "FUserID");
  l.type = static_cast<int>(t->fieldByName("FType").asInteger());
  return l;
}

int ManagerCatalogue::saveSystemLink(const SystemLink& link) {
  auto t = cat_->openTable(cat::kSystem, kActMgrFilter);
  int n = 0;
  for (t->first(); !t->eof(); t->next()) {
    // FActMgr, the filter's own column, is not written, so an edited row stays in the filter. Each
    // row is posted by itself: a failure leaves the earlier rows with the new link.
    editRecord(*t, t->bookmark(), [&](TSmartTable& r) {
      r.fieldByName("FDBMSName").setAsString(link.dbmsName);
      r.fieldByName("FServerName").setAsString(link.serverName);
      r.fieldByName("FUserID").setAsString(link.userId);
      r.fieldByName("FPassword").setAsString(link.password);
      r.fieldByName("FType").setAsInteger(link.type);
    });
    ++n;
  }
  return n;
}

}  // namespace fis::manager
