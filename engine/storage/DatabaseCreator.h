// Creating database files (the engine itself never creates one): a schema text of tables,
// fields and indexes, turned into a file with empty tables.
#pragma once

#include <string>
#include <vector>

#include "Layout.h"

namespace fis::engine {

struct TableSchema {
  std::string name;  // GBK
  TSmartFieldDefs fields;
  TSmartIndexDefs indexes;
};

struct DatabaseSchema {
  std::vector<TableSchema> tables;
};

struct CreateOptions {
  std::string compression;  // "" none, else "Zip" or "ZLIB"
  std::string encryption;   // "" none, else "5akxtqj"
  std::string password;     // required with encryption
  int cipherMode = 0;
  bool verifyBlobs = false;
};

// Parses the schema text (UTF-8; see engine/README.md). Raises std::invalid_argument with
// the line number on an error.
DatabaseSchema parseSchemaText(const std::string& text);

// The bytes of a new database file; checks every limit of the format.
Bytes buildDatabaseImage(const DatabaseSchema& schema, const CreateOptions& options);
// Writes a new file; refuses to replace an existing one.
void createDatabaseFile(const std::string& path, const DatabaseSchema& schema, const CreateOptions& options);

// Schema type names ("string", "integer", ...) and back.
FieldType fieldTypeByName(const std::string& name);  // Unknown when none
const char* fieldTypeSchemaName(FieldType type);

}  // namespace fis::engine
