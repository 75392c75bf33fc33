// A client-dataset file from outside: loaded as LoadFromFile does, read through, its change
// log undone.
#include <exception>
#include <sstream>

#include "DataSetWalk.h"
#include "FuzzTarget.h"

using namespace fis::dataset;

FISCANA_FUZZ_TARGET(dataset_file) {
  try {
    std::istringstream in(std::string(fis::fuzz::textOf(data, size)));
    ClientDataSet ds;
    ds.loadFromStream(in);
    fuzz::readEveryRecord(ds);
    fuzz::walkChanges(ds);
  } catch (const std::exception&) {
  }
  return 0;
}
