/*
 * Turns a line-based schema text into the complete bytes of a database with empty tables, then
 * writes them to a new file. The parser converts names to GBK and resolves index fields to
 * positions, and the image builder checks the format's limits before serializing the engine
 * header, the table headers and the directory that points at them. The builder repeats some of the
 * parser's checks because a schema can also be put together in code. Parse errors carry a line
 * number, while limit errors name the table, field or index concerned.
 */
#include "DatabaseCreator.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "Gbk.h"
#include "crypto/AlgorithmRegistry.h"
#include "crypto/Hash.h"

namespace fis::engine {

using namespace layout;

namespace {

struct TypeName {
  const char* name;
  FieldType type;
};

constexpr TypeName kTypeNames[] = {
    {"string", FieldType::String},     {"fixedchar", FieldType::FixedChar}, {"smallint", FieldType::SmallInt},
    {"word", FieldType::Word},         {"boolean", FieldType::Boolean},     {"integer", FieldType::Integer},
    {"autoinc", FieldType::AutoInc},   {"date", FieldType::Date},           {"time", FieldType::Time},
    {"largeint", FieldType::LargeInt}, {"float", FieldType::Float},         {"currency", FieldType::Currency},
    {"datetime", FieldType::DateTime}, {"blob", FieldType::Blob},           {"memo", FieldType::Memo},
    {"graphic", FieldType::Graphic},   {"fmtmemo", FieldType::FmtMemo},     {"paradoxole", FieldType::ParadoxOle},
    {"dbaseole", FieldType::DBaseOle}, {"typedbinary", FieldType::TypedBinary}, {"orablob", FieldType::OraBlob},
    {"oraclob", FieldType::OraClob},
};

struct OptionName {
  const char* name;
  TTDIndexOption option;
};
constexpr OptionName kIndexOptions[] = {
    {"primary", tiPrimary}, {"unique", tiUnique}, {"descending", tiDescending}, {"caseinsensitive", tiCaseInsensitive}};

// Marked noreturn so that helpers which return a value, such as gbk and parseInt, can end in a
// call to it.
[[noreturn]] void fail(int line, const std::string& what) {
  throw std::invalid_argument("schema line " + std::to_string(line) + ": " + what);
}

std::string gbk(const std::string& utf8, int line) {
  try {
    return fis::text::utf8ToGbk(utf8);
  } catch (const std::exception&) {
    fail(line, "'" + utf8 + "' cannot be written in GBK");
  }
}

// Accepts 0 to INT32_MAX and requires the whole word to be used: for "12ab" stol stops after 2 of
// 4 characters, so it is refused. The range error is thrown inside the try on purpose, so every
// failure ends in the same message with the line number.
int parseInt(const std::string& s, int line) {
  try {
    size_t used = 0;
    long v = std::stol(s, &used);
    if (used != s.size() || v < 0 || v > INT32_MAX) throw std::out_of_range(s);
    return int(v);
  } catch (const std::exception&) {
    fail(line, "'" + s + "' is not a number");
  }
}

void requireLimit(bool ok, const std::string& what) {
  if (!ok) throw std::invalid_argument(what);
}

}  // namespace

// Letter case is ignored, and a name that is not in the table gives Unknown, which the parser
// turns into an error.
FieldType fieldTypeByName(const std::string& name) {
  for (const TypeName& t : kTypeNames)
    if (strcasecmp(t.name, name.c_str()) == 0) return t.type;
  return FieldType::Unknown;
}

const char* fieldTypeSchemaName(FieldType type) {
  for (const TypeName& t : kTypeNames)
    if (t.type == type) return t.name;
  return "unknown";
}

// The last table in the schema is the current one, and field and index lines are added to it. An
// index can therefore name only fields declared above it in the same table.
DatabaseSchema parseSchemaText(const std::string& text) {
  DatabaseSchema schema;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    // A '#' cuts the line wherever it stands, even inside a word, and words are split at blanks,
    // so names can contain neither.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string& kind = w[0];
    if (kind == "table") {
      if (w.size() != 2) fail(line, "expected: table NAME");
      schema.tables.push_back({gbk(w[1], line), {}, {}});
      continue;
    }
    if (schema.tables.empty()) fail(line, "'" + kind + "' before the first table");
    // This reference points into the vector and holds only for this line, since a later table line
    // may move the elements.
    TableSchema& t = schema.tables.back();
    if (kind == "field") {
      if (w.size() < 3) fail(line, "expected: field NAME TYPE [SIZE] [mode=N]");
      TSmartFieldDef f;
      f.name = gbk(w[1], line);
      f.dataType = fieldTypeByName(w[2]);
      if (f.dataType == FieldType::Unknown) fail(line, "unknown field type '" + w[2] + "'");
      size_t at = 3;
      // Only text types take a size. For other types the fourth word goes to the option loop
      // below, where a bare number is refused as unexpected.
      if (f.isText()) {
        if (w.size() < 4) fail(line, "a text field needs a size");
        f.size = parseInt(w[3], line);
        if (f.size < 1) fail(line, "a text field needs a size of at least 1");
        at = 4;
      }
      // If mode= is given more than once, the last one counts.
      for (; at < w.size(); ++at) {
        if (w[at].rfind("mode=", 0) != 0) fail(line, "unexpected '" + w[at] + "'");
        int m = parseInt(w[at].substr(5), line);
        if (m > 255) fail(line, "mode must be 0 to 255");
        f.processMode = uint8_t(m);
      }
      for (const auto& g : t.fields)
        if (strcasecmp(g.name.c_str(), f.name.c_str()) == 0) fail(line, "duplicate field '" + w[1] + "'");
      t.fields.push_back(f);
    } else if (kind == "index") {
      if (w.size() < 3) fail(line, "expected: index NAME FIELD[,FIELD...] [options]");
      TSmartIndexDef x;
      x.name = gbk(w[1], line);
      std::istringstream keys(w[2]);
      // The key list is a single word, so blanks around the commas would split it. "FA,,FB" fails
      // on the empty name in the middle. With fields FA and FB declared in that order, "FB,FA" is
      // stored as positions 1 and 0, which keeps the order of the keys.
      for (std::string k; std::getline(keys, k, ',');) {
        std::string name = gbk(k, line);
        int found = -1;
        // The loop runs on after a match, which changes nothing because duplicate field names were
        // refused earlier.
        for (size_t i = 0; i < t.fields.size(); ++i)
          if (strcasecmp(t.fields[i].name.c_str(), name.c_str()) == 0) found = int(i);
        if (found < 0) fail(line, "index field '" + k + "' is not a field of table (declare fields first)");
        x.fields.push_back(found);
      }
      for (size_t at = 3; at < w.size(); ++at) {
        bool known = false;
        // The comma operator puts both assignments under the if. Options are bits, so their order
        // and repetition do not matter.
        for (const OptionName& o : kIndexOptions)
          if (strcasecmp(o.name, w[at].c_str()) == 0) x.options |= o.option, known = true;
        if (!known) fail(line, "unknown index option '" + w[at] + "'");
      }
      t.indexes.push_back(x);
    } else {
      fail(line, "unknown line kind '" + kind + "'");
    }
  }
  return schema;
}

