// smartdb create | tables | dump | append | delete: database files.
#include <strings.h>

#include <iostream>
#include <memory>

#include "Command.h"
#include "Gbk.h"
#include "crypto/AlgorithmRegistry.h"
#include "crypto/EngineError.h"
#include "storage/DatabaseCreator.h"
#include "storage/FieldValue.h"
#include "storage/SmartTableIO.h"
#include "storage/StorageMessages.h"

namespace fis::smartdb {

namespace {

using namespace fis::engine;
using fis::text::gbkToUtf8;
using fis::text::OnInvalid;
using fis::text::utf8ToGbk;

// An open database, its password checked, and one loaded table.
struct OpenDb {
  // Members are destroyed in reverse order, so the table, which is built on this object, goes
  // before the database does.
  TSmartDBFileIO db;
  std::unique_ptr<TSmartTableIO> table;

  // Opens read-only unless the caller means to write. The password is compared only when the file
  // is encrypted, so one given for a plain file is ignored. A throw here means the destructor body
  // never runs; the members already built are still destroyed.
  OpenDb(const std::string& path, const std::string& password, bool writable) {
    registerStandardAlgorithms(true);
    OpenOptions o;
    o.readOnly = !writable;
    db.open(path, o);
    if (db.encrypted() && !db.checkPassword(password)) throw EDatabaseError(msg::kAccessDenied);
  }
  ~OpenDb() {
    // The pointer is null when no table was asked for, as in tablesCmd, or when load failed.
    if (table) table->release();
  }
  TSmartTableIO& load(const std::string& utf8Name) {
    // Names on the command line are UTF-8, while the engine is given them in GBK.
    table = std::make_unique<TSmartTableIO>(db, utf8ToGbk(utf8Name));
    try {
      table->load();
    } catch (...) {
      // Drops the table whose load failed, so that the destructor does not call release() on it.
      table.reset();
      throw;
    }
    return *table;
  }
};

bool isTextBlob(FieldType t) {
  return t == FieldType::Memo || t == FieldType::FmtMemo || t == FieldType::OraClob;
}

// Tabs, line ends and backslashes of a value are written as \t, \n, \r and \\.
std::string escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

std::string hex(const Bytes& b) {
  static const char* d = "0123456789ABCDEF";
  std::string out = "0x";
  // The unsigned byte keeps both halves in 0 to 15: 0x1F gives d[1] and d[15], so "1F". An empty
  // blob prints as a bare "0x".
  for (uint8_t c : b) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// Turns one stored value into a dump cell. Text is decoded from GBK with bad bytes replaced rather
// than refused, then escaped, so that a cell can break neither the column nor the line. A blob of
// any other type is printed as hex.
std::string shown(const TSmartFieldDef& def, TFieldBufferItem& item) {
  if (def.isBlob()) {
    const Bytes& v = item.blob->data();
    if (isTextBlob(def.dataType)) return escaped(gbkToUtf8(toString(v), OnInvalid::Replace));
    return hex(v);
  }
  return escaped(gbkToUtf8(valueText(def, item.data.data()), OnInvalid::Replace));
}

int createCmd(const Args& in) {
  // The options are cut out of a copy wherever they stand; what remains must be the one file name.
  Args a = in;
  std::string schemaPath, password, compression, encryption, mode;
  bool verify = false;
  takeOption(a, "--schema", schemaPath);
  takeOption(a, "--password", password);
  takeOption(a, "--compress", compression);
  takeOption(a, "--encrypt", encryption);
  takeOption(a, "--cipher-mode", mode);
  // Runs after the options with values, so "--password --verify" takes the second word as the
  // password. Each occurrence is removed, and erase() hands back the next valid iterator.
  for (auto it = a.begin(); it != a.end();)
    if (*it == "--verify") {
      verify = true;
      it = a.erase(it);
    } else {
      ++it;
    }
  if (a.size() != 1 || schemaPath.empty()) throw UsageError{"expects FILE and --schema SCHEMA"};
  registerStandardAlgorithms(true);
  CreateOptions o;
  o.compression = compression;
  o.password = password;
  // A password without --encrypt selects kGostName; with neither, the name stays empty. A name
  // given explicitly is passed on as it is.
  o.encryption = encryption.empty() && !password.empty() ? kGostName : encryption;
  o.verifyBlobs = verify;
  if (!mode.empty()) {
    // The length test comes first, so "" has already been left out and "10" is refused. A valid
    // "3" becomes '3' - '0' = 3.
    if (mode.size() != 1 || mode[0] < '0' || mode[0] > '4') throw UsageError{"--cipher-mode must be 0 to 4"};
    o.cipherMode = mode[0] - '0';
  }
  // The schema is read and parsed as an argument, before the call, so a faulty schema stops the
  // command before a database file is made.
  createDatabaseFile(a[0], parseSchemaText(readFileBytes(schemaPath)), o);
  return 0;
}

int tablesCmd(const Args& in) {
  Args a = in;
  std::string password;
  takeOption(a, "--password", password);
  if (a.size() != 1) throw UsageError{"expects FILE"};
  OpenDb d(a[0], password, false);
  for (const std::string& n : d.db.tableNames()) std::cout << gbkToUtf8(n, OnInvalid::Replace) << "\n";
  return 0;
}

int dumpCmd(const Args& in) {
  Args a = in;
  std::string password;
  takeOption(a, "--password", password);
  if (a.size() != 2) throw UsageError{"expects FILE and TABLE"};
  OpenDb d(a[0], password, false);
  TSmartTableIO& t = d.load(a[1]);
  const TSmartFieldDefs& defs = t.fieldDefs();
  std::cout << "#";
  for (const auto& f : defs) std::cout << "\t" << gbkToUtf8(f.name, OnInvalid::Replace);
  std::cout << "\n";
  // One set of buffers serves all records; each read refills it, so a row must be printed before
  // the next read.
  TFieldBuffers b = t.newBuffers();
  for (const TRecordPair& p : t.list(0)) {
    t.read(p.recno, b);
    // This is the stored record number, not a row counter, so deleted records leave gaps in the
    // column.
    std::cout << p.recno;
    for (size_t i = 0; i < defs.size(); ++i) std::cout << "\t" << shown(defs[i], b.item(i));
    std::cout << "\n";
  }
  return 0;
}

int appendCmd(const Args& in) {
  Args a = in;
  std::string password;
  takeOption(a, "--password", password);
  if (a.size() < 3) throw UsageError{"expects FILE, TABLE and at least one field=value"};
  OpenDb d(a[0], password, true);
  TSmartTableIO& t = d.load(a[1]);
  // All fields are filled in here first and the record is appended once, after the loop, so a bad
  // name or value ends the command with nothing appended.
  TFieldBuffers b = t.newBuffers();
  for (size_t i = 2; i < a.size(); ++i) {
    // Only the first '=' splits, so "FNote=a=b" sets FNote to "a=b". "FName=" gives an empty
    // value, and "=x" is refused because it has no name.
    size_t eq = a[i].find('=');
    if (eq == std::string::npos || eq == 0) throw UsageError{"'" + a[i] + "' is not field=value"};
    std::string name = a[i].substr(0, eq), value = a[i].substr(eq + 1);
    int f = t.fieldNumber(utf8ToGbk(name));
    if (f < 0) throw EDatabaseError("Field '" + name + "' not found");
    const TSmartFieldDef& def = t.fieldDefs()[size_t(f)];
    if (def.isBlob()) {
      // File bytes go in unconverted, so a memo file must already be GBK to dump as readable text.
      // An inline value is converted for text blobs only. An inline value cannot begin with '@',
      // since that always means a path.
      if (!value.empty() && value[0] == '@')
        b.item(size_t(f)).blob->setData(toBytes(readFileBytes(value.substr(1))));
      else
        b.item(size_t(f)).blob->setData(toBytes(isTextBlob(def.dataType) ? utf8ToGbk(value) : value));
    } else {
      parseValueText(def, utf8ToGbk(value), b.item(size_t(f)).data.data());
    }
  }
  std::cout << t.append(b) << "\n";
  return 0;
}

int deleteCmd(const Args& in) {
  Args a = in;
  std::string password;
  takeOption(a, "--password", password);
  if (a.size() != 3) throw UsageError{"expects FILE, TABLE and RECNO"};
  int32_t recno;
  // stol throws on text without digits and on overflow, and stops quietly at trailing characters,
  // which the comparison with used catches: "12x" has used = 2 but size 3. The range is tested
  // while the value is still a long, before the narrowing cast. All failures end as one usage
  // error, before the file is opened.
  try {
    size_t used;
    long v = std::stol(a[2], &used);
    if (used != a[2].size() || v < 0 || v > INT32_MAX) throw std::out_of_range(a[2]);
    recno = int32_t(v);
  } catch (const std::exception&) {
    throw UsageError{"RECNO must be a record number"};
  }
  OpenDb d(a[0], password, true);
  d.load(a[1]).remove(recno);
  return 0;
}

}  // namespace

std::vector<Command> fileCommands() {
  return {
      {"create", "FILE --schema SCHEMA [--password P] [--compress Zip|ZLIB] [--encrypt 5akxtqj] [--cipher-mode 0-4] [--verify]",
       "creates a database file with the empty tables of a schema text (see engine/README.md)", createCmd},
      {"tables", "FILE [--password P]", "lists the tables of a database file", tablesCmd},
      {"dump", "FILE TABLE [--password P]",
       "prints the live records, one a line, tab-separated, after a line of field names; column # is the record number",
       dumpCmd},
      {"append", "FILE TABLE field=value... [--password P]",
       "appends a record and prints its record number; a blob value @PATH is read from a file", appendCmd},
      {"delete", "FILE TABLE RECNO [--password P]", "marks a record deleted", deleteCmd},
  };
}

}  // namespace fis::smartdb
