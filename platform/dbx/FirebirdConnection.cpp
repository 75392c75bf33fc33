/*
 * Runs SQL on Firebird through the client library's object interface and gives results as Variants
 * or packet rows. A connection and its cursors share one Session with the attachment, the explicit
 * transaction and a status object. A statement joins that transaction or starts its own, is
 * prepared, takes its arguments from an input message and leaves its rows in an output buffer that
 * the next fetch overwrites. Library exceptions become DbError once the handles are given back.
 * Closing the connection detaches even while cursors are open, so close those first.
 */
#include "FirebirdConnection.h"

#include <firebird/Interface.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "DataPacket.h"
#include "PacketCodec.h"
#include "FirebirdEnv.h"
#include "FirebirdValues.h"
#include "Strings.h"

namespace fis::dbx {

namespace fb = Firebird;

namespace {

constexpr unsigned kDialect3 = 3;
constexpr unsigned kBlobSegment = 32768;
// The longest text or byte value that bindInput accepts for a parameter that is not a blob.
constexpr unsigned kMaxVarying = 32765;
constexpr int kLockTimeoutSeconds = 30;
constexpr const char* kDefaultUser = "SYSDBA";

// prepareFirebirdRoot has to run before the library is first asked for its interface. The
// initializer of the static does both once, even when several threads arrive together.
fb::IMaster* master() {
  static fb::IMaster* m = [] {
    prepareFirebirdRoot();
    return fb::fb_get_master_interface();
  }();
  return m;
}

std::string statusText(fb::IStatus* status) {
  char buf[2048];
  master()->getUtilInterface()->formatStatus(buf, sizeof buf, status);
  return buf;
}

std::string sqlStateOf(fb::IStatus* status) {
  // Five characters of SQLSTATE and the closing zero.
  char state[6] = {};
  fb_sqlstate(state, status->getErrors());
  return state;
}

// Callers release their handles first and then call this from the catch block. It reads the status
// carried by the exception, not the session's. Since it does not return, functions with a result
// need no return statement after it.
[[noreturn]] void raise(const fb::FbException& e, std::string_view context = {}) {
  std::string msg = statusText(e.getStatus());
  if (!context.empty()) msg = std::string(context) + ": " + msg;
  throw DbError(msg, sqlStateOf(e.getStatus()), static_cast<int32_t>(isc_sqlcode(e.getStatus()->getErrors())));
}

// A status object with the wrapper that turns failures into exceptions.
struct Status {
  // `raw` must stay declared before `w`, which is built from it.
  fb::IStatus* raw = master()->getStatus();
  fb::ThrowStatusWrapper w{raw};
  ~Status() { raw->dispose(); }
  // Lets `&st` be written where the library expects a status pointer; it gives the wrapper, not
  // the address of this struct.
  fb::ThrowStatusWrapper* operator&() { return &w; }
};

// Parameter-block builders are not reference counted, so they do not fit here and are disposed of
// by hand.
template <class T>
struct Released {  // a reference-counted interface released at scope end
  T* p = nullptr;
  ~Released() {
    if (p) p->release();
  }
};

// Differs from 0 (off) and 1 (on), so that an ordinary attach leaves the database's setting alone.
constexpr int kForcedWritesUnchanged = -1;

// The caller owns the returned builder and must dispose of it, also when the attach fails.
fb::IXpbBuilder* makeDpb(fb::ThrowStatusWrapper* st, const ConnectionParams& p, bool create,
                         int forcedWrites = kForcedWritesUnchanged) {
  fb::IXpbBuilder* dpb = master()->getUtilInterface()->getXpbBuilder(st, fb::IXpbBuilder::DPB, nullptr, 0);
  dpb->insertString(st, isc_dpb_user_name, p.user.empty() ? kDefaultUser : p.user.c_str());
  if (!p.password.empty()) dpb->insertString(st, isc_dpb_password, p.password.c_str());
  // Text is exchanged as UTF-8 in both directions, so strings can be bound and read without
  // conversion on this side.
  dpb->insertString(st, isc_dpb_lc_ctype, "UTF8");
  dpb->insertTag(st, isc_dpb_utf8_filename);  // file names are UTF-8 like every other text
  // These settings fix the character set, page size and dialect of a new database and have no
  // place in an attach to an existing one.
  if (create) {
    dpb->insertString(st, isc_dpb_set_db_charset, "UTF8");
    dpb->insertInt(st, isc_dpb_page_size, 16384);
    dpb->insertInt(st, isc_dpb_sql_dialect, kDialect3);
  }
  if (forcedWrites != kForcedWritesUnchanged) dpb->insertInt(st, isc_dpb_force_write, forcedWrites);
  return dpb;
}

// The engine turns a UTF-8 file name into the character set of the calling thread's locale;
// under the "C" locale of a program that never chose one, that fails for any non-ASCII
// name. For the attach only, the thread gets a UTF-8 character type.
class Utf8FileNames {
 public:
  Utf8FileNames() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    const char* codeset = nl_langinfo(CODESET);
    // Switches only when the thread's character type is not UTF-8 yet and the locale could be
    // made. Otherwise `old_` stays zero, which tells the destructor that there is nothing to
    // restore. uselocale works on the calling thread, so the object must be destroyed on the
    // thread that made it.
    if (utf8 && !(codeset && std::strcmp(codeset, "UTF-8") == 0)) old_ = uselocale(utf8);
  }
  ~Utf8FileNames() {
    if (old_) uselocale(old_);
  }
  Utf8FileNames(const Utf8FileNames&) = delete;

 private:
  locale_t old_ = static_cast<locale_t>(0);
};

// Firebird stores unquoted names in upper case, and the system tables are searched by the stored
// name: " sp_test " becomes SP_TEST. A name in double quotes keeps its case and loses just the
// quotes.
std::string upperName(std::string_view name) {
  std::string n = text::trim(name);
  if (n.size() >= 2 && n.front() == '"' && n.back() == '"') return n.substr(1, n.size() - 2);
  return text::upperAscii(n);
}

}  // namespace

