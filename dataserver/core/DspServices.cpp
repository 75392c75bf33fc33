// coDspCore: login, document numbers, maxima, server time, K/3 accounts, backup records.
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "DBToken.h"
#include "DspErrors.h"
#include "DspSettings.h"
#include "SqlText.h"
#include "Strings.h"
#include "coDspCore.h"

namespace fis::dsp {

using com::Variant;
using com::VariantList;
namespace fs = std::filesystem;

namespace {

// The user code matches without regard to case in both dialects (Firebird compares text
// exactly, SQL Server by its collation, usually without case).
const char* const kLoginQuery =
    "select * from S_UserInfo where upper(FUserCode) = upper(cast(? as varchar(40))) and FActived=1 ";
const char* const kRewritePass = "update S_UserInfo set FUserPass=? where FUserCode = ?";
// The order fixes the slots of UserLogin's result: field i goes to slot i + 1, so FUserPass is
// slot 5, the one replaced when a clear-text password is rewritten.
const char* const kUserFields[] = {"FUserID", "FUserCode", "FUserName", "FCorpID", "FUserPass", "FNewPass", "FGroupID"};

// Serves as column list and as index contract: GetDocCode reads the row by position, with FCurCode
// at 1, FStep at 2, FBegin at 3, FCodeLen at 4 and FCtrlType at 5. Adding a column anywhere but at
// the end would shift these.
const char* const kCounterColumns = "FCodeFlag,FCurCode,FStep,FBegin,FCodeLen,FCtrlType,FType";
const char* const kK3Query = "select * from t_ad_kdaccount_gl";
const char* const kK3CnnText = "aaaa";

// A missing column and a missing row both give null, so callers need to test only the value.
Variant valueOf(const RowSet& rs, size_t row, std::string_view field) {
  int c = rs.columnIndex(field);
  if (c < 0 || row >= rs.rows.size()) return Variant::null();
  return rs.rows[row][static_cast<size_t>(c)];
}

Variant intOrLong(int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
  return v;
}

// The precision pads with zeros and nothing is cut off: flag "A", number 42 and width 5 give
// "A00042", while 1234567 keeps its seven digits. Number 0 with width 0 prints no digits.
std::string codeText(const std::string& flag, int64_t number, int width) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*lld", width, width, static_cast<long long>(number));
  return flag + buf;
}

}  // namespace

// ---- login ----

Variant coDspCore::UserLogin(VariantList& a) {
  a[2] = Variant();
  std::string token = a[0].toStringOr("");
  selectConnection(token);
  const Variant& in = a[1];
  if (!in.isArray() || in.lowBound() > 0 || in.highBound() < 5) raise(DspCode::BadFormat);
  std::string code = in.at(0).toStringOr("");
  std::string typed = in.at(1).toStringOr("");

  RowSet rs = main().query(kLoginQuery, {Variant(code)});
  Variant out = Variant::array(0, 8);
  // Slot 0 is the status: it starts at -1 and becomes 1 only after a password has matched.
  out.atMut(0) = -1;
  a[2] = out;
  if (rs.rows.empty() || valueOf(rs, 0, "FUserCode").toStringOr("").empty()) raise(DspCode::NoUser);
  for (int i = 0; i < 7; ++i) out.atMut(i + 1) = valueOf(rs, 0, kUserFields[i]);

  DspBackend& be = dspBackend();
  std::string stored = valueOf(rs, 0, "FUserPass").toStringOr("");
  bool ok = false;
  if (!be.isStoredForm(stored)) {
    // Not in the stored form: the value is the password in clear text, rewritten at once.
    // A typed stored value is never taken for the password it stands for.
    if (typed == stored) {
      std::string newForm = be.storedUserPass(typed, oleToday());
      Variant storedCode = valueOf(rs, 0, "FUserCode");  // the code as the row holds it
      // Committed at once through inWork, unless a manual transaction is open; then its end
      // decides whether the rewrite stays.
      inWork([&] { main().execute(kRewritePass, {Variant(newForm), storedCode}); });
      out.atMut(5) = newForm;
      ok = true;
    }
  } else {
    ok = be.storedMatches(stored, typed);
  }
  if (!ok) {
    // The new password is tried only after the current one failed, and it counts only in the
    // stored form; clear text in this field is not accepted.
    std::string newPass = valueOf(rs, 0, "FNewPass").toStringOr("");
    if (!be.isStoredForm(newPass) || !be.storedMatches(newPass, typed)) raise(DspCode::BadPassword);
    if (oleNow() > be.storedPassDay(newPass)) raise(DspCode::BadPassword);  // valid until its day begins
  }
  out.atMut(0) = 1;
  a[2] = out;
  return {};
}

