// coDspCore: queries, updates and transactions.
#include <algorithm>
#include <stdexcept>

#include "DBToken.h"
#include "DspErrors.h"
#include "SqlText.h"
#include "Strings.h"
#include "coDspCore.h"

namespace fis::dsp {

using com::Variant;
using com::VariantList;

namespace {

// Trims between removals as well, so "select 1; ;" loses the last semicolon, then the blank, then
// the other semicolon. Text made only of semicolons and blanks comes back empty.
std::string withoutTrailingSemicolon(const std::string& sql) {
  std::string t = text::trim(sql);
  while (!t.empty() && t.back() == ';') t = text::trim(t.substr(0, t.size() - 1));
  return t;
}

bool isSelect(const std::string& sql) {
  std::string t = text::trim(sql);
  return text::startsWithText(t, "select") || text::startsWithText(t, "with");
}

Variant counted(std::vector<Variant> items) {
  if (items.empty()) return Variant::array(0, 0);
  return Variant::counted(std::move(items));
}

}  // namespace

// The main connection, opened again when it was closed (GetDBBackInfo 7 closes it).
SqlLink& coDspCore::main() {
  if (!main_ || !mainSpec_) raise(DspCode::ConnectionSet);
  if (!main_->connected()) setUpConnection(main_, *mainSpec_);
  return *main_;
}

// Joins a transaction that is already open, so work done in manual mode becomes part of the
// caller's transaction.
void coDspCore::beginWork() {
  SqlLink& l = main();
  if (!l.inTransaction()) l.begin();
}

void coDspCore::commitWork() {
  // In manual mode the caller ends the transaction through SetManualTrans, so neither this nor
  // rollbackWork touches it.
  if (manualTrans_) return;
  if (main().inTransaction()) main().commit();
}

void coDspCore::rollbackWork() {
  if (manualTrans_) return;
  if (main().inTransaction()) main().rollback();
}

// Runs body as one unit: it is committed as a whole, or rolled back and the exception passed on.
// In manual mode both endings do nothing, so a failed body leaves its earlier statements pending
// until SetManualTrans decides.
void coDspCore::inWork(const std::function<void()>& body) {
  beginWork();
  try {
    body();
    commitWork();
  } catch (...) {
    // A failing rollback is swallowed so that the caller sees the error that caused it.
    try {
      rollbackWork();
    } catch (...) {
    }
    throw;
  }
}

void coDspCore::runStatement(const std::string& sql) {
  std::string s = withoutTrailingSemicolon(sql);
  if (s.empty()) return;
  // A read is sent with zero rows requested, since its result is discarded here.
  if (isSelect(s))
    main().query(s, {}, 0, 0);
  else
    main().execute(s);
}

void coDspCore::runStatements(const Variant& list) {
  for (const auto& s : statementList(list)) runStatement(s);
}

int64_t coDspCore::countRows(const std::string& sql) {
  std::string query = withoutTrailingSemicolon(sql);
  if (!hasFromWord(query)) return 0;
  std::string stmt = countStatement(query, main().columnCount(query));
  RowSet rs = main().query(stmt);
  if (rs.rows.empty() || rs.rows[0].empty()) return 0;
  return rs.rows[0][0].toInt64();
}

// Serves three cases. With n of 0 or less it returns all rows and leaves count and total
// untouched. With begin of 1 or more it reads a later page and reports total 0, saving the count
// query. Otherwise it counts first: begin 0 and n 50 on 120 rows give count 50 and total 120.
Variant coDspCore::pagedRead(const std::string& sqlIn, int32_t begin, int32_t n, int32_t* count, int32_t* total) {
  std::string sql = withoutTrailingSemicolon(sqlIn);
  if (n <= 0) return dspBackend().dataPacket(main().query(sql));
  if (total) *total = 0;
  RowSet rs;
  if (begin >= 1) {
    rs = main().query(sql, {}, begin, n);
  } else {
    if (total) *total = static_cast<int32_t>(countRows(sql));
    rs = main().query(sql, {}, 0, n);
  }
  if (count) *count = static_cast<int32_t>(rs.rows.size());
  return dspBackend().dataPacket(rs);
}

// ---- reads ----

Variant coDspCore::GetDataBySQL(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  return pagedRead(a[1].toStringOr(""), 0, a[2].toInt32(), nullptr, nullptr);
}

// a[3] goes in as the page size and comes back as the number of rows read; a[4] receives the
// total. A page size of 0 or less comes back unchanged with total 0, because pagedRead then sets
// neither.
Variant coDspCore::GetLimitData(VariantList& a) {
  a[4] = Variant();
  selectConnection(a[0].toStringOr(""));
  int32_t count = a[3].toInt32();
  int32_t total = 0;
  Variant packet = pagedRead(a[1].toStringOr(""), a[2].toInt32(), count, &count, &total);
  a[3] = count;
  a[4] = total;
  return packet;
}

Variant coDspCore::GetDataList(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  std::string sql = withoutTrailingSemicolon(a[1].toStringOr(""));
  int32_t limit = a[2].toInt32();
  int64_t total = countRows(sql);
  // A limit of 0 stands for 5000 rows: a total of 120 then gives 120, a total of 8000 gives 5000.
  // A negative limit makes n negative and ends in an empty result.
  int64_t n = std::min<int64_t>(total, limit == 0 ? 5000 : limit);
  if (n <= 0) return {};
  RowSet rs = main().query(sql, {}, 0, n);
  std::vector<int> pick;
  const Variant& names = a[3];
  // The caller's list decides the order of the columns as well as their choice; a name given twice
  // yields its column twice.
  if (names.isArray()) {
    for (const Variant& item : names.arr().items) {
      if (item.isEmptyOrNull()) continue;
      std::string name = item.toString();
      int c = rs.columnIndex(name);
      if (c < 0) throw std::runtime_error("Field '" + name + "' not found");
      pick.push_back(c);
    }
  } else {
    for (size_t c = 0; c < rs.columns.size(); ++c) pick.push_back(static_cast<int>(c));
  }
  std::vector<Variant> rows;
  rows.reserve(rs.rows.size());
  for (const auto& r : rs.rows) {
    std::vector<Variant> vals;
    vals.reserve(pick.size());
    for (int c : pick) vals.push_back(r[static_cast<size_t>(c)]);
    rows.push_back(counted(std::move(vals)));
  }
  if (rows.empty()) return {};
  return Variant::counted(std::move(rows));
}

Variant coDspCore::GetFieldsType(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  RowSet rs = main().query(withoutTrailingSemicolon(a[1].toStringOr("")), {}, 0, 0);
  std::vector<Variant> types;
  for (const auto& c : rs.columns) types.push_back(static_cast<int32_t>(c.type));
  return counted(std::move(types));
}

namespace {

// Parameter types of a SQL Server procedure (OLE DB DATA_TYPE) as field-type codes.
int32_t codeOfOleDbType(int32_t t) {
  struct Map {
    int32_t oledb, code;
  };
  static constexpr Map kMap[] = {{3, 3}, {5, 6}, {6, 7}, {129, 1}, {135, 1}};
  for (const auto& m : kMap)
    if (m.oledb == t) return m.code;
  return 32;
}

// The same for a parameter whose type the connection reports as a field type.
int32_t codeOfParamType(dataset::FieldType t) {
  using dataset::FieldType;
  // DateTime and TimeStamp share the code of the string types, and BCD and FMTBcd that of
  // Currency, so callers cannot tell them apart by the result.
  switch (t) {
    case FieldType::Integer:
      return 3;
    case FieldType::Float:
      return 6;
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
      return 7;
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::DateTime:
    case FieldType::TimeStamp:
      return 1;
    default:
      return 32;
  }
}

}  // namespace

Variant coDspCore::GetSPFieldsType(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  std::string name = checkedIdentifier(a[1].toStringOr(""));
  std::vector<Variant> items;
  if (main().isFirebird()) {
    for (auto t : main().procedureParams(name)) items.push_back(codeOfParamType(t));
  } else {
    RowSet rs = main().query("exec sp_procedure_params_rowset N" + quoteText(name) + ", 1, N'dbo'");
    int col = rs.columnIndex("DATA_TYPE");
    // Row 0 describes the procedure's return value, so parameters start at row 1; a procedure
    // without parameters gives an empty result.
    if (rs.rows.size() > 1 && col >= 0)
      for (size_t i = 1; i < rs.rows.size(); ++i) items.push_back(codeOfOleDbType(rs.rows[i][static_cast<size_t>(col)].toInt32()));
  }
  if (items.empty()) return {};
  return Variant::counted(std::move(items));
}

// ---- writes ----

Variant coDspCore::SQLCmd(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  std::string sql = a[1].toStringOr("");
  inWork([&] { runStatement(sql); });
  return {};
}

Variant coDspCore::ExecMultiSQL(VariantList& a) {
  if (a[1].isEmptyOrNull()) return {};
  selectConnection(a[0].toStringOr(""));
  inWork([&] { runStatements(a[1]); });
  return {};
}

void coDspCore::applyDelta(const Variant& delta, const std::string& table, const std::string& keys,
                           const std::string& noUpdate) {
  // This comes before the table name is checked, so callers may pass an empty name when they have
  // no delta, as UpdateWithCmd does for an empty list.
  if (delta.isEmptyOrNull()) return;
  DeltaTarget target;
  target.table = checkedIdentifier(table);
  target.keyFields = nameList(keys);
  target.noUpdateFields = nameList(noUpdate);
  dspBackend().applyDelta(main(), delta, target);
}

Variant coDspCore::UpdateData(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  std::string sql = text::upperAscii(a[1].toStringOr(""));
  inWork([&] {
    runStatement(sql);
    applyDelta(a[2], tableOfStatement(sql), "", "");
  });
  return {};
}

Variant coDspCore::UpdateWithCmd(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  std::vector<std::string> list = statementList(a[1]);
  inWork([&] {
    for (const auto& s : list) runStatement(s);
    applyDelta(a[2], list.empty() ? std::string() : tableOfStatement(list.back()), "", "");
  });
  return {};
}

Variant coDspCore::AlterMultiData(VariantList& a) {
  const Variant& data = a[1];
  if (data.isEmptyOrNull()) return {};
  selectConnection(a[0].toStringOr(""));
  if (!data.isArray()) raise(DspCode::BadFormat);
  std::span<const Variant> items;
  try {
    items = countedItems(data);
  } catch (const std::invalid_argument&) {
    raise(DspCode::BadFormat);
  }
  inWork([&] {
    for (const Variant& item : items) {
      if (item.isEmptyOrNull()) continue;
      // An item needs at least four elements: delta, table, key fields and fields not to update.
      // The check runs inside the transaction, so a bad third item also undoes the two before it,
      // unless manual mode is on.
      if (!item.isArray() || item.highBound() - item.lowBound() < 3) raise(DspCode::BadFormat);
      int32_t lo = item.lowBound();
      applyDelta(item.at(lo), text::upperAscii(item.at(lo + 1).toStringOr("")), item.at(lo + 2).toStringOr(""),
                 item.at(lo + 3).toStringOr(""));
    }
  });
  return {};
}

Variant coDspCore::SetManualTrans(VariantList& a) {
  if (!main_) return Variant::null();
  int32_t flag = a[1].toInt32();
  // Set before the switch because commitWork and rollbackWork return early in manual mode; with
  // the flag still set, 1 and -1 would end nothing. Other values leave manual mode but keep an
  // open transaction, which the next inWork joins and commits on success.
  manualTrans_ = flag == 0;
  switch (flag) {
    case 0:
      beginWork();
      break;
    case 1:
      try {
        commitWork();
      } catch (...) {
        // A transaction that cannot be committed is not left open for a later call to commit.
        try {
          if (main().inTransaction()) main().rollback();
        } catch (...) {
        }
        throw;
      }
      break;
    case -1:
      rollbackWork();
      break;
    default:
      break;
  }
  return Variant::null();
}

// ---- procedures and streams ----

Variant coDspCore::dataBySP(const VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  std::string name = checkedIdentifier(a[1].toStringOr(""));
  int32_t count = a[2].toInt32();
  if (count < 1) throw std::invalid_argument("GetDataBySP: iCount must be at least 1");
  const Variant& data = a[3];
  std::string args;
  for (int32_t i = 0; i < count; ++i) {
    // A value that is not an array fills the first argument and the rest are empty Variants: count
    // 3 with the value 7 passes 7 and two empty ones.
    Variant v = data.isArray() ? data.at(data.lowBound() + i) : (i == 0 ? data : Variant());
    if (i) args += ",";
    args += sqlLiteral(v);
  }
  return dspBackend().dataPacket(main().query(main().procedureCall(name, args)));
}

Variant coDspCore::GetDataBySP(VariantList& a) {
  // Cleared before the call, so a failure does not leave an earlier packet in the out argument.
  a[4] = Variant();
  a[4] = dataBySP(a);
  return {};
}

Variant coDspCore::streamOf(const Variant& packet) {
  if (packet.isEmptyOrNull()) throw std::runtime_error("error");
  // Bytes and position live in shared pointers because the handlers outlive this function, and
  // Seek and Read must move the same position.
  auto bytes = std::make_shared<com::Bytes>(packet.toBytes());
  auto pos = std::make_shared<size_t>(0);
  auto stream = std::make_shared<com::LambdaDispatch>("TStreamAdapter");
  stream->on("Size", [bytes](VariantList&) { return Variant(static_cast<int64_t>(bytes->size())); })
      .on("Position", [pos](VariantList&) { return Variant(static_cast<int64_t>(*pos)); })
      .on("Seek", [bytes, pos](VariantList& s) {
        // The position is absolute and clamped to the range from 0 to the size; on 10 bytes, a
        // seek to 15 ends at 10.
        int64_t p = s.empty() ? 0 : s[0].toInt64();
        *pos = static_cast<size_t>(std::clamp<int64_t>(p, 0, static_cast<int64_t>(bytes->size())));
        return Variant(static_cast<int64_t>(*pos));
      })
      .on("Read", [bytes, pos](VariantList& s) {
        int64_t n = s.empty() ? 0 : s[0].toInt64();
        // The read is cut to what is left: with 10 bytes and position 8, asking for 5 returns 2
        // and moves the position to 10. A negative count reads nothing.
        size_t take = static_cast<size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(bytes->size() - *pos)));
        com::Bytes out(bytes->begin() + static_cast<long>(*pos), bytes->begin() + static_cast<long>(*pos + take));
        *pos += take;
        return Variant(std::move(out));
      })
      .on("Data", [bytes](VariantList&) { return Variant(*bytes); });
  return Variant(com::DispatchPtr(stream));
}

Variant coDspCore::GetStreamBySQL(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  return streamOf(dspBackend().dataPacket(main().query(withoutTrailingSemicolon(a[1].toStringOr("")))));
}

Variant coDspCore::GetStreamBySP(VariantList& a) {
  a[4] = Variant();
  a[4] = streamOf(dataBySP(a));
  return {};
}

// ---- the second connection ----

Variant coDspCore::GetDataWithCnn(VariantList& a) {
  decodeDBToken(a[1].toStringOr(""));
  // Stands outside the try block, so connection errors keep their own code and only failures of
  // the query or its packing become NoData.
  selectSecondConnection(a[0].toStringOr(""), true);
  try {
    return dspBackend().dataPacket(second_->query(withoutTrailingSemicolon(a[2].toStringOr(""))));
  } catch (const std::exception&) {
    raise(DspCode::NoData);
  }
}

Variant coDspCore::CheckCnt(VariantList& a) {
  decodeDBToken(a[1].toStringOr(""));
  return static_cast<int32_t>(selectSecondConnection(a[0].toStringOr(""), false) ? 1 : 0);
}

}  // namespace fis::dsp