// Held through shared_ptr by the connection and each open cursor, so the attachment outlasts a
// connection object that is destroyed before its cursor.
struct FirebirdConnection::Session {
  ConnectionParams params;
  Status status;
  fb::IAttachment* att = nullptr;
  fb::ITransaction* tra = nullptr;  // the explicit transaction

  ~Session() { detach(); }

  // Ends the explicit transaction before the attachment it belongs to. Failures are swallowed
  // because the destructor calls this; release then drops the handle that the failed call left
  // behind. With both pointers cleared, a second call does nothing.
  void detach() {
    Status st;
    try {
      if (tra) tra->rollback(&st);
    } catch (const fb::FbException&) {
      if (tra) tra->release();
    }
    tra = nullptr;
    try {
      if (att) att->detach(&st);
    } catch (const fb::FbException&) {
      if (att) att->release();
    }
    att = nullptr;
  }

  fb::ITransaction* startTransaction() {
    fb::IXpbBuilder* tpb = master()->getUtilInterface()->getXpbBuilder(&status, fb::IXpbBuilder::TPB, nullptr, 0);
    // With record versions, a reader gets the last committed version of a row that another
    // transaction is changing, instead of waiting for it.
    tpb->insertTag(&status, isc_tpb_read_committed);
    tpb->insertTag(&status, isc_tpb_rec_version);
    tpb->insertTag(&status, isc_tpb_write);
    // A write that meets another transaction's lock waits, but for 30 seconds at most, and then
    // fails with an error.
    tpb->insertTag(&status, isc_tpb_wait);
    tpb->insertInt(&status, isc_tpb_lock_timeout, kLockTimeoutSeconds);
    fb::ITransaction* t = nullptr;
    try {
      t = att->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
    } catch (...) {
      // The builder is given back on the failing path as well as on the normal one; the engine has
      // taken what it needs from it when startTransaction returns.
      tpb->dispose();
      throw;
    }
    tpb->dispose();
    return t;
  }

  void requireOpen() const {
    if (!att) throw DbError("The connection is closed");
  }
};

namespace {

using Session = FirebirdConnection::Session;

// The transaction a statement runs in: the explicit one, or one of its own that the holder
// commits (done) or rolls back (destroyed first).
class StatementTransaction {
 public:
  // In an explicit transaction the statement borrows the session's handle and `own_` stays false,
  // so neither done nor abandon ends it.
  explicit StatementTransaction(Session& s) : s_(s) {
    if (s.tra) {
      tra_ = s.tra;
    } else {
      tra_ = s.startTransaction();
      own_ = true;
    }
  }
  StatementTransaction(const StatementTransaction&) = delete;
  ~StatementTransaction() { abandon(); }
  fb::ITransaction* get() const { return tra_; }
  bool own() const { return own_; }
  void done() {
    if (own_ && tra_) {
      // The pointer is cleared only after the commit has succeeded. When the commit throws, it is
      // still set and the destructor rolls back.
      tra_->commit(&s_.status);
      tra_ = nullptr;
    }
  }
  void abandon() {
    if (own_ && tra_) {
      // Uses a status of its own and lets no library exception out, because it runs in the
      // destructor and during error handling.
      Status st;
      try {
        tra_->rollback(&st);
      } catch (const fb::FbException&) {
        tra_->release();
      }
      tra_ = nullptr;
    }
  }

