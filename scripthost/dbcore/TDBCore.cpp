/*
 * Connects a script to its data: a context array is unpacked into session settings and a
 * data-access object, and the data methods then forward to that object by method name, with the
 * session token among the arguments. Message boxes, nested script runs and the generation of
 * insert procedures build on the same settings. Formula calls go through a short-lived evaluator
 * that reads back through this object, optionally behind a memo. InitPeriod has to run before
 * formulas, because they take their company and period from the public fields it fills. Failures
 * travel as exceptions, while context items and script parameters that cannot be read fall back to
 * empty text or 0.
 */
#include "TDBCore.h"

#include "LedgerFormulas.h"

#include <cctype>

#include "DataPacket.h"
#include "MessageService.h"
#include "ServerObjects.h"

namespace fis::script {

using com::OleError;
using com::VariantList;

const char* const kInvalidParams = "参数无效.";
const char* const kMissingServer = "文件丢失,请重新安装.";
const char* const kNoUsableColumns = "未发现有效的数据列.";
const char* const kNotImplementedYet = "对不起,暂未实现.";

namespace {

// Conversions that never raise: what cannot be read counts as empty or 0.
std::string textOf(const Variant& v) {
  try {
    return v.toStringOr("");
  } catch (const std::exception&) {
    return "";
  }
}
int intOf(const Variant& v) {
  try {
    return v.isEmptyOrNull() ? 0 : v.toInt32();
  } catch (const std::exception&) {
    return 0;
  }
}
// A value that is no array gives 0, which readContext then rejects as too short.
int highBoundOf(const Variant& v) { return v.isArray() ? v.highBound() : 0; }
const Variant& item(const Variant& arr, int i) { return arr.at(i); }

// A value of an answer as an integer, 0 when it is empty or Null.
int intOrZero(const Variant& v) { return v.isEmptyOrNull() ? 0 : v.toInt32(); }

// Whatever the creation failure was, the caller sees the one kMissingServer text; the original
// reason is dropped.
DispatchPtr createByProgId(const char* progId) {
  try {
    return com::CreateOleObject(progId);
  } catch (const std::exception&) {
    throw std::runtime_error(kMissingServer);
  }
}

}  // namespace

// The two accepted shapes cannot be confused: a pair has high bound 2, while a bare context needs
// at least 11. With a bare context params_ stays empty, so the parameter getters give empty
// values.
TDBCore::TDBCore(const Variant& v) {
  if (v.isArray() && v.highBound() == 2) {
    readContext(v.at(0));
    params_ = v.at(1);
  } else {
    readContext(v);
  }
}

void TDBCore::readContext(const Variant& c) {
  // n is the high bound, and these arrays are declared one past their last used index. Item 11 is
  // therefore read from n = 12 on, item 12 from 13 and item 13 from 14; a shorter context leaves
  // the defaults of those members.
  int n = highBoundOf(c);
  if (n < 11) throw std::runtime_error(kInvalidParams);
  // Flags count as set at exactly 1; another number or unreadable content means off.
  createOwn_ = intOf(item(c, kCtxCreateOwn)) == 1;
  defDB_ = textOf(item(c, kCtxToken));
  host_ = textOf(item(c, kCtxHost));
  useRemote_ = intOf(item(c, kCtxRemote)) == 1;
  srvCon_ = intOf(item(c, kCtxSrvCon));
  conPort_ = intOf(item(c, kCtxPort));
  defaultCnn_ = textOf(item(c, kCtxDefaultCnn));
  scriptDB_ = textOf(item(c, kCtxScriptToken));
  caption_ = textOf(item(c, kCtxCaption));
  debug_ = intOf(item(c, kCtxDebug)) == 1;
  dbType_ = n >= 12 ? intOf(item(c, kCtxDBType)) : 0;
  if (n >= 13) execPath_ = textOf(item(c, kCtxExecPath));
  if (n >= 14) appHandle_ = intOf(item(c, kCtxAppHandle));
  // This comes after the items above because SetRemote passes on the port, connection number and
  // host just read.
  if (createOwn_) {
    dataAccess_ = createByProgId(useRemote_ ? "Sandrel.CntCore" : "Hallex.coDspCore");
    dataAccess_->call("SetRemote", {Variant(1), Variant(conPort_), Variant(srvCon_), Variant(host_)});
  } else {
    // A borrowed object may be absent without an error here: dataAccess_ becomes null and the
    // first data call throws instead.
    const Variant& d = item(c, kCtxDataAccess);
    dataAccess_ = d.isDispatch() ? d.toDispatch() : nullptr;
  }
}

TDBCore::~TDBCore() {
  // Just a remote connection that this object opened itself is released; a borrowed one is still
  // in use by whoever passed it in. Exceptions are swallowed because one leaving a destructor
  // would end the process.
  if (createOwn_ && useRemote_ && dataAccess_) {
    try {
      dataAccess_->call("DesRemote", {Variant(""), Variant(srvCon_)});
    } catch (const std::exception&) {
      // the connection may already be gone
    }
  }
}

// The bounds 0..2 follow the convention of the script arrays: indexes 0 and 1 carry data and slot
// 2 stays empty.
Variant TDBCore::CurHandle() const {
  Variant h = Variant::array(0, 2);
  h.atMut(0) = Variant(dataAccess_);
  h.atMut(1) = Variant(defDB_);
  return h;
}

Variant TDBCore::GetParams(int i) const {
  // A negative index asks for the whole parameter value, whatever its type. The text and integer
  // getters below answer "" and 0 for it instead of trying to convert an array.
  if (i < 0) return params_;
  // The high bound itself is out of range: with bounds 0..2, indexes 0 and 1 are answered and 2
  // gives an empty value.
  if (!params_.isArray() || i >= params_.highBound() || i < params_.lowBound()) return Variant();
  return params_.at(i);
}

std::string TDBCore::GetParamsToString(int i) const { return i < 0 ? "" : textOf(GetParams(i)); }
int TDBCore::GetParamsToInt(int i) const { return i < 0 ? 0 : intOf(GetParams(i)); }

int TDBCore::message(const std::string& text, int icon, int buttons) const {
  // Outside debug mode nothing is shown and the answer is Yes, so a script that asks through
  // ChoiceMessage carries on as if confirmed. The same value comes back for the messages that have
  // just an OK button.
  if (!debug_) return com::kIdYes;
  com::MessageRequest r;
  r.text = text;
  r.caption = caption_;
  r.icon = static_cast<com::MsgIcon>(icon);
  r.buttons = static_cast<com::MsgButtons>(buttons);
  r.defaultButton = r.buttons == com::MsgButtons::YesNo ? com::kIdYes : com::kIdOk;
  return com::showMessage(r);
}

int TDBCore::ErrorMessage(const std::string& t) const {
  return message(t, static_cast<int>(com::MsgIcon::Error), static_cast<int>(com::MsgButtons::Ok));
}
int TDBCore::WarnMessage(const std::string& t) const {
  return message(t, static_cast<int>(com::MsgIcon::Warning), static_cast<int>(com::MsgButtons::Ok));
}
int TDBCore::ChoiceMessage(const std::string& t) const {
  return message(t, static_cast<int>(com::MsgIcon::Question), static_cast<int>(com::MsgButtons::YesNo));
}
int TDBCore::WarnChoiceMessage(const std::string& t) const {
  return message(t, static_cast<int>(com::MsgIcon::Warning), static_cast<int>(com::MsgButtons::YesNo));
}
int TDBCore::CheckMessage(const std::string& t) const { return ChoiceMessage(t); }
int TDBCore::InfoMessage(const std::string& t) const {
  return message(t, static_cast<int>(com::MsgIcon::Information), static_cast<int>(com::MsgButtons::Ok));
}

Variant TDBCore::call(const char* method, VariantList args) {
  // Context reading accepts a missing object, so this is where its absence surfaces. args is this
  // method's own copy: values the server writes back into it do not reach the caller, which is why
  // _GetLimitData invokes the object directly.
  if (!dataAccess_) throw std::runtime_error("No data-access object in the script context");
  return dataAccess_->invoke(method, args);
}

Variant TDBCore::_GetDataBySQL(const std::string& sql) { return call("GetDataBySQL", {Variant(defDB_), Variant(sql), Variant(-1)}); }

bool TDBCore::_SQLCmd(const std::string& sql) {
  // The server's answer is ignored; true means no more than that the call did not throw.
  // _MultiExecSQL works the same way.
  call("SQLCmd", {Variant(defDB_), Variant(sql)});
  return true;
}

bool TDBCore::_MultiExecSQL(const Variant& statements) {
  call("ExecMultiSQL", {Variant(defDB_), statements});
  return true;
}

void TDBCore::_AlterMultiData(const Variant& data) { call("AlterMultiData", {Variant(defDB_), data}); }

void TDBCore::_UpdateData(const std::string& sql, const Variant& delta) {
  call("UpdateData", {Variant(defDB_), Variant(sql), delta});
}

void TDBCore::_UpdateWithCmd(const Variant& statements, const Variant& delta) {
  call("UpdateWithCmd", {Variant(defDB_), statements, delta});
}

int TDBCore::_GetMaxID(const std::string& table, const std::string& field, const std::string& condition) {
  // intOrZero is used rather than intOf so that an answer that cannot be converted raises. Taken
  // as 0 it would look like an empty table.
  return intOrZero(call("GetMaxID", {Variant(defDB_), Variant(table), Variant(field), Variant(condition)}));
}

Variant TDBCore::_GetDocCode(const Variant& formId, const Variant& codeType, const Variant& count) {
  return call("GetDocCode", {Variant(defDB_), formId, codeType, count});
}

Variant TDBCore::_GetDataWithCnn2(const std::string& cnn, const std::string& sql) {
  // An empty connection text selects the default connection of the context; _GetMaxIDWithCnn2
  // follows the same rule, and _GetMaxIDWithCnn relies on it by passing "".
  return call("GetDataWithCnn", {Variant(cnn.empty() ? defaultCnn_ : cnn), Variant(defDB_), Variant(sql)});
}

int TDBCore::_GetMaxIDWithCnn(const std::string& table, const std::string& field, const std::string& condition) {
  return _GetMaxIDWithCnn2("", table, field, condition);
}

int TDBCore::_GetMaxIDWithCnn2(const std::string& cnn, const std::string& table, const std::string& field,
                               const std::string& condition) {
  return intOrZero(call("GetMaxIDWithCnn", {Variant(cnn.empty() ? defaultCnn_ : cnn), Variant(defDB_),
                                            Variant(table), Variant(field), Variant(condition)}));
}

bool TDBCore::_CheckCnt(const std::string& cnn) {
  // The connection text goes out as given, without the fallback to the default connection that the
  // queries apply. An unreadable answer counts as a failed check.
  Variant r = call("CheckCnt", {Variant(cnn), Variant(defDB_)});
  return intOf(r) == 1;
}

Variant TDBCore::_GetLimitData(const std::string& sql, int begin, int count, int& outCount, int& outTotal) {
  // Items 3 and 4 are in-out: item 3 goes in as the rows asked for and is read back as the rows
  // returned, item 4 goes in as 0 and is read back as the total. The list must be a local that
  // invoke can write to.
  VariantList args{Variant(defDB_), Variant(sql), Variant(begin), Variant(count), Variant(0)};
  if (!dataAccess_) throw std::runtime_error("No data-access object in the script context");
  Variant packet = dataAccess_->invoke("GetLimitData", args);
  outCount = intOf(args[3]);
  outTotal = intOf(args[4]);
  return packet;
}

Variant TDBCore::_GetFieldsType(const std::string& sql) { return call("GetFieldsType", {Variant(defDB_), Variant(sql)}); }
Variant TDBCore::_GetSPFieldsType(const std::string& sql) {
  return call("GetSPFieldsType", {Variant(defDB_), Variant(sql)});
}

void TDBCore::ExecScript(int scriptType, const Variant& text, const Variant& parameters, Variant& result) {
  // Host and context are made on the first run and kept for later ones. A later SetDebug on this
  // object therefore does not change the context nested scripts receive. If creation throws,
  // nestedHost_ stays null and the next run tries again.
  if (!nestedHost_) {
    nestedHost_ = createByProgId("Tessaly.ScriptCore");
    nestedParams_ = Variant::array(0, 2);
    Variant ctx = Variant::array(0, 14);
    // The order must match ContextItem. The leading 0 is the create-own flag: a nested core built
    // from this context borrows the data-access object and will not disconnect it when destroyed.
    const Variant items[] = {Variant(0), Variant(dataAccess_), Variant(defDB_), Variant(host_),
                             Variant(useRemote_ ? 1 : 0), Variant(srvCon_), Variant(conPort_), Variant(defaultCnn_),
                             Variant(scriptDB_), Variant(caption_), Variant(debug_ ? 1 : 0), Variant(dbType_),
                             Variant(execPath_), Variant(appHandle_)};
    for (int i = 0; i < 14; ++i) ctx.atMut(i) = items[i];
    nestedParams_.atMut(0) = ctx;
  }
  Variant inner = parameters;
  // A caller's own [context, parameters] pair: the nested context takes the caller's place.
  if (parameters.isArray() && parameters.highBound() == 2) {
    const Variant& c = parameters.at(0);
    // The pair is unpacked when its first item looks like a context and carries this object's own
    // token. Any other two-item array is passed on whole as ordinary parameters. The bound checks
    // come first so that reading item 2 is valid.
    if (c.isArray() && c.highBound() > 10 && c.lowBound() <= 2 && textOf(c.at(2)) == defDB_) inner = parameters.at(1);
  }
  // Replaced on every run, while the context in slot 0 stays.
  nestedParams_.atMut(1) = inner;
  VariantList args{Variant(scriptDB_), Variant(scriptType), text, nestedParams_, Variant()};
  nestedHost_->invoke("ExecScript", args);
  // Reached when the run succeeded; after an exception the caller's result keeps its old value.
  result = args[4];
}

std::string insertProcColumnType(int fieldType, int size, int precision) {
  using dataset::FieldType;
  // Each type text starts with a space because it is appended straight to "@name". For the BCD
  // types size means the number of decimals: precision 18 and size 4 give " numeric(18,4)".
  switch (static_cast<FieldType>(fieldType)) {
    case FieldType::Unknown: case FieldType::Variant: return " sql_variant";
    case FieldType::String: case FieldType::WideString: return " varchar(" + std::to_string(size) + ")";
    case FieldType::FixedChar: return " char(" + std::to_string(size) + ")";
    case FieldType::SmallInt: case FieldType::Word: return " smallint";
    case FieldType::Integer: case FieldType::LargeInt: return " int";
    case FieldType::Boolean: return " bit";
    case FieldType::Float: return " float";
    case FieldType::Currency: return " Money";
    case FieldType::BCD: case FieldType::FMTBcd:
      return " numeric(" + std::to_string(precision) + "," + std::to_string(size) + ")";
    // SQL Server 2000 has neither date nor time columns, and its timestamp is a row version.
    case FieldType::Date: case FieldType::Time: case FieldType::DateTime: case FieldType::TimeStamp:
      return " DateTime";
    case FieldType::Bytes: case FieldType::Blob: case FieldType::OraBlob: case FieldType::Graphic:
      return " image";
    case FieldType::Memo: case FieldType::FmtMemo: case FieldType::OraClob: return " text";
    default: return "";
  }
}

bool TDBCore::GenInsertProc(std::string& procName, std::string& fieldList, const std::string& tableName,
                            const std::string& excludedFields) {
  // Set before the checks, so procName is already changed when one of them throws.
  procName = "Pr_" + tableName + "_Insert";
  if (dbType_ == 1) throw std::runtime_error(kNotImplementedYet);
  // The table name becomes part of the procedure's name and its DDL: only a plain name will do.
  bool plain = !tableName.empty();
  // Bytes from 0x80 up are let through so that table names in non-ASCII characters pass. The loop
  // variable is unsigned because isalnum is undefined for negative values.
  for (unsigned char c : tableName) plain = plain && (std::isalnum(c) || c == '_' || c == '.' || c >= 0x80);
  if (!plain) throw std::runtime_error("Invalid table name: " + tableName);
  // The condition 1=2 matches no row: the query is run for its column descriptions alone.
  dataset::DataPacket packet =
      dataset::DataPacket::fromVariant(call("GetDataBySQL", {Variant(defDB_), Variant("Select * from " + tableName + " Where 1=2 "), Variant(-1)}));
  // The added commas make the search match whole names: "ID,Name" becomes ",ID,Name,", where
  // ",ID," is found but ",I," is not. The match is case-sensitive, and a space after a comma in
  // the list would prevent it.
  const std::string excluded = "," + excludedFields + ",";
  std::string params, fields, values;
  for (const auto& f : packet.fields) {
    if (excluded.find("," + f.name + ",") != std::string::npos) continue;
    if (f.isAutoIncrement()) continue;  // identity columns fill themselves
    // For BCD fields the scale takes the place of the size, as insertProcColumnType expects.
    int size = (f.type == dataset::FieldType::BCD || f.type == dataset::FieldType::FMTBcd) ? f.scale : f.size;
    std::string type = insertProcColumnType(static_cast<int>(f.type), size, f.precision);
    if (type.empty()) continue;
    // The three lists grow together, which keeps columns and values in the same order and lets one
    // emptiness test cover them all.
    params += ",\r\n@" + f.name + type;
    fields += ",\r\n" + f.name;
    values += ",\r\n@" + f.name;
  }
  if (fields.empty()) throw std::runtime_error(kNoUsableColumns);
  // Each list begins with a separator, and its comma is blanked here: ",\r\nName,\r\nPrice"
  // becomes " \r\nName,\r\nPrice". The emptiness check has to come first, since there would be no
  // character to overwrite.
  params[0] = ' ';
  fields[0] = ' ';
  values[0] = ' ';
  fieldList = fields;
  Variant statements = Variant::array(0, 2);
  // The drop must precede the create, which would fail on an existing procedure. They are separate
  // entries because T-SQL wants CREATE PROCEDURE to be the first statement of its batch.
  statements.atMut(0) = Variant("if exists (select * from sysobjects where Name='" + procName +
                                "' and OBJECTPROPERTY(id, N'IsProcedure') = 1)\r\ndrop procedure " + procName);
  statements.atMut(1) = Variant("Create PROCEDURE " + procName + " " + params + " \r\nas \r\n insert into " + tableName +
                                " (" + fields + ") \r\n values(" + values + ")");
  call("ExecMultiSQL", {Variant(defDB_), statements});
  return true;
}

namespace {

// The formulas' data through this object's data-access calls.
class CoreFormulaData : public FormulaData {
 public:
  explicit CoreFormulaData(TDBCore& c) : c_(c) {}
  Variant accountSetQuery(const std::string& sql) override { return c_._GetDataBySQL(sql); }
  bool checkConnection(const std::string& cnn) override { return c_._CheckCnt(cnn); }
  Variant ledgerQuery(const std::string& cnn, const std::string& sql) override { return c_._GetDataWithCnn2(cnn, sql); }

