/*
 * Turns column descriptions and query rows into dataset packets. readPacket moves rows from a
 * cursor through a writer into encoded bytes, while toPacket copies a finished ResultSet into a
 * packet that is not encoded.
 */
#include "DbPacket.h"

namespace fis::dbx {

dataset::FieldDef fieldDefOf(const ColumnInfo& c) {
  dataset::FieldDef f;
  f.name = c.name;
  f.type = c.type;
  f.size = c.size;
  f.precision = c.precision;
  f.scale = c.scale;
  f.required = !c.nullable;
  return f;
}

dataset::FieldDefs fieldDefsOf(const std::vector<ColumnInfo>& columns) {
  dataset::FieldDefs defs;
  defs.reserve(columns.size());
  for (const ColumnInfo& c : columns) defs.push_back(fieldDefOf(c));
  return defs;
}

// The general way for cursors without a faster one. The limit is tested before fetch, so no row is
// taken from the cursor and then dropped.
int64_t Cursor::readInto(dataset::DataPacketWriter& w, int64_t maxRows) {
  Row row;
  int64_t n = 0;
  while ((maxRows <= 0 || n < maxRows) && fetch(row)) {
    w.addRow(row);
    ++n;
  }
  return n;
}

com::Bytes readPacket(Cursor& cursor, int64_t maxRows, int64_t* rowsRead) {
  // The writer needs the field definitions before the first row.
  dataset::DataPacketWriter w(fieldDefsOf(cursor.columns()));
  const int64_t n = cursor.readInto(w, maxRows);
  if (rowsRead) *rowsRead = n;
  return w.finish();
}

dataset::DataPacket toPacket(const ResultSet& rs) {
  dataset::DataPacket p;
  p.fields = fieldDefsOf(rs.columns);
  p.rows = rs.rows;
  return p;
}

}  // namespace fis::dbx