 private:
  Session& s_;
  fb::ITransaction* tra_ = nullptr;
  bool own_ = false;
};

// An input message built from Variants: each value travels in a type that holds it, and the
// engine converts it to the parameter's type.
struct InMessage {
  // Stays null for a statement without parameters; callers then pass no input buffer either.
  fb::IMessageMetadata* meta = nullptr;
  std::vector<uint8_t> buf;
  ~InMessage() {
    if (meta) meta->release();
  }
};

void putBlob(Session& s, fb::ITransaction* tra, const Variant& v, ISC_QUAD* id) {
  // Declared out here because `data` points into it until the last segment is written.
  std::string text;
  const uint8_t* data;
  size_t size;
  if (v.kind() == com::VarKind::Bytes) {
    data = v.asBytes().data();
    size = v.asBytes().size();
  } else {
    text = v.toString();
    data = reinterpret_cast<const uint8_t*>(text.data());
    size = text.size();
  }
  // createBlob stores the new blob's id through `id`, which points into the input message. That id
  // is all the statement receives as the parameter's value.
  fb::IBlob* blob = s.att->createBlob(&s.status, tra, id, 0, nullptr);
  try {
    // 70000 bytes go out as segments of 32768, 32768 and 4464. An empty value writes no segment
    // and leaves an empty blob, which is not Null.
    for (size_t off = 0; off < size; off += kBlobSegment) {
      const unsigned n = static_cast<unsigned>(std::min<size_t>(kBlobSegment, size - off));
      blob->putSegment(&s.status, n, data + off);
    }
    blob->close(&s.status);
  } catch (...) {
    // The unfinished blob is cancelled with a separate status, and the first error is the one
    // thrown on.
    Status st;
    try {
      blob->cancel(&st);
    } catch (const fb::FbException&) {
      blob->release();
    }
    throw;
  }
}

// Works in two passes: the first describes a message whose types suit the values, the second
// writes the values at the offsets of that message. The transaction is needed because blob
// arguments are stored while binding.
void bindInput(Session& s, fb::IStatement* stmt, fb::ITransaction* tra, const std::vector<Variant>& args,
               InMessage& msg) {
  Released<fb::IMessageMetadata> in{stmt->getInputMetadata(&s.status)};
  const unsigned count = in.p->getCount(&s.status);
  // Checked before anything is read from `args`, since both loops index it by the statement's
  // parameter count.
  if (count != args.size())
    throw DbError("The statement has " + std::to_string(count) + " parameters, " + std::to_string(args.size()) +
                  " values were given");
  if (count == 0) return;
  Released<fb::IMetadataBuilder> b{in.p->getBuilder(&s.status)};
  std::vector<std::string> texts(count);
  for (unsigned i = 0; i < count; ++i) {
    const Variant& v = args[i];
    // The lowest bit of a Firebird type code only says that the value may be Null; it is masked
    // off to compare types and set again below.
    const unsigned target = in.p->getType(&s.status, i) & ~1u;
    // These parameters keep the type the statement asked for: a Null needs just its flag, and a
    // blob travels as an id.
    if (v.isEmptyOrNull() || target == SQL_BLOB) continue;
    auto set = [&](unsigned type, unsigned length, int scale = 0, unsigned charSet = 0) {
      b.p->setType(&s.status, i, type | 1u);
      b.p->setSubType(&s.status, i, 0);
      b.p->setLength(&s.status, i, length);
      b.p->setScale(&s.status, i, scale);
      if (type == SQL_VARYING) b.p->setCharSet(&s.status, i, charSet);
    };
    switch (v.kind()) {
      case com::VarKind::Bool:
        // Where the target is not a boolean, as with an integer flag column, the value goes as 1
        // or 0.
        if (target == SQL_BOOLEAN) set(SQL_BOOLEAN, 1);
        else set(SQL_LONG, 4);
        break;
      case com::VarKind::Int32: set(SQL_LONG, 4); break;
      case com::VarKind::Int64: set(SQL_INT64, 8); break;
      case com::VarKind::Double: set(SQL_DOUBLE, 8); break;
      // Currency travels as an integer with four decimals, so 12.5 is sent as 125000 with scale -4
      // and stays exact.
      case com::VarKind::Currency: set(SQL_INT64, 8, -4); break;
      case com::VarKind::Date: set(SQL_TIMESTAMP, 8); break;
      case com::VarKind::String:
      case com::VarKind::Bytes: {
        const bool bytes = v.kind() == com::VarKind::Bytes;
        // The length counts bytes, not characters. An empty value is declared one byte long, while
        // its real length of 0 goes into the message below.
        const size_t n = bytes ? v.asBytes().size() : v.str().size();
        // The limit also keeps the length within the 16-bit prefix written further down.
        if (n > kMaxVarying) throw DbError("Parameter " + std::to_string(i + 1) + " is too long for its column");
        set(SQL_VARYING, static_cast<unsigned>(std::max<size_t>(n, 1)), 0,
            bytes ? fbv::kCharsetOctets : fbv::kCharsetUtf8);
        break;
      }
      default:
        throw DbError(std::string("Parameter ") + std::to_string(i + 1) + " cannot be bound: a value of type " +
                      com::varKindName(v.kind()));
    }
  }
  // Offsets and message length exist only once the new metadata is built, which is why describing
  // and writing cannot share one loop.
  msg.meta = b.p->getMetadata(&s.status);
  msg.buf.assign(msg.meta->getMessageLength(&s.status), 0);
  for (unsigned i = 0; i < count; ++i) {
    const Variant& v = args[i];
    uint8_t* p = msg.buf.data() + msg.meta->getOffset(&s.status, i);
    // The null flag is a separate 16-bit value with its own offset: -1 means Null, 0 means that a
    // value is present.
    auto* nullFlag = reinterpret_cast<int16_t*>(msg.buf.data() + msg.meta->getNullOffset(&s.status, i));
    if (v.isEmptyOrNull()) {
      *nullFlag = -1;
      continue;
    }
    *nullFlag = 0;
    // Follows the type in the new metadata rather than the kind of the Variant, because that type
    // decides the layout at `p`.
    const unsigned type = msg.meta->getType(&s.status, i) & ~1u;
    switch (type) {
      case SQL_BLOB: putBlob(s, tra, v, reinterpret_cast<ISC_QUAD*>(p)); break;
      case SQL_BOOLEAN: *p = v.toBool() ? 1 : 0; break;
      case SQL_LONG: {
        const int32_t x = v.kind() == com::VarKind::Bool ? (v.toBool() ? 1 : 0) : v.toInt32();
        std::memcpy(p, &x, 4);
        break;
      }
      case SQL_INT64: {
        const int64_t x = v.kind() == com::VarKind::Currency ? v.toCurrency().scaled : v.toInt64();
        std::memcpy(p, &x, 8);
        break;
      }
      case SQL_DOUBLE: {
        const double x = v.toDouble();
        std::memcpy(p, &x, 8);
        break;
      }
      case SQL_TIMESTAMP: {
        int32_t d;
        uint32_t t;
        // A timestamp is two 4-byte parts, the day number first and the time of day after it.
        fbv::iscFromOle(v.toDate().days, d, t);
        std::memcpy(p, &d, 4);
        std::memcpy(p + 4, &t, 4);
        break;
      }
      case SQL_VARYING: {
        const uint8_t* data;
        size_t n;
        if (v.kind() == com::VarKind::Bytes) {
          data = v.asBytes().data();
          n = v.asBytes().size();
        } else {
          data = reinterpret_cast<const uint8_t*>(v.str().data());
          n = v.str().size();
        }
        // A varying value starts with its 2-byte length: "abc" takes 5 bytes, the number 3 and
        // then the text.
        const uint16_t len = static_cast<uint16_t>(n);
        std::memcpy(p, &len, 2);
        std::memcpy(p + 2, data, n);
        break;
      }
      default: throw DbError("Unexpected parameter type " + std::to_string(type));
    }
  }
}

std::string readBlob(Session& s, fb::ITransaction* tra, ISC_QUAD id) {
  fb::IBlob* blob = s.att->openBlob(&s.status, tra, &id, 0, nullptr);
  std::string out;
  try {
    char chunk[kBlobSegment];
    for (;;) {
      unsigned got = 0;
      const int rc = blob->getSegment(&s.status, sizeof chunk, chunk, &got);
      // RESULT_SEGMENT means that the chunk was filled before the segment ended, so its bytes
      // count and reading goes on. Another result that does not throw ends the loop.
      if (rc == fb::IStatus::RESULT_OK || rc == fb::IStatus::RESULT_SEGMENT) {
        out.append(chunk, got);
        continue;
      }
      break;
    }
    blob->close(&s.status);
  } catch (...) {
    // The blob is still open when reading or closing has thrown, so its handle is dropped here.
    blob->release();
    throw;
  }
  return out;
}

// The output message of a statement: its columns and how to read a row out of its buffer.
struct OutMessage {
  // load fills this struct and has to run before visit, read or write. The message buffer then
  // holds one row at a time.
  fb::IMessageMetadata* meta = nullptr;
  std::vector<ColumnInfo> columns;
  // What reading a row needs of each column, side by side (read once per value).
  struct Slot {
    unsigned type, offset, nullOffset, length;
    int scale;
    bool octets, memo;
  };
  std::vector<Slot> slots;
  std::vector<uint8_t> buf;

