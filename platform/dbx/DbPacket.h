// Query results as data packets: the column descriptions become field definitions and the
// rows are written straight into the packet.
#pragma once

#include "DataPacket.h"
#include "DbConnection.h"

namespace fis::dbx {

dataset::FieldDef fieldDefOf(const ColumnInfo& column);
dataset::FieldDefs fieldDefsOf(const std::vector<ColumnInfo>& columns);

// Reads up to maxRows rows (all when maxRows <= 0) from the cursor's current row into an
// encoded data packet; `rowsRead` receives their number.
com::Bytes readPacket(Cursor& cursor, int64_t maxRows = -1, int64_t* rowsRead = nullptr);

dataset::DataPacket toPacket(const ResultSet& rs);

}  // namespace fis::dbx
