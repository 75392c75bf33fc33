// coDspCore: the data-access object. Every data call of the system ends here: a session
// token names one account set of the catalogue, the object keeps a connection to that
// account set's database and runs the call on it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AccountSet.h"
#include "Dispatch.h"
#include "DspBackend.h"
#include "SqlLink.h"

namespace fis::dsp {

extern const char* const kDspProgId;  // "Hallex.coDspCore"

class coDspCore : public com::DispatchImpl<coDspCore> {
 public:
  coDspCore();
  ~coDspCore() override;
  static const com::MethodTable<coDspCore>& methods();
  std::string className() const override { return "coDspCore"; }

  // IcoDspCore, in dispatch-id order (201-227). Each takes the call's argument list; out
  // arguments are written back into it.
  com::Variant GetDBConfig(com::VariantList& a);
  com::Variant GetFieldsType(com::VariantList& a);
  com::Variant GetMaxID(com::VariantList& a);
  com::Variant AlterMultiData(com::VariantList& a);
  com::Variant GetDataBySQL(com::VariantList& a);
  com::Variant GetSPFieldsType(com::VariantList& a);
  com::Variant UpdateData(com::VariantList& a);
  com::Variant SQLCmd(com::VariantList& a);
  com::Variant ExecMultiSQL(com::VariantList& a);
  com::Variant GetDataBySP(com::VariantList& a);
  com::Variant UpdateWithCmd(com::VariantList& a);
  com::Variant GetStreamBySQL(com::VariantList& a);
  com::Variant GetStreamBySP(com::VariantList& a);
  com::Variant GetK3Info(com::VariantList& a);
  com::Variant GetDataWithCnn(com::VariantList& a);
  com::Variant CheckCnt(com::VariantList& a);
  com::Variant KillCurProcess(com::VariantList& a);
  com::Variant GetSrvTime(com::VariantList& a);
  com::Variant UserLogin(com::VariantList& a);
  com::Variant SetRemote(com::VariantList& a);
  com::Variant DesRemote(com::VariantList& a);
  com::Variant SetManualTrans(com::VariantList& a);
  com::Variant GetMaxIDWithCnn(com::VariantList& a);
  com::Variant GetDocCode(com::VariantList& a);
  com::Variant GetLimitData(com::VariantList& a);
  com::Variant GetDataList(com::VariantList& a);
  com::Variant GetDBBackInfo(com::VariantList& a);

  // State a host (the application server) reads.
  bool manualTrans() const { return manualTrans_; }
  const std::string& configFolder() const { return configFolder_; }
  // How many times the main connection was opened (for tests of "connects once").
  int mainConnects() const { return mainConnects_; }

 private:
  // Connections (Part of the object's state).
  com::Variant loadDBConfig(const std::string& path);
  void selectConnection(const std::string& token);
  int decodeDBToken(const std::string& token);
  int tokenIndex(const std::string& token);
  void setUpConnection(SqlLinkPtr& link, const ConnectionSpec& spec);
  // `reopen`: a closed or failed connection of the same text is set up again (query calls).
  bool selectSecondConnection(const std::string& cnnText, bool reopen);
  std::string folder() const;
  int accountSetCount() const { return static_cast<int>(accountSets_.size()); }

  // Work on the main connection.
  SqlLink& main();
  void beginWork();
  void commitWork();
  void rollbackWork();
  // BeginWork, the body, CommitWork; RollbackWork and the error passed on when it fails.
  void inWork(const std::function<void()>& body);
  void runStatement(const std::string& sql);
  void runStatements(const com::Variant& list);
  int64_t countRows(const std::string& sql);
  com::Variant pagedRead(const std::string& sql, int32_t begin, int32_t n, int32_t* count, int32_t* total);
  void applyDelta(const com::Variant& delta, const std::string& table, const std::string& keys,
                  const std::string& noUpdate);
  com::Variant dataBySP(const com::VariantList& a);
  com::Variant streamOf(const com::Variant& packet);
  com::Variant maxIdOn(SqlLink& link, const std::string& table, const std::string& field, const std::string& cnd);
  com::Variant reserveCodes(int32_t formId, int32_t type, int32_t num);
  SqlLink& numberLink();

  std::string lastToken_;
  std::string configFolder_;
  std::vector<AccountSetRec> accountSets_;
  bool accountSetsLoaded_ = false;
  bool manualTrans_ = false;
  SqlLinkPtr main_;
  std::optional<ConnectionSpec> mainSpec_;
  SqlLinkPtr numbers_;  // the autocommit session of the number reservation
  std::optional<ConnectionSpec> numbersSpec_;
  std::string lastCnnText_;
  SqlLinkPtr second_;
  int mainConnects_ = 0;
};

com::DispatchPtr createDspCore();

}  // namespace fis::dsp