  ~OutMessage() {
    if (meta) meta->release();
  }

  void load(Session& s, fb::IStatement* stmt) {
    meta = stmt->getOutputMetadata(&s.status);
    const unsigned n = meta->getCount(&s.status);
    for (unsigned i = 0; i < n; ++i) {
      const unsigned type = meta->getType(&s.status, i) & ~1u;
      const int scale = meta->getScale(&s.status, i);
      const unsigned cs = meta->getCharSet(&s.status, i);
      ColumnInfo c = fbv::describeItem(type, meta->getSubType(&s.status, i), scale, meta->getLength(&s.status, i), cs);
      const char* alias = meta->getAlias(&s.status, i);
      // A column without an alias takes the name of its field.
      c.name = alias && *alias ? alias : meta->getField(&s.status, i);
      c.table = meta->getRelation(&s.status, i);
      c.nullable = meta->isNullable(&s.status, i);
      slots.push_back({type, meta->getOffset(&s.status, i), meta->getNullOffset(&s.status, i),
                       meta->getLength(&s.status, i), scale, cs == fbv::kCharsetOctets,
                       c.type == FieldType::Memo});
      hasBlob = hasBlob || type == SQL_BLOB;
      // An upper bound for one row in the packet: text gets its full byte length and 4 more, other
      // types 8. A VARCHAR of 80 bytes and an INTEGER give 84 + 8 = 92. write reserves this much,
      // so a new column type that needs more has to be counted here.
      rowBytesAtMost += type == SQL_TEXT || type == SQL_VARYING ? 4 + slots.back().length : 8;
      columns.push_back(std::move(c));
    }
    buf.assign(meta->getMessageLength(&s.status), 0);
  }

  // Gives each column's value of the current row to the sink, in column order: null(),
  // scaled(ScaledNumber) for exact numbers, number(double), boolean(bool), date(OLE days),
  // text(string_view) or bytes(span) (both valid until the next fetch), or blob(string, memo).
  template <class Sink>
  void visit(Session& s, fb::ITransaction* tra, Sink& out) const {
    for (size_t i = 0; i < slots.size(); ++i) {
      const Slot& c = slots[i];
      int16_t isNull;
      // Values are copied out with memcpy, so the code does not depend on how the message aligns
      // them.
      std::memcpy(&isNull, buf.data() + c.nullOffset, 2);
      if (isNull) {
        out.null(i);
        continue;
      }
      const uint8_t* p = buf.data() + c.offset;
      const bool octets = c.octets;
      switch (c.type) {
        case SQL_SHORT: { int16_t x; std::memcpy(&x, p, 2); out.scaled(i, fbv::scaledNumber(x, c.scale, false)); break; }
        case SQL_LONG: { int32_t x; std::memcpy(&x, p, 4); out.scaled(i, fbv::scaledNumber(x, c.scale, false)); break; }
        case SQL_INT64: { int64_t x; std::memcpy(&x, p, 8); out.scaled(i, fbv::scaledNumber(x, c.scale, true)); break; }
        case SQL_FLOAT: { float x; std::memcpy(&x, p, 4); out.number(i, static_cast<double>(x)); break; }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: { double x; std::memcpy(&x, p, 8); out.number(i, x); break; }
        case SQL_BOOLEAN: out.boolean(i, *p != 0); break;
        case SQL_TYPE_DATE: { int32_t d; std::memcpy(&d, p, 4); out.date(i, fbv::oleFromIsc(d, 0)); break; }
        case SQL_TYPE_TIME: {
          uint32_t t; std::memcpy(&t, p, 4);
          // A TIME column has no date of its own, so a fixed day number goes in with the time.
          out.date(i, fbv::oleFromIsc(15018, t));
          break;
        }
        case SQL_TIMESTAMP: {
          int32_t d; uint32_t t;
          std::memcpy(&d, p, 4);
          std::memcpy(&t, p + 4, 4);
          out.date(i, fbv::oleFromIsc(d, t));
          break;
        }
        case SQL_TEXT: {
          size_t len = c.length;
          // Octet columns keep their full length, because a trailing byte equal to a blank can be
          // data there.
          if (octets) {
            out.bytes(i, std::span<const uint8_t>(p, len));
          } else {
            while (len > 0 && p[len - 1] == ' ') --len;  // CHAR values lose their padding
            out.text(i, std::string_view(reinterpret_cast<const char*>(p), len));
          }
          break;
        }
        case SQL_VARYING: {
          uint16_t raw;
          std::memcpy(&raw, p, 2);
          const size_t len = std::min<size_t>(raw, c.length);  // never past the column's room
          if (octets) out.bytes(i, std::span<const uint8_t>(p + 2, len));
          else out.text(i, std::string_view(reinterpret_cast<const char*>(p + 2), len));
          break;
        }
        case SQL_BLOB: {
          ISC_QUAD id;
          std::memcpy(&id, p, sizeof id);
          // The message holds only the blob's id. Its content is fetched now, while the
          // transaction that the id belongs to is still open.
          out.blob(i, readBlob(s, tra, id), c.memo);
          break;
        }
        default: out.null(i); break;
      }
    }
  }

