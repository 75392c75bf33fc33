/*
 * Builds parameterised SQL from a delta packet and runs it through a callback. prepareDelta first
 * sets flags on the delta's fields and picks the update mode; generate then reads those flags to
 * choose the columns written and the columns that find the row. apply calls generate itself, so a
 * caller only has to prepare the delta beforehand. The functions keep no state between calls:
 * everything travels in the delta, the mode and the returned statements.
 */
#include "Resolver.h"

#include <cctype>

#include "DatabaseError.h"
#include "Strings.h"

namespace fis::dataset {

using com::Variant;

namespace {

constexpr const char* kChangedByAnotherUser = "Record not found or changed by another user";

// Bytes from 0x80 up pass, so UTF-8 names in other scripts are accepted. Digits, "$", "#" and "@"
// are allowed only after the first character.
bool identStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool identChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c == '@' || c >= 0x80;
}

void requireIdentifier(std::string_view name, bool allowSchema) {
  if (!Resolver::isPlainIdentifier(name, allowSchema))
    throw DatabaseError("Invalid name '" + std::string(name) + "' for an update statement");
}

// Governs the INSERT columns and the SET list only. WHERE ignores it, so an auto-increment key is
// never written but still finds its row.
bool written(const FieldDef& d) { return d.inUpdate && !d.readOnly && !d.isAutoIncrement(); }

void appendWhere(std::string& sql, std::vector<SqlParam>& params, const DeltaPacket& delta,
                 const DeltaRecord& rec, UpdateMode mode) {
  std::string where;
  for (size_t i = 0; i < delta.fields.size(); ++i) {
    const FieldDef& d = delta.fields[i];
    if (isBlobType(d.type)) continue;
    bool use = false;
    switch (mode) {
      case UpdateMode::WhereKeyOnly: use = d.inKey; break;
      case UpdateMode::WhereAll: use = d.inWhere || d.inKey; break;
      // A deleted record has only its key fields to go by in this mode; without a key it ends in
      // the exception below.
      case UpdateMode::WhereChanged: use = d.inKey || (rec.status == UpdateStatus::Modified && rec.isAssigned(i)); break;
    }
    if (!use) continue;
    if (!where.empty()) where += " AND ";
    const Variant& old = rec.oldValue(i);
    // A comparison "= NULL" is never true in SQL, so a Null original needs its own form and adds
    // no parameter.
    if (old.isEmptyOrNull()) {
      where += d.name + " IS NULL";
    } else {
      where += d.name + " = ?";
      params.push_back({old, d.type, d.name});
    }
  }
  if (where.empty()) throw DatabaseError("Unable to find record. No key specified.");
  sql += " WHERE " + where;
}

}  // namespace

bool Resolver::isPlainIdentifier(std::string_view name, bool allowSchema) {
  if (name.empty() || name.size() > 128) return false;
  bool start = true;
  for (unsigned char c : name) {
    // A dot starts a new part, which must again begin with a start character: "dbo.T" passes,
    // "a..b" and ".T" fail.
    if (c == '.' && allowSchema && !start) {
      start = true;
      continue;
    }
    if (start ? !identStart(c) : !identChar(c)) return false;
    start = false;
  }
  // Still true after a trailing dot, so "dbo." is refused.
  return !start;
}

// Changes the delta in place and only ever sets inKey. Names the delta lacks are skipped, and key
// flags it already had do not select key mode.
UpdateMode Resolver::prepareDelta(DeltaPacket& delta, std::string_view keyFields, std::string_view noUpdateFields) {
  bool keyFound = false;
  for (const auto& name : splitFieldList(keyFields)) {
    int i = delta.fieldIndex(name);
    if (i < 0) continue;
    delta.fields[static_cast<size_t>(i)].inKey = true;
    keyFound = true;
  }
  for (const auto& name : splitFieldList(noUpdateFields)) {
    int i = delta.fieldIndex(name);
    if (i >= 0) delta.fields[static_cast<size_t>(i)].inUpdate = false;
  }
  return keyFound ? UpdateMode::WhereKeyOnly : UpdateMode::WhereAll;
}

