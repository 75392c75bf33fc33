// The catalogue "AccountManage.dat" through the table engine: the active account sets and
// the backup records.
#include "table/Catalogue.h"
#include "DataPacket.h"
#include "PlatformBackend.h"

namespace fis::dsp {

namespace {

using engine::catalogue::Catalogue;

// The catalogue password is the build's setting, shared with the account-set manager.
std::string cataloguePassword() { return engine::catalogue::buildPassword(); }

class CatalogueBackInfo : public BackInfoStore {
 public:
  explicit CatalogueBackInfo(const std::string& path) : cat_(path, cataloguePassword()) {}
  std::vector<BackInfoRow> rows(int32_t dbType) override {
    std::vector<BackInfoRow> out;
    for (const auto& r : cat_.backups(dbType))
      out.push_back({r.interId, r.accountName, r.fileName, r.path, r.backDate, r.restoreNum, r.dbType});
    return out;
  }
  com::Variant packet(int32_t dbType) override {
    using dataset::FieldType;
    dataset::DataPacket p;
    p.fields = {{.name = "FinterID", .type = FieldType::Integer},    {.name = "FAccountName", .type = FieldType::String, .size = 100},
                {.name = "FFileName", .type = FieldType::String, .size = 255}, {.name = "FPath", .type = FieldType::String, .size = 255},
                {.name = "FBackDate", .type = FieldType::DateTime},  {.name = "FRestoreNum", .type = FieldType::Integer},
                {.name = "FDBType", .type = FieldType::Integer}};
    for (const auto& r : rows(dbType))
      p.rows.push_back({com::Variant(r.interId), com::Variant(r.accountName), com::Variant(r.fileName), com::Variant(r.path),
                        com::Variant::fromDate(r.backDate), com::Variant(r.restoreNum), com::Variant(r.dbType)});
    return p.toVariant();
  }
  void append(const BackInfoRow& r) override { cat_.appendBackup(r.dbType, r.accountName, r.fileName, r.path); }
  void remove(int32_t dbType, int32_t interId) override { cat_.deleteBackup(dbType, interId); }
  void countRestore(int32_t dbType, int32_t interId) override { cat_.countRestore(dbType, interId); }

 private:
  Catalogue cat_;
};

}  // namespace

std::vector<AccountSetRec> PlatformBackend::activeAccountSets(const std::string& path) {
  Catalogue cat(path, cataloguePassword());
  std::vector<AccountSetRec> out;
  for (const auto& r : cat.activeAccountSets())
    out.push_back({r.server, r.dataEntry, r.sysUser, r.sysPsw, r.set, r.number, r.databaseType});
  return out;
}

std::unique_ptr<BackInfoStore> PlatformBackend::openBackInfo(const std::string& path) {
  return std::make_unique<CatalogueBackInfo>(path);
}

}  // namespace fis::dsp