  void read(Session& s, fb::ITransaction* tra, Row& row) const {
    struct ToRow {
      Row& row;
      void null(size_t i) { row[i] = Variant::null(); }
      void scaled(size_t i, const fbv::ScaledNumber& n) { row[i] = fbv::variantOf(n); }
      void number(size_t i, double d) { row[i] = Variant(d); }
      void boolean(size_t i, bool b) { row[i] = Variant(b); }
      void date(size_t i, double days) { row[i] = Variant::fromDate(days); }
      void text(size_t i, std::string_view t) { row[i] = Variant(t); }
      void bytes(size_t i, std::span<const uint8_t> b) { row[i] = Variant(com::Bytes(b.begin(), b.end())); }
      void blob(size_t i, std::string data, bool memo) {
        row[i] = memo ? Variant(std::move(data)) : Variant(com::Bytes(data.begin(), data.end()));
      }
    } sink{row};
    // The sink assigns by index, so the row must have its full size before visit starts. The
    // previous contents are overwritten.
    row.resize(columns.size());
    visit(s, tra, sink);
  }

  // The current row straight into the packet. A row without blobs whose values the fields take
  // as they are is laid out in the packet's buffer from the message buffer in one pass, in room
  // for the longest row the columns allow. Any other row goes as values by pointer into the
  // message buffer (blobs held in `blobs`), given to the writer in one call.
  void write(Session& s, fb::ITransaction* tra, dataset::DataPacketWriter& w) {
    using dataset::PlainValue;
    // The direct way needs one field for each column and no blob, as blob lengths are not part of
    // rowBytesAtMost.
    if (!hasBlob && w.fields().size() == slots.size()) {
      // One bit for each column, rounded up to whole bytes: 9 columns take 2 bytes.
      const size_t nb = (slots.size() + 7) / 8;
      uint8_t* p = w.rawRowRoom(nb + rowBytesAtMost);
      std::memset(p, 0, nb);
      RowBytes bytes{w, p, p + nb};
      visit(s, tra, bytes);
      // The row counts only once endRawRow is called. If a field could not take its value as it
      // is, the laid-out part is left behind and the row is visited again below; the message
      // buffer still holds the same values.
      if (bytes.plain) {
        w.endRawRow(static_cast<size_t>(bytes.at - p));
        return;
      }
    }
    struct ToPlain {
      std::vector<PlainValue>& v;
      std::vector<std::string>& blobs;
      void null(size_t i) { v[i].setNull(); }
      void scaled(size_t i, const fbv::ScaledNumber& n) {
        switch (n.kind) {
          case fbv::ScaledNumber::Int32: v[i].setInt32(static_cast<int32_t>(n.integer)); break;
          case fbv::ScaledNumber::Int64: v[i].setInt64(n.integer); break;
          case fbv::ScaledNumber::Currency: v[i].setCurrency(n.integer); break;
          case fbv::ScaledNumber::Double: v[i].setDouble(n.real); break;
        }
      }
      void number(size_t i, double d) { v[i].setDouble(d); }
      void boolean(size_t i, bool b) { v[i].setBool(b); }
      void date(size_t i, double days) { v[i].setDate(days); }
      void text(size_t i, std::string_view t) { v[i].setText(t); }
      void bytes(size_t i, std::span<const uint8_t> b) { v[i].setBytes(b.data(), b.size()); }
      void blob(size_t i, std::string data, bool memo) {
        // The string is stored first, because the plain value keeps a pointer to it.
        blobs[i] = std::move(data);
        if (memo) v[i].setText(blobs[i]);
        else v[i].setBytes(blobs[i].data(), blobs[i].size());
      }
    } sink{plain, blobs};
    // Both vectors get their full size before visit, since a later resize could move strings that
    // plain values already point to.
    plain.resize(columns.size());
    blobs.resize(columns.size());
    visit(s, tra, sink);
    // Has to happen before the next fetch, which overwrites the buffer that the text and byte
    // values point into.
    w.putRow(plain);
  }

  // Lays a row out in the packet's room: the Null bitmap at `bitmap` (cleared), the values from
  // `at`, while its fields take every value as it is (else `plain` turns false and the rest is
  // passed over).
  struct RowBytes {
    const dataset::DataPacketWriter& w;
    uint8_t* bitmap;
    uint8_t* at;
    bool plain = true;
    using K = dataset::PlainValue::Kind;
    template <class T>
    void put(size_t i, K k, T bits, int32_t i32 = 0, double d = 0) {
      // Once `plain` is false it stays false: later values are neither checked nor written, and
      // `at` no longer moves.
      plain = plain && w.takesAsIs(i, k, i32, d);
      if (plain) at = dataset::packet::putLE(at, bits);
    }
    void counted(size_t i, K k, const void* data, size_t n) {
      plain = plain && w.takesAsIs(i, k, 0, 0);
      if (plain) at = dataset::packet::putCounted(at, data, n);
    }
    // A Null sets its bit and takes no room among the values. Column 10 is bit 2 of byte 1.
    void null(size_t i) { bitmap[i / 8] |= static_cast<uint8_t>(1u << (i % 8)); }
    void scaled(size_t i, const fbv::ScaledNumber& n) {
      switch (n.kind) {
        case fbv::ScaledNumber::Int32: put(i, K::Int32, static_cast<uint32_t>(n.integer), static_cast<int32_t>(n.integer)); break;
        case fbv::ScaledNumber::Int64: put(i, K::Int64, static_cast<uint64_t>(n.integer)); break;
        case fbv::ScaledNumber::Currency: put(i, K::Currency, static_cast<uint64_t>(n.integer)); break;
        case fbv::ScaledNumber::Double: number(i, n.real); break;
      }
    }
    void number(size_t i, double d) { put(i, K::Double, std::bit_cast<uint64_t>(d), 0, d); }
    void boolean(size_t i, bool b) { put(i, K::Bool, static_cast<uint8_t>(b ? 1 : 0)); }
    void date(size_t i, double days) { put(i, K::Date, std::bit_cast<uint64_t>(days), 0, days); }
    void text(size_t i, std::string_view t) { counted(i, K::Text, t.data(), t.size()); }
    void bytes(size_t i, std::span<const uint8_t> b) { counted(i, K::Bytes, b.data(), b.size()); }
    void blob(size_t, std::string, bool) { plain = false; }  // not reached: rows with blobs take the other way
  };