 private:
  TDBCore& c_;
};

// Builds the evaluator anew for each call, so a change to the public period fields takes effect
// with the next formula. Answers outlive the call only in the memo.
template <class F>
auto withFormulas(TDBCore& core, FormulaMemo* memo, F f) {
  CoreFormulaData direct(core);
  FormulaData* data = &direct;
  if (memo) {
    // The memo now points at a local of this function. The pointer is valid only while f runs, so
    // the memo must be given a new source before it is asked for data again, as the next call here
    // does.
    memo->setInner(&direct);
    data = memo;
  }
  LedgerFormulas formulas(*data, core.formulaPeriod());
  return f(formulas);
}

}  // namespace

// The members are copied as they are: without InitPeriod the formulas get an empty company and
// zeros, not the defaults declared in FormulaPeriod.
FormulaPeriod TDBCore::formulaPeriod() const {
  FormulaPeriod p;
  p.company = Company;
  p.year = Year;
  p.quarter = Quarter;
  p.month = Month;
  p.mode = PeriodMode;
  p.baseYear = BaseYear;
  p.baseQuarter = BaseQuarter;
  p.baseMonth = BaseMonth;
  return p;
}

std::string TDBCore::GetValue(const std::string& formula) {
  return withFormulas(*this, memo_, [&](LedgerFormulas& f) { return f.GetValue(formula); });
}
std::string TDBCore::GetB(const std::string& text) {
  return withFormulas(*this, memo_, [&](LedgerFormulas& f) { return f.GetB(text); });
}
std::string TDBCore::ACCT(const std::string& list) {
  // The sum is computed as a double and handed to scripts as number text, as in GETT; GETB passes
  // its stored value on as text without that step.
  return withFormulas(*this, memo_, [&](LedgerFormulas& f) { return formulaNumberText(f.Acct(list)); });
}
std::string TDBCore::GETT(const std::string& list) {
  return withFormulas(*this, memo_, [&](LedgerFormulas& f) { return formulaNumberText(f.Gett(list)); });
}
std::string TDBCore::GETB(const std::string& list) {
  return withFormulas(*this, memo_, [&](LedgerFormulas& f) { return f.Getb(list); });
}
std::string TDBCore::CellPosition(const std::string& report, const std::string& item, const std::string& column) {
  return withFormulas(*this, memo_, [&](LedgerFormulas& f) { return f.CellPosition(report, item, column); });
}

// Items 1 to 8 of the script parameters are read; item 0 is not used here. Missing items silently
// become "" or 0, and since GetParams excludes the high bound, BaseMonth needs an array with a
// high bound of at least 9.
void TDBCore::InitPeriod() {
  Company = GetParamsToString(1);
  Year = GetParamsToInt(2);
  Quarter = GetParamsToInt(3);
  Month = GetParamsToInt(4);
  PeriodMode = GetParamsToInt(5);
  BaseYear = GetParamsToInt(6);
  BaseQuarter = GetParamsToInt(7);
  BaseMonth = GetParamsToInt(8);
}

}  // namespace fis::script
