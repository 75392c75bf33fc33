// The dataset layer's error: raised for every failure of a dataset, a field, a packet or the
// resolver, with an English message ("Field 'FNAME' not found", "Dataset not in edit or insert mode").
#pragma once

#include <stdexcept>
#include <string>

namespace fis::dataset {

class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A data or delta packet (or a client-dataset file) that cannot be read or written.
class PacketError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

}  // namespace fis::dataset