// ---- document numbers ----

SqlLink& coDspCore::numberLink() {
  // Reservations use their own session, so a rollback of the main transaction does not take
  // numbers back. The session is rebuilt when the main spec differs, and the spec is remembered
  // only after set-up succeeded, so a failed set-up is tried again. mainSpec_ must be set, which
  // is why GetDocCode selects a connection first.
  if (!numbers_ || !numbers_->connected() || numbersSpec_ != mainSpec_) {
    setUpConnection(numbers_, *mainSpec_);
    numbersSpec_ = mainSpec_;
  }
  return *numbers_;
}

// One statement that adds the reserved count and hands back the counter row as it is
// afterwards, on a session of its own that commits at once.
Variant coDspCore::reserveCodes(int32_t formId, int32_t type, int32_t num) {
  SqlLink& l = numberLink();
  std::string where = " where FormID = " + std::to_string(formId) + " and FType = " + std::to_string(type);
  // Adding and reading happen in one statement, so two callers do not get the same numbers: from
  // 20 with step 1, reserving 3 leaves 23.
  std::string set = "update S_UNCenter set FCurCode = FCurCode + " + std::to_string(num) + "*FStep";
  std::string sql;
  if (l.isFirebird()) {
    sql = set + where + " returning " + kCounterColumns;
  } else {
    std::string outCols;
    // The inserted prefix makes SQL Server return the values after the update, as RETURNING does
    // in Firebird.
    for (const auto& c : text::split(kCounterColumns, ",")) outCols += (outCols.empty() ? "" : ",") + std::string("inserted.") + c;
    sql = set + " output " + outCols + where;
  }
  RowSet rs;
  for (int attempt = 0;; ++attempt) {
    try {
      rs = l.query(sql);
      break;
    } catch (const LockConflict&) {
      // Another caller reserved from the same counter at the same moment: take the next turn.
      if (l.inTransaction()) l.rollback();
      // Attempts run from 0 to 200, so a lasting conflict is passed on after 201 tries; the pauses
      // between them cycle through 1 to 7 milliseconds.
      if (attempt >= 200) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(1 + attempt % 7));
    }
  }
  if (l.inTransaction()) l.commit();
  if (rs.rows.empty() || valueOf(rs, 0, "FCurCode").isNull()) return {};
  std::vector<Variant> row;
  for (const auto& c : text::split(kCounterColumns, ",")) row.push_back(valueOf(rs, 0, c));
  row[0] = text::trim(row[0].toStringOr(""));
  return Variant::arrayOf(std::move(row));
}