  std::vector<dataset::PlainValue> plain;  // the row being written
  std::vector<std::string> blobs;
  bool hasBlob = false;
  size_t rowBytesAtMost = 0;  // a row's values laid out in a packet, at most (no blobs)
};

// fetch, readInto and skip share step, which moves to the next row, and differ in what they do
// with it. The cursor is forward-only and its transaction, when its own, stays open until close.
class FirebirdCursor : public Cursor {
 public:
  FirebirdCursor(std::shared_ptr<Session> s, std::string_view sql, const std::vector<Variant>& args)
      : s_(std::move(s)), tra_(*s_) {
    Session& s0 = *s_;
    const std::string text(fbv::trimStatement(sql));
    try {
      // Prepared inside the transaction, and before binding, because the statement tells which
      // parameters it expects.
      stmt_ = s0.att->prepare(&s0.status, tra_.get(), 0, text.c_str(), kDialect3,
                              fb::IStatement::PREPARE_PREFETCH_METADATA);
      InMessage in;
      bindInput(s0, stmt_, tra_.get(), args, in);
      out_.load(s0, stmt_);
      const unsigned type = stmt_->getType(&s0.status);
      if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
        rs_ = stmt_->openCursor(&s0.status, tra_.get(), in.meta, in.meta ? in.buf.data() : nullptr, out_.meta, 0);
      } else {
        // A procedure executed (not selected) gives its outputs as one row; other
        // statements give none.
        stmt_->execute(&s0.status, tra_.get(), in.meta, in.meta ? in.buf.data() : nullptr,
                       out_.columns.empty() ? nullptr : out_.meta,
                       out_.columns.empty() ? nullptr : out_.buf.data());
        // The outputs are already in the buffer after execute, so step hands them out once without
        // a fetch.
        pendingRow_ = !out_.columns.empty();
      }
    } catch (const fb::FbException& e) {
      // The destructor does not run when the constructor throws, so the handles are released here.
      cleanup();
      raise(e);
    } catch (...) {
      cleanup();
      throw;
    }
  }
  ~FirebirdCursor() override {
    try {
      // Destroying a cursor that was not closed commits its own transaction too, as close does. An
      // error at this point cannot be reported and is swallowed.
      close();
    } catch (...) {
      cleanup();
    }
  }

  const std::vector<ColumnInfo>& columns() const override { return out_.columns; }

  bool fetch(Row& row) override {
    return step([&] { out_.read(*s_, tra_.get(), row); });
  }

  int64_t readInto(dataset::DataPacketWriter& w, int64_t maxRows) override {
    int64_t n = 0;
    while ((maxRows <= 0 || n < maxRows) && step([&] { out_.write(*s_, tra_.get(), w); })) ++n;
    return n;
  }

  // Rows passed over are not converted.
  int64_t skip(int64_t n) override {
    int64_t done = 0;
    while (done < n && step([] {})) ++done;
    return done;
  }

  void close() override {
    if (closed_) return;
    // Set first, so that the destructor does not try again after a failed close.
    closed_ = true;
    try {
      if (rs_) {
        // A successful close or free uses up the handle, so each pointer is cleared right after
        // its call. What is still set when a later step throws is left for cleanup to release.
        rs_->close(&s_->status);
        rs_ = nullptr;
      }
      if (stmt_) {
        stmt_->free(&s_->status);
        stmt_ = nullptr;
      }
      // Last, because the result set and the statement live in this transaction.
      tra_.done();
    } catch (const fb::FbException& e) {
      cleanup();
      raise(e);
    }
  }

 private:
  // Moves to the next row and hands it to `take`; false after the last row.
  template <class F>
  bool step(F take) {
    if (finished_) return false;
    try {
      if (rs_) {
        // Each call writes the next row over the previous one in the buffer.
        if (rs_->fetchNext(&s_->status, out_.buf.data()) != fb::IStatus::RESULT_OK) {
          finished_ = true;
          return false;
        }
      } else if (pendingRow_) {
        pendingRow_ = false;
      } else {
        finished_ = true;
        return false;
      }
      take();
      return true;
    } catch (const fb::FbException& e) {
      // A library error ends the cursor: later fetches return false and close does nothing. An own
      // transaction is rolled back.
      cleanup();
      raise(e);
    }
  }

  // Uses release, which reports no error, instead of close and free, so it fits into error
  // handling. The null checks let it run more than once.
  void cleanup() {
    closed_ = finished_ = true;
    if (rs_) rs_->release();
    if (stmt_) stmt_->release();
    rs_ = nullptr;
    stmt_ = nullptr;
    tra_.abandon();
  }

  std::shared_ptr<Session> s_;
  // Declared after `s_` because it is built from the session and must be destroyed before it,
  // while the attachment still exists.
  StatementTransaction tra_;
  fb::IStatement* stmt_ = nullptr;
  fb::IResultSet* rs_ = nullptr;
  OutMessage out_;
  bool pendingRow_ = false;
  bool finished_ = false;
  bool closed_ = false;
};

}  // namespace