std::vector<SqlStatement> Resolver::generate(const DeltaPacket& delta, std::string_view table, UpdateMode mode) {
  requireIdentifier(table, true);
  for (const auto& f : delta.fields) requireIdentifier(f.name, false);
  const std::string t(table);
  std::vector<SqlStatement> out;
  for (size_t r = 0; r < delta.records.size(); ++r) {
    const DeltaRecord& rec = delta.records[r];
    SqlStatement st;
    // Skipped records make statement positions differ from record positions, so the record's index
    // is kept here.
    st.record = r;
    st.kind = rec.status;
    switch (rec.status) {
      case UpdateStatus::Inserted: {
        std::string names, marks;
        for (size_t i = 0; i < delta.fields.size(); ++i) {
          const FieldDef& d = delta.fields[i];
          if (!rec.isAssigned(i) || !written(d)) continue;
          if (!names.empty()) names += ", ", marks += ", ";
          names += d.name;
          marks += "?";
          st.params.push_back({rec.newValues[i], d.type, d.name});
        }
        st.text = names.empty() ? "INSERT INTO " + t + " DEFAULT VALUES"
                                : "INSERT INTO " + t + " (" + names + ") VALUES (" + marks + ")";
        break;
      }
      case UpdateStatus::Modified: {
        std::string set;
        for (size_t i = 0; i < delta.fields.size(); ++i) {
          const FieldDef& d = delta.fields[i];
          if (!rec.isAssigned(i) || !written(d)) continue;
          if (!set.empty()) set += ", ";
          set += d.name + " = ?";
          st.params.push_back({rec.newValues[i], d.type, d.name});
        }
        // Moves on to the next record, so the push_back below is not reached.
        if (set.empty()) continue;  // nothing that this table is written with changed
        st.text = "UPDATE " + t + " SET " + set;
        // Runs after the SET list so that its parameters follow the SET values, matching the order
        // of the "?" marks.
        appendWhere(st.text, st.params, delta, rec, mode);
        break;
      }
      case UpdateStatus::Deleted:
        st.text = "DELETE FROM " + t;
        appendWhere(st.text, st.params, delta, rec, mode);
        break;
      default:
        throw DatabaseError("A delta record without a change");
    }
    out.push_back(std::move(st));
  }
  return out;
}

size_t Resolver::apply(const DeltaPacket& delta, std::string_view table, UpdateMode mode, const Executor& execute) {
  // Everything is generated before anything runs, so a bad name or a record without a usable WHERE
  // field throws with no statement executed.
  auto statements = generate(delta, table, mode);
  for (const auto& st : statements) {
    int64_t affected = execute(st);
    if (affected != 1) throw DatabaseError(kChangedByAnotherUser);
  }
  return statements.size();
}

std::string Resolver::tableNameOf(std::string_view sql) {
  std::string upper = text::upperAscii(sql);
  size_t p = 0;
  while ((p = upper.find("FROM", p)) != std::string::npos) {
    // FROM must stand as a whole word: in "select VALID_FROM from T" the first match follows "_"
    // and is passed over.
    bool wordStart = p == 0 || !identChar(static_cast<unsigned char>(upper[p - 1]));
    bool wordEnd = p + 4 >= upper.size() || !identChar(static_cast<unsigned char>(upper[p + 4]));
    if (wordStart && wordEnd) break;
    p += 4;
  }
  if (p == std::string::npos) return {};
  size_t i = p + 4;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  // The name ends at the first character that is neither an identifier character nor a dot, so
  // "from (select" gives an empty name.
  size_t j = i;
  while (j < sql.size() && (identChar(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
  return std::string(sql.substr(i, j - i));
}

}  // namespace fis::dataset
