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

bool Cursor::fetchInto(dataset::DataPacketWriter& w, Row& scratch) {
  if (!fetch(scratch)) return false;
  w.addRow(scratch);
  return true;
}

com::Bytes readPacket(Cursor& cursor, int64_t maxRows, int64_t* rowsRead) {
  dataset::DataPacketWriter w(fieldDefsOf(cursor.columns()));
  Row row;
  int64_t n = 0;
  while ((maxRows <= 0 || n < maxRows) && cursor.fetchInto(w, row)) ++n;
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
