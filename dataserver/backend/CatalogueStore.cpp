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
  // The filtered records with the table's own field definitions.
  com::Variant packet(int32_t dbType) override {
    auto t = cat_.openTable(engine::catalogue::kDBBackInfo, "FDBType=" + std::to_string(dbType));
    dataset::DataPacket p;
    p.fields = t->fieldDefs();
    for (t->first(); !t->eof(); t->next()) {
      dataset::Row row;
      for (int i = 0; i < t->fieldCount(); ++i) row.push_back(t->field(i).value());
      p.rows.push_back(std::move(row));
    }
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
