// The manager's view of the catalogue "AccountManage.dat": the account-set rows of
// "SetManage", the default link of "System" and the manager users of "PasswordManage". The
// file is opened with the build's catalogue password (kept scrambled) and never created.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fis::engine::catalogue {
class Catalogue;
}

namespace fis::manager {

// Fstate values.
inline constexpr int kStateActive = 0, kStateRecycled = 1, kStateUnreachable = 2;

// One row of "SetManage" (texts in UTF-8, the date an OLE day number).
struct SetRow {
  int32_t recNo = -1;  // where the row is in the table; -1 for a row not yet written
  std::string number, set, setType, dataEntry;
  int level = 1;
  std::string connectString;
  double backupDate = 0;
  std::string edition = "V", server, sysUser, sysPsw, databaseType;
  int state = kStateActive;
  std::string acctPath;
};

// One row of "System".
struct SystemLink {
  std::string actMgr, dbmsName, password, serverName, userId;
  int type = 0;  // 1: SQL Server authentication
};

class CatalogueMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ManagerCatalogue {
 public:
  // <folder>/AccountManage.dat.
  static std::string pathIn(const std::string& folder);
  // Opens the catalogue file; CatalogueMissing when there is no such file, the engine's
  // error for a wrong password or a damaged file.
  explicit ManagerCatalogue(const std::string& file);
  virtual ~ManagerCatalogue();

  const std::string& file() const { return file_; }
  std::string folder() const;

  // The manager's login: the name trimmed and upper-cased, the password as typed.
  bool login(const std::string& user, const std::string& password) const;
  // The row of `user` whose password matches the trimmed `oldPassword` gets the stored form
  // of the trimmed `newPassword`. False when there is no such row; a failed save raises.
  bool changePassword(const std::string& user, const std::string& oldPassword, const std::string& newPassword);

  // Rows in table order: `listed` those outside the recycle bin, else those in it.
  std::vector<SetRow> rows(bool listed) const;
  std::vector<SetRow> allRows() const;
  std::optional<SetRow> row(int32_t recNo) const;
  // Appends a row; returns it with its record number.
  virtual SetRow append(const SetRow& row);
  // Writes every column of `row` into the row at row.recNo, in place.
  virtual void update(const SetRow& row);
  void setState(int32_t recNo, int state);
  void remove(int32_t recNo);

  // The first "System" row; nothing when the table has none.
  std::optional<SystemLink> firstSystemLink() const;
  // Writes the link into every row with FActMgr '1'; returns how many.
  int saveSystemLink(const SystemLink& link);

 private:
  std::string file_;
  std::unique_ptr<engine::catalogue::Catalogue> cat_;
};

// Today as an OLE day number (local time, day only).
double todayOle();

}  // namespace fis::manager