// Host "srv" and path "/data/a.fdb" give "srv:/data/a.fdb". With a blank host the database text is
// used as it is and may name a host itself.
std::string FirebirdConnection::attachTarget(const ConnectionParams& p) {
  if (text::trim(p.host).empty()) return p.database;
  return text::trim(p.host) + ":" + p.database;
}

FirebirdConnection::FirebirdConnection(const ConnectionParams& params) : s_(std::make_shared<Session>()) {
  s_->params = params;
  const std::string target = attachTarget(params);
  fb::IXpbBuilder* dpb = nullptr;
  try {
    dpb = makeDpb(&s_->status, params, false);
    // Lives until the end of the try block, so the thread's locale is restored after the attach
    // and also when it throws.
    Utf8FileNames names;
    fb::IProvider* prov = master()->getDispatcher();
    Released<fb::IProvider> holder{prov};
    s_->att = prov->attachDatabase(&s_->status, target.c_str(), dpb->getBufferLength(&s_->status),
                                   dpb->getBuffer(&s_->status));
    dpb->dispose();
  } catch (const fb::FbException& e) {
    if (dpb) dpb->dispose();
    raise(e, target);
  }
}

FirebirdConnection::~FirebirdConnection() = default;

namespace {

// Creates the database (create) or attaches to it, with the forced-writes setting in the
// parameter block, and detaches at once.
void attachOnce(const ConnectionParams& params, bool create, bool forcedWrites) {
  const std::string target = FirebirdConnection::attachTarget(params);
  Status st;
  fb::IXpbBuilder* dpb = nullptr;
  try {
    // The flag becomes 1 or 0, so here the forced-writes entry is always in the block.
    dpb = makeDpb(&st, params, create, forcedWrites ? 1 : 0);
    Utf8FileNames names;
    fb::IProvider* prov = master()->getDispatcher();
    Released<fb::IProvider> holder{prov};
    const unsigned len = dpb->getBufferLength(&st);
    const unsigned char* buf = dpb->getBuffer(&st);
    fb::IAttachment* att = create ? prov->createDatabase(&st, target.c_str(), len, buf)
                                  : prov->attachDatabase(&st, target.c_str(), len, buf);
    dpb->dispose();
    // Cleared so that a failing detach does not make the catch block dispose of the builder twice.
    dpb = nullptr;
    att->detach(&st);
  } catch (const fb::FbException& e) {
    if (dpb) dpb->dispose();
    raise(e, target);
  }
}

}  // namespace

void FirebirdConnection::createDatabase(const ConnectionParams& params, bool forcedWrites) {
  attachOnce(params, true, forcedWrites);
}

