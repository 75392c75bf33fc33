/*
 * Turns the database type text of a login into the backend that serves it, and holds the name rule
 * both backends apply before they create or restore a database.
 */
#include "AcctAdmin.h"

#include "AccountSetSchema.h"
#include "FirebirdAdmin.h"
#include "MssqlAdmin.h"
#include "OdbcSqlExecutor.h"
#include "Strings.h"

namespace fis::manager {

bool isFirebirdType(const std::string& databaseType) { return text::sameText(text::trim(databaseType), kTypeFirebird); }

bool plainDatabaseName(const std::string& name) { return schema::validAccountSetName(name); }

std::unique_ptr<AcctAdmin> makeAdmin(const ServerLogin& login) {
  if (isFirebirdType(login.databaseType)) return std::make_unique<FirebirdAdmin>(login);
  const std::string t = text::trim(login.databaseType);
  // Both SQL Server types share one backend, which takes ownership of its executor.
  if (text::sameText(t, kTypeSql2000) || text::sameText(t, kTypeSql70))
    return std::make_unique<MssqlAdmin>(login, std::make_unique<OdbcSqlExecutor>(login));
  throw AdminError("Unknown database type \"" + login.databaseType + "\"");
}

}  // namespace fis::manager