Variant coDspCore::GetDocCode(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  int32_t formId = a[1].toInt32(), type = a[2].toInt32(), num = a[3].toInt32();
  if (num < 0) throw std::invalid_argument("GetDocCode: iNum must not be negative");
  Variant row = reserveCodes(formId, type, num);
  // When nothing could be reserved, a counter starting at 0 is inserted and the reservation
  // repeated, so a new counter advances by the same update as an existing one.
  if (row.isEmpty()) {
    try {
      numberLink().execute("insert into S_UNCenter (FormID,FType,FBegin,FCurCode,FStep,FCodeLen) Values (" +
                           std::to_string(formId) + "," + std::to_string(type) + ",1000000000,0,1,10)");
      if (numberLink().inTransaction()) numberLink().commit();
    } catch (const std::exception&) {
      // Another caller created the row at the same moment; the reservation below uses it.
    }
    row = reserveCodes(formId, type, num);
    if (row.isEmpty()) throw std::runtime_error("GetDocCode: no counter row for FormID " + std::to_string(formId));
  }
  Variant result = Variant::array(0, 3);
  Variant numbers = Variant::array(0, num), codes = Variant::array(0, num);
  std::string flag = row.at(0).toStringOr("");
  int64_t cur = row.at(1).isNull() ? 0 : row.at(1).toInt64();
  int64_t step = row.at(2).isNull() ? 0 : row.at(2).toInt64();
  int64_t begin = row.at(3).isNull() ? 0 : row.at(3).toInt64();
  // The limit of 30 keeps the padded number inside codeText's 64-character buffer.
  int width = row.at(4).isNull() ? 0 : std::clamp(row.at(4).toInt32(), 0, 30);
  int64_t ctrl = row.at(5).isNull() ? 0 : row.at(5).toInt64();
  // With any other control type both arrays stay unfilled although the counter has advanced; the
  // caller still gets the counter row in slot 2.
  if (ctrl == 0) {
    int64_t base = begin + cur;
    for (int32_t i = 0; i < num; ++i) {
      // Counts back from the value after the reservation: begin 1000000000, current 3, step 1 and
      // num 3 give 1000000001, 1000000002 and 1000000003.
      int64_t number = base - static_cast<int64_t>(num - 1 - i) * step;
      numbers.atMut(i) = intOrLong(number);
      codes.atMut(i) = codeText(flag, number, width);
    }
  }
  result.atMut(0) = numbers;
  result.atMut(1) = codes;
  result.atMut(2) = row;
  return result;
}

// ---- maxima and time ----

Variant coDspCore::maxIdOn(SqlLink& link, const std::string& table, const std::string& field, const std::string& cnd) {
  std::string sql = "select Max(" + field + ") From " + table;
  if (!cnd.empty()) sql += " Where " + cnd;
  RowSet rs = link.query(sql);
  // Max over no rows gives one row holding a null, so an empty table yields null as well.
  if (rs.rows.empty() || rs.rows[0].empty()) return Variant::null();
  return rs.rows[0][0];
}

Variant coDspCore::GetMaxID(VariantList& a) {
  selectConnection(a[0].toStringOr(""));
  return maxIdOn(main(), a[1].toStringOr(""), a[2].toStringOr(""), a[3].toStringOr(""));
}

Variant coDspCore::GetMaxIDWithCnn(VariantList& a) {
  decodeDBToken(a[1].toStringOr(""));
  selectSecondConnection(a[0].toStringOr(""), true);
  return maxIdOn(*second_, a[2].toStringOr(""), a[3].toStringOr(""), a[4].toStringOr(""));
}

Variant coDspCore::GetSrvTime(VariantList& a) {
  Variant result = Variant::fromDate(oleToday());
  int32_t type = a[1].toInt32();
  // A negative type returns this machine's date without selecting a connection; a positive one
  // returns the same date but selects first, so selection errors still surface. Only 0 asks the
  // database.
  if (type < 0) return result;
  selectConnection(a[0].toStringOr(""));
  if (type > 0) return result;
  if (!main().isFirebird()) {
    // Style 120 cut to 19 characters drops the fraction of a second.
    RowSet rs = main().query("select cast(convert(char(19),getdate(),120) as datetime)");
    if (rs.rows.empty() || rs.rows[0].empty() || rs.rows[0][0].isNull()) return Variant::fromDate(oleNow());
    return Variant::fromDate(rs.rows[0][0].toDate().days);
  }
  return Variant::fromDate(main().serverTime());
}

// ---- K/3 account sets ----

