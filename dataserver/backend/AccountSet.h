// One account set of the catalogue, as GetDBConfig lists it.
#pragma once

#include <string>
#include <vector>

#include "Variant.h"

namespace fis::dsp {

struct AccountSetRec {
  std::string server;        // FServer
  std::string dataEntry;     // FDataEntry: the database name
  std::string sysUser;       // FSysUser
  std::string sysPsw;        // FSysPsw
  std::string set;           // FSet: the account-set name
  std::string number;        // FNumber: the account-set code
  std::string dataBaseType;  // FDataBaseType: "SQL Server 2000" or "FireBird"

  bool isFirebird() const;  // "FireBird" in any case
  com::Variant toVariant() const;  // the 7-text array
};

// The counted array GetDBConfig answers (bounds 0..n, slot n empty); Null for no rows.
com::Variant accountSetList(const std::vector<AccountSetRec>& rows);

}  // namespace fis::dsp
