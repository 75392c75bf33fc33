// TDBCore: what a script reaches data through. It reads the script context array, holds the
// data-access object (the local server or the remote connector, both with the same data
// methods) and the session token, forwards data calls by name, shows messages through the
// message service, runs nested scripts on a second script host object and generates insert
// procedures. Scripts create it as TDBCore.Create(Params); the main program creates it
// directly for formulas.
#pragma once

#include <string>

#include "Dispatch.h"

namespace fis::script {

class FormulaMemo;
struct FormulaPeriod;

using com::DispatchPtr;
using com::Variant;

// Items of the script context array.
enum ContextItem {
  kCtxCreateOwn = 0, kCtxDataAccess = 1, kCtxToken = 2, kCtxHost = 3, kCtxRemote = 4, kCtxSrvCon = 5,
  kCtxPort = 6, kCtxDefaultCnn = 7, kCtxScriptToken = 8, kCtxCaption = 9, kCtxDebug = 10, kCtxDBType = 11,
  kCtxExecPath = 12, kCtxAppHandle = 13,
};

extern const char* const kInvalidParams;      // "参数无效."
extern const char* const kMissingServer;      // "文件丢失,请重新安装."
extern const char* const kNoUsableColumns;    // "未发现有效的数据列."
extern const char* const kNotImplementedYet;  // "对不起,暂未实现."

class TDBCore {
 public:
  // V: [context, parameters] (bounds 0..2) or the context array alone.
  explicit TDBCore(const Variant& v);
  ~TDBCore();
  TDBCore(const TDBCore&) = delete;
  TDBCore& operator=(const TDBCore&) = delete;

  Variant DefDB() const { return Variant(defDB_); }
  int DBType() const { return dbType_; }
  Variant ExecPath() const { return Variant(execPath_); }
  bool Debug() const { return debug_; }
  void SetDebug(bool d) { debug_ = d; }
  Variant CurHandle() const;
  int AppHandle() const { return appHandle_; }
  const std::string& DefaultCnn() const { return defaultCnn_; }
  const DispatchPtr& DataAccess() const { return dataAccess_; }
  const Variant& Params() const { return params_; }

  Variant GetParams(int i) const;
  std::string GetParamsToString(int i) const;
  int GetParamsToInt(int i) const;

  int ErrorMessage(const std::string& text) const;
  int WarnMessage(const std::string& text) const;
  int ChoiceMessage(const std::string& text) const;
  int WarnChoiceMessage(const std::string& text) const;
  int CheckMessage(const std::string& text) const;
  int InfoMessage(const std::string& text) const;

  Variant _GetDataBySQL(const std::string& sql);
  bool _SQLCmd(const std::string& sql);
  bool _MultiExecSQL(const Variant& statements);
  void _AlterMultiData(const Variant& data);
  void _UpdateData(const std::string& sql, const Variant& delta);
  void _UpdateWithCmd(const Variant& statements, const Variant& delta);
  int _GetMaxID(const std::string& table, const std::string& field, const std::string& condition);
  Variant _GetDocCode(const Variant& formId, const Variant& codeType, const Variant& count);
  Variant _GetDataWithCnn2(const std::string& cnn, const std::string& sql);
  int _GetMaxIDWithCnn(const std::string& table, const std::string& field, const std::string& condition);
  int _GetMaxIDWithCnn2(const std::string& cnn, const std::string& table, const std::string& field,
                        const std::string& condition);
  bool _CheckCnt(const std::string& cnn);
  // A page of the query: first record `begin`, `count` rows asked; `outCount` receives the rows
  // returned and `outTotal` the total the server reports (first page only).
  Variant _GetLimitData(const std::string& sql, int begin, int count, int& outCount, int& outTotal);
  Variant _GetFieldsType(const std::string& sql);
  Variant _GetSPFieldsType(const std::string& sql);

  // A nested run on this object's own script host; `result` receives the script's Params.
  void ExecScript(int scriptType, const Variant& text, const Variant& parameters, Variant& result);
  // Generates and stores "Pr_<table>_Insert"; procName and fieldList receive what was made.
  bool GenInsertProc(std::string& procName, std::string& fieldList, const std::string& tableName,
                     const std::string& excludedFields);
  void InitPeriod();

  // The ledger and report formulas over the period InitPeriod read (see LedgerFormulas.h).
  std::string GetValue(const std::string& formula);
  std::string GetB(const std::string& text);
  std::string ACCT(const std::string& list);
  std::string GETT(const std::string& list);
  std::string GETB(const std::string& list);
  std::string CellPosition(const std::string& report, const std::string& item, const std::string& column);
  // A memo of one recalculation that the formulas read through (nullptr: none). Not owned.
  void SetFormulaMemo(FormulaMemo* memo) { memo_ = memo; }
  FormulaPeriod formulaPeriod() const;

  // The period read by InitPeriod.
  std::string Company;
  int Year = 0, Quarter = 0, Month = 0, PeriodMode = 0, BaseYear = 0, BaseQuarter = 0, BaseMonth = 0;

 private:
  void readContext(const Variant& c);
  Variant call(const char* method, com::VariantList args);
  int message(const std::string& text, int icon, int buttons) const;

  bool createOwn_ = false, useRemote_ = false, debug_ = false;
  std::string defDB_, host_, defaultCnn_, scriptDB_, caption_, execPath_;
  int srvCon_ = 0, conPort_ = 0, dbType_ = 0, appHandle_ = 0;
  DispatchPtr dataAccess_;
  Variant params_;
  DispatchPtr nestedHost_;
  Variant nestedParams_;
  FormulaMemo* memo_ = nullptr;
};

// The SQL Server column type of a field for a generated procedure, or "" when the field is
// left out. Types that are no valid T-SQL column type are mapped to one that is.
std::string insertProcColumnType(int fieldType, int size, int precision);

}  // namespace fis::script