Variant coDspCore::GetK3Info(VariantList& a) {
  const DspSettings& st = DspSettings::get();
  fs::path sys = st.k3SystemFolder;
  fs::path source = sys / "kdcom" / "AcctCtl.dat";
  fs::path copy = sys / "AcctCtl.dat";
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) raise(DspCode::K3Info);
  bool same = fs::is_regular_file(copy, ec) && fs::last_write_time(copy, ec) == fs::last_write_time(source, ec);
  if (!same) {
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    // Gives the copy the source's time, because the next call compares the two; without this the
    // file could be copied again although nothing changed.
    fs::last_write_time(copy, fs::last_write_time(source));
  }
  decodeDBToken(a[0].toStringOr(""));
  if (!second_) second_ = dspBackend().newLink();
  // The remembered text marks the K/3 file; a connection closed by the last call reopens.
  if (lastCnnText_ != kK3CnnText || !second_->connected()) {
    lastCnnText_ = kK3CnnText;
    ConnectionSpec spec;
    spec.kind = 102;
    spec.database = copy.string();
    spec.systemDb = copy.string();
    spec.user = st.k3User;
    spec.password = st.k3Password;
    setUpConnection(second_, spec);
  }
  Variant packet = dspBackend().dataPacket(second_->query(kK3Query));
  // Closed after the packet is built, so the copy is not held open when a later call has to
  // overwrite it.
  second_->close();
  return packet;
}

// ---- backup records of the catalogue ----

Variant coDspCore::GetDBBackInfo(VariantList& a) {
  try {
    int32_t dbType = a[0].toInt32();
    int32_t ctrl = a[1].toInt32();
    const Variant& in = a[2];
    // Opened before the switch, so operations 6 to 8 also fail when the store cannot be opened,
    // although they do not use it.
    auto store = dspBackend().openBackInfo(folder() + "AccountManage.dat");
    switch (ctrl) {
      case 1:
        return store->packet(dbType);
      case 2: {
        double d = in.toDate().days;
        auto rows = store->rows(dbType);
        // True when a record lies less than a day before the given date: for 45300.5, a backup at
        // 45299.75 is 0.75 days old and counts, one at 45299.25 does not. Records dated later
        // count as well.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
          if (d - it->backDate < 1.0) return true;
        return false;
      }
      case 3: {
        if (!in.isArray() || in.highBound() - in.lowBound() < 2) throw std::invalid_argument("vIn");
        BackInfoRow r;
        int32_t lo = in.lowBound();
        r.accountName = in.at(lo).toStringOr("");
        r.fileName = in.at(lo + 1).toStringOr("");
        r.path = in.at(lo + 2).toStringOr("");
        r.backDate = oleNow();
        r.restoreNum = 0;
        r.dbType = dbType;
        store->append(r);
        return true;
      }
      case 4:
        store->remove(dbType, in.toInt32());
        return true;
      case 5:
        store->countRestore(dbType, in.toInt32());
        return true;
      case 6: {
        if (!main_ || !mainSpec_) return false;
        // The trial changes only a copy, so mainSpec_ still describes the real database when the
        // link is put back.
        ConnectionSpec trial = *mainSpec_;
        trial.database = in.toStringOr("");
        bool opened = false;
        try {
          setUpConnection(main_, trial);
          opened = true;
        } catch (const std::exception&) {
        }
        // The former database is put back whether or not the trial opened.
        setUpConnection(main_, *mainSpec_);
        if (!opened) throw std::runtime_error("open failed");
        return true;
      }
      case 7:
        // The spec stays, so main() can reopen the link at its next use; operation 8 does so
        // straight away.
        if (main_) main_->close();
        return {};
      case 8:
        if (main_ && mainSpec_ && !main_->connected()) setUpConnection(main_, *mainSpec_);
        return {};
      default:
        return {};
    }
  } catch (const std::exception&) {
    raise(DspCode::BackInfo);
  }
}

}  // namespace fis::dsp
