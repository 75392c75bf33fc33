// What a program does with a dataset it was handed: every record and field read, the change
// log walked back. Shared by the dataset fuzz targets.
#pragma once

#include "ClientDataSet.h"

namespace fis::dataset::fuzz {

inline void readEveryRecord(ClientDataSet& ds) {
  int guard = 0;
  for (ds.first(); !ds.eof() && guard < 100000; ds.next(), ++guard)
    for (int i = 0; i < ds.fieldCount(); ++i) {
      Field& f = ds.field(i);
      (void)f.asString();
      if (!f.isNull() && !f.isBlob()) {
        try {
          (void)f.asFloat();
        } catch (const std::exception&) {
        }
      }
    }
  (void)ds.recordCount();
}

inline void walkChanges(ClientDataSet& ds) {
  (void)ds.delta();
  (void)ds.data();
  int guard = 0;
  while (guard++ < 1000 && ds.undoLastChange(true)) readEveryRecord(ds);
  ds.cancelUpdates();
  readEveryRecord(ds);
}

}  // namespace fis::dataset::fuzz
