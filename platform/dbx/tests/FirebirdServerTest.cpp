// The connection suite against a Firebird server, when one is configured:
//   FISCANA_FB_SERVER           "host" or "host/port"
//   FISCANA_FB_SERVER_DIR       a folder on the server where test databases may be created
//   FISCANA_FB_SERVER_USER, FISCANA_FB_SERVER_PASSWORD   the login
// Without FISCANA_FB_SERVER and FISCANA_FB_SERVER_DIR every test is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "ConnectionSuite.h"
#include "FirebirdConnection.h"

namespace fis::dbx::testing {

namespace {
const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}
int counter = 0;
}  // namespace

Backend backendUnderTest() {
  Backend b;
  b.name = "firebird-server";
  if (!env("FISCANA_FB_SERVER") || !env("FISCANA_FB_SERVER_DIR")) {
    b.skipReason = "no Firebird server configured (FISCANA_FB_SERVER, FISCANA_FB_SERVER_DIR)";
    return b;
  }
  b.open = [] {
    ConnectionParams p;
    p.kind = kind::Firebird;
    p.host = env("FISCANA_FB_SERVER");
    p.database = std::string(env("FISCANA_FB_SERVER_DIR")) + "/dbx_" + std::to_string(getpid()) + "_" +
                 std::to_string(std::time(nullptr)) + "_" + std::to_string(++counter) + ".fdb";
    if (const char* u = env("FISCANA_FB_SERVER_USER")) p.user = u;
    if (const char* pw = env("FISCANA_FB_SERVER_PASSWORD")) p.password = pw;
    FirebirdConnection::createDatabase(p);
    return openConnection(p);
  };
  b.typesTable =
      "create table T_TYPES (F_INT integer, F_FLOAT double precision, F_NUM numeric(18,4), F_TEXT varchar(40), "
      "F_DATE date, F_STAMP timestamp, F_MEMO blob sub_type text)";
  b.types = {{"F_INT", FieldType::Integer},  {"F_FLOAT", FieldType::Float}, {"F_NUM", FieldType::BCD},
             {"F_TEXT", FieldType::String},  {"F_DATE", FieldType::Date},   {"F_STAMP", FieldType::DateTime},
             {"F_MEMO", FieldType::Memo}};
  b.textTable = "create table T_TEXT (ID integer, S varchar(200), M blob sub_type text)";
  return b;
}

}  // namespace fis::dbx::testing