// Everything is checked and built in memory, and any violation raises before a byte image is
// returned.
Bytes buildDatabaseImage(const DatabaseSchema& schema, const CreateOptions& options) {
  requireLimit(schema.tables.size() <= size_t(kMaxTables), "at most 128 tables");
  const bool encrypted = !options.encryption.empty();
  if (!options.compression.empty() && !compressionRegistry().find(options.compression))
    throw std::invalid_argument("unknown compression '" + options.compression + "'");
  if (encrypted && !encryptionRegistry().find(options.encryption))
    throw std::invalid_argument("unknown encryption '" + options.encryption + "'");
  if (encrypted && options.password.empty()) throw std::invalid_argument("an encrypted database needs a password");
  if (options.cipherMode < 0 || options.cipherMode > 4) throw std::invalid_argument("cipher mode must be 0 to 4");
  // Compares each table with the ones before it, so a pair is looked at once. Letter case does not
  // make names different.
  for (size_t i = 0; i < schema.tables.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      requireLimit(strcasecmp(schema.tables[i].name.c_str(), schema.tables[j].name.c_str()) != 0,
                   "duplicate table '" + schema.tables[i].name + "'");

  // The image ends right after the last table header, as empty tables need no further blocks. It
  // starts zeroed, so whatever the serializers leave unwritten reads as 0.
  Bytes image(size_t(kDataStart) + schema.tables.size() * size_t(kTableHeaderSize), 0);
  std::memcpy(image.data(), "MZP", 3);
  EngineHeader eh;
  eh.compressed = !options.compression.empty();
  eh.compressionName = options.compression;
  eh.encrypted = encrypted;
  eh.encryptionName = options.encryption;
  eh.cipherMode = uint8_t(options.cipherMode);
  eh.verifyBlobs = options.verifyBlobs;
  if (encrypted) eh.checkText = passwordCheckText(options.password);
  eh.serialize(image.data() + kEngineHeaderAt);

  TableDirectory dir;
  for (size_t i = 0; i < schema.tables.size(); ++i) {
    const TableSchema& t = schema.tables[i];
    // Lengths are counted in GBK bytes, so a Chinese character uses two of them.
    requireLimit(!t.name.empty() && t.name.size() < size_t(kTableNameSize), "table name '" + t.name + "' is empty or too long");
    requireLimit(!t.fields.empty() && t.fields.size() <= size_t(kMaxFields), "table '" + t.name + "' needs 1 to 96 fields");
    requireLimit(t.indexes.size() <= size_t(kMaxIndexes), "table '" + t.name + "' has more than 8 indexes");
    TableHeader h;
    h.name = t.name;
    h.fields = t.fields;
    // Summed in 64 bits so that many large fields cannot overflow before the limit is checked.
    int64_t recordSize = 0;
    for (const auto& f : h.fields) {
      requireLimit(!f.name.empty() && f.name.size() < size_t(kNameSize), "field name '" + f.name + "' is empty or too long");
      int32_t s = slotSizeOf(f.dataType, f.size);
      requireLimit(s > 0, "field '" + f.name + "' has a type the format does not know");
      recordSize += s;
    }
    requireLimit(recordSize <= kMaxRecordSize, "records of table '" + t.name + "' are too large");
    for (const auto& x : t.indexes) {
      requireLimit(!x.name.empty() && x.name.size() < size_t(kNameSize), "index name '" + x.name + "' is empty or too long");
      requireLimit(!x.fields.empty() && x.fields.size() <= size_t(kMaxKeyFields), "index '" + x.name + "' needs 1 to 8 key fields");
      for (int32_t f : x.fields) requireLimit(f >= 0 && f < int32_t(t.fields.size()), "index '" + x.name + "' names no field");
      // A copy is changed, not the caller's schema. Zero for the first block and the head means
      // the index starts with no blocks.
      TSmartIndexDef d = x;
      d.firstBlock = 0;
      d.head = 0;
      h.indexes.push_back(d);
    }
    // Table i has its header at kDataStart + i * kTableHeaderSize, the same arithmetic that sized
    // the image. The directory records this position, so the two must change together.
    int32_t pos = kDataStart + int32_t(i) * kTableHeaderSize;
    h.serialize(image.data() + pos);
    dir.positions.push_back(pos);
  }
  dir.serialize(image.data() + kDirectoryAt);
  return image;
}

// The image is built before the file is opened, so a refused schema leaves no file behind.
void createDatabaseFile(const std::string& path, const DatabaseSchema& schema, const CreateOptions& options) {
  Bytes image = buildDatabaseImage(schema, options);
  // O_EXCL makes the existence check and the creation one step, so no other process can slip a
  // file in between.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("Cannot create file " + path + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < image.size()) {
    // A write may take only part of the data, so the loop goes on from what was accepted and
    // retries after a signal.
    ssize_t n = ::write(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first because close and unlink may overwrite errno before the message is made. The
      // half-written file is removed so that a retry does not meet it.
      int e = errno;
      ::close(fd);
      ::unlink(path.c_str());
      throw std::runtime_error("Cannot write file " + path + ": " + std::strerror(e));
    }
    done += size_t(n);
  }
  ::fsync(fd);
  ::close(fd);
}

}  // namespace fis::engine
