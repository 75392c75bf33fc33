// Connection texts of ledger links (lines separated by CR LF: 0 host, 1 database or file,
// 2 workgroup file, 3 user, 4 password, 5 connection kind, 6 account-set name) as the link
// windows build them, and the statement that stores a new link. Pure text work, no data calls.
#pragma once

#include <string>
#include <vector>

namespace fis::reports {

// Ledger system types of zq_Vendor and zq_DBList.
namespace ledger_type {
constexpr int K3Listed = 1;
constexpr int Kis = 2;
constexpr int KisOther = 3;
constexpr int K3Sql = 4;
constexpr int U8 = 5;
constexpr int DemoLedger = 6;  // the demo's own product: embedded Firebird files in DBlib
constexpr int Access = 800;    // 800 and above serve the tax data fetch
}  // namespace ledger_type

// A row of an account-set list (GetK3Info or the server's account table).
struct ListedAccountSet {
  std::string server, dbName, sysUser, sysPwd, acctName;
};

std::string JoinCnnLines(const std::vector<std::string>& lines);
std::vector<std::string> CnnLines(const std::string& text);

// Type 1: host, database, "", user, password, "0", account-set name.
std::string K3ListedCnnText(const ListedAccountSet& row);
// Types 4 and 5: the server text of the server dialog, every line followed by CR LF.
std::string ServerCnnText(int systemType, const std::string& server, bool windowsAuth, const std::string& user,
                          const std::string& password);
// Type 4: the first "Acctctl" (any case) replaced by the database, then the name and the database.
std::string K3SqlCnnText(const std::string& serverText, const std::string& dbName, const std::string& acctName);
// Type 5: line 1 the database, line 6 the account-set name.
std::string U8CnnText(const std::string& serverText, const std::string& dbName, const std::string& acctName);
// Types 2, 3 (kind "101") and 800 (kind "100"): ".", the path, "", user, password, kind, "001",
// each line followed by CR LF.
std::string FileCnnText(const std::string& path, const std::string& user, const std::string& password, bool access);
// Type 6: the file's stem as the database of connection kind 1 (DBlib/<stem>.FDB).
std::string DemoLedgerCnnText(const std::string& stem);

// A chooser's answer: "<connection text>|<entity>" for files, a bare connection text for lists.
// What the new-link window shows after it; `ok` is false for an empty (cancelled) answer.
struct LinkChoice {
  bool ok = false;
  std::string cnnText, name, entity;
};
LinkChoice ApplyChoice(int systemType, const std::string& answer);

// The text with its password line (4) masked, for every place a person sees a link.
std::string MaskedCnnText(const std::string& text);

// The values of a new zq_DBList row, in the table's column order.
struct NewLinkRow {
  long long fid = 0;
  std::string number, entity, cnnText, name;
  std::string vendor, version, type, systemType, db;
  int kmType = 0;
  std::string cyName, cybwb, y, m, dcdc, account, xm;
  std::string compText;  // "<number>|<name>", empty when no company was chosen
};
// "insert into zq_DBList values(...)": 21 values; fid, Fused (0) and FkmType unquoted.
std::string InsertLinkSql(const NewLinkRow& row);

}  // namespace fis::reports