void FirebirdConnection::dropDatabase(const ConnectionParams& params) {
  const std::string target = attachTarget(params);
  Status st;
  fb::IXpbBuilder* dpb = nullptr;
  try {
    dpb = makeDpb(&st, params, false);
    Utf8FileNames names;
    fb::IProvider* prov = master()->getDispatcher();
    Released<fb::IProvider> holder{prov};
    fb::IAttachment* att = prov->attachDatabase(&st, target.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    dpb = nullptr;
    try {
      att->dropDatabase(&st);
    } catch (...) {
      // When the drop fails, the attachment is still open and is given up with a second status.
      // The rethrow makes the outer catch report why the drop failed, not a problem with the
      // detach.
      Status st2;
      try {
        att->detach(&st2);
      } catch (const fb::FbException&) {
        att->release();
      }
      throw;
    }
  } catch (const fb::FbException& e) {
    if (dpb) dpb->dispose();
    raise(e, target);
  }
}

void FirebirdConnection::setForcedWrites(const ConnectionParams& params, bool on) {
  // The engine takes the setting from the attach itself and keeps it in the database, so no
  // statement has to run.
  attachOnce(params, false, on);
}

const ConnectionParams& FirebirdConnection::params() const { return s_->params; }
const Dialect& FirebirdConnection::dialect() const { return Dialect::get(SqlDialect::Firebird); }
bool FirebirdConnection::isOpen() const { return s_->att != nullptr; }
void FirebirdConnection::close() { s_->detach(); }

std::unique_ptr<Cursor> FirebirdConnection::openCursor(std::string_view sql, const std::vector<Variant>& args) {
  s_->requireOpen();
  return std::make_unique<FirebirdCursor>(s_, sql, args);
}

std::vector<ColumnInfo> FirebirdConnection::describe(std::string_view sql) {
  s_->requireOpen();
  Session& s = *s_;
  StatementTransaction tra(s);
  fb::IStatement* stmt = nullptr;
  try {
    const std::string text(fbv::trimStatement(sql));
    stmt = s.att->prepare(&s.status, tra.get(), 0, text.c_str(), kDialect3, fb::IStatement::PREPARE_PREFETCH_METADATA);
    // The columns come from the prepared statement; it is not executed, so a query that changes
    // data has no effect here.
    OutMessage out;
    out.load(s, stmt);
    stmt->free(&s.status);
    stmt = nullptr;
    tra.done();
    return out.columns;
  } catch (const fb::FbException& e) {
    if (stmt) stmt->release();
    raise(e);
  }
}

int64_t FirebirdConnection::execute(std::string_view sql, const std::vector<Variant>& args) {
  s_->requireOpen();
  Session& s = *s_;
  // Stands outside the try block: when an error leaves the function, its destructor rolls back the
  // statement's own transaction, while an explicit one stays open for the caller to end.
  StatementTransaction tra(s);
  fb::IStatement* stmt = nullptr;
  try {
    const std::string text(fbv::trimStatement(sql));
    stmt = s.att->prepare(&s.status, tra.get(), 0, text.c_str(), kDialect3, fb::IStatement::PREPARE_PREFETCH_METADATA);
    InMessage in;
    bindInput(s, stmt, tra.get(), args, in);
    const unsigned type = stmt->getType(&s.status);
    void* inBuf = in.meta ? in.buf.data() : nullptr;
    if (type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd) {
      // Run for its effect only: the rows are not read.
      OutMessage out;
      out.load(s, stmt);
      fb::IResultSet* rs = stmt->openCursor(&s.status, tra.get(), in.meta, inBuf, out.meta, 0);
      rs->close(&s.status);
    } else {
      // A procedure with outputs needs a buffer for them even though the values are dropped.
      OutMessage out;
      out.load(s, stmt);
      const bool outputs = !out.columns.empty();
      stmt->execute(&s.status, tra.get(), in.meta, inBuf, outputs ? out.meta : nullptr,
                    outputs ? out.buf.data() : nullptr);
    }
    // Has to be read before free, which ends the statement that holds the count.
    const int64_t affected = static_cast<int64_t>(stmt->getAffectedRecords(&s.status));
    stmt->free(&s.status);
    stmt = nullptr;
    tra.done();
    return affected;
  } catch (const fb::FbException& e) {
    if (stmt) stmt->release();
    raise(e);
  }
}

void FirebirdConnection::begin() {
  s_->requireOpen();
  // A second begin joins the open transaction. There is no nesting count, so the first commit ends
  // it for both callers.
  if (s_->tra) return;
  try {
    s_->tra = s_->startTransaction();
  } catch (const fb::FbException& e) {
    raise(e);
  }
}

void FirebirdConnection::commit() {
  if (!s_->tra) return;
  try {
    s_->tra->commit(&s_->status);
    // After a failed commit the transaction stays set, so the caller can still roll it back.
    s_->tra = nullptr;
  } catch (const fb::FbException& e) {
    raise(e);
  }
}

void FirebirdConnection::rollback() {
  if (!s_->tra) return;
  fb::ITransaction* t = s_->tra;
  // Cleared before the call, unlike in commit: whatever the rollback gives, the session is out of
  // the transaction and the next begin starts a new one.
  s_->tra = nullptr;
  try {
    t->rollback(&s_->status);
  } catch (const fb::FbException& e) {
    t->release();
    raise(e);
  }
}

bool FirebirdConnection::inTransaction() const { return s_->tra != nullptr; }

std::vector<ProcParam> FirebirdConnection::procedureParams(std::string_view name) {
  static constexpr const char* kSql =
      "select p.rdb$parameter_name, p.rdb$parameter_type, f.rdb$field_type, f.rdb$field_sub_type, "
      "f.rdb$field_scale, f.rdb$field_length, f.rdb$character_set_id, f.rdb$field_precision "
      "from rdb$procedure_parameters p join rdb$fields f on f.rdb$field_name = p.rdb$field_source "
      "where p.rdb$procedure_name = ? order by p.rdb$parameter_type, p.rdb$parameter_number";
  // Inputs have parameter type 0 and sort before the outputs, which keeps the order that the
  // header promises.
  const ResultSet rs = query(kSql, {Variant(upperName(name))});
  std::vector<ProcParam> out;
  for (const Row& r : rs.rows) {
    ProcParam p;
    p.name = text::trim(r[0].toStringOr());
    p.direction = r[1].toInt32() == 0 ? ParamDirection::In : ParamDirection::Out;
    const unsigned sqlType = fbv::sqlTypeOfFieldType(r[2].toInt32());
    const int sub = r[3].isNull() ? 0 : r[3].toInt32();
    const int scale = r[4].isNull() ? 0 : r[4].toInt32();
    const unsigned cs = r[6].isNull() ? fbv::kCharsetNone : static_cast<unsigned>(r[6].toInt32());
    const ColumnInfo c = fbv::describeItem(sqlType, sub, scale, static_cast<unsigned>(r[5].toInt32()), cs);
    p.type = c.type;
    p.size = c.size;
    // The catalog's precision wins; where it is Null, the one derived from the type is used.
    p.precision = r[7].isNull() ? c.precision : r[7].toInt32();
    p.scale = c.scale;
    p.nativeType = static_cast<int32_t>(sqlType);
    out.push_back(std::move(p));
  }
  return out;
}

ResultSet FirebirdConnection::callProcedure(std::string_view name, const std::vector<Variant>& args) {
  const std::string proc = upperName(name);
  // The procedure type decides the statement below, and a Null result also serves as the test for
  // an unknown name.
  const Variant kindV = scalar("select rdb$procedure_type from rdb$procedures where rdb$procedure_name = ?", {Variant(proc)});
  if (kindV.isNull()) throw DbError("Procedure unknown: " + std::string(name));
  std::string marks;
  // Three arguments give "?,?,?"; with none the text stays empty and the parentheses are left out.
  for (size_t i = 0; i < args.size(); ++i) marks += i ? ",?" : "?";
  // The name is in its stored form by now, so it is quoted to keep its case, with inner quotes
  // doubled.
  const std::string quoted = "\"" + text::replaceAll(proc, "\"", "\"\"") + "\"";
  // 1: selectable (rows by SUSPEND), 2: executable (one row of outputs).
  const std::string sql = kindV.toInt32() == 1
                              ? (marks.empty() ? "select * from " + quoted : "select * from " + quoted + "(" + marks + ")")
                              : (marks.empty() ? "execute procedure " + quoted : "execute procedure " + quoted + " " + marks);
  // Both forms run through a cursor: a selectable procedure gives a result set, an executable one
  // its single pending row.
  return query(sql, args);
}

std::unique_ptr<Connection> FirebirdConnection::clone() const {
  // Attaches anew with the same parameters, so work that is uncommitted here belongs to another
  // transaction and is not visible there.
  return std::make_unique<FirebirdConnection>(s_->params);
}

}  // namespace fis::dbx
