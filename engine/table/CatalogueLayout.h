// The tables of the account-set catalogue "AccountManage.dat" as the account-set manager
// declares them, and the data-access server's backup records.
#pragma once

#include <string>

#include "storage/DatabaseCreator.h"

namespace fis::engine::catalogue {

inline constexpr const char* kFileName = "AccountManage.dat";
inline constexpr const char* kPasswordManage = "PasswordManage";
inline constexpr const char* kSetManage = "SetManage";
inline constexpr const char* kSystem = "System";
inline constexpr const char* kAccountBackInfo = "AccountBackInfo";
inline constexpr const char* kDBBackInfo = "S_DBBackInfo";
// The index of "SetManage" on the account-set code.
inline constexpr const char* kSetManageNumberIndex = "Fnumber";

// Filters the servers read the catalogue with.
inline constexpr const char* kActiveSetsFilter = "FState=0";
inline constexpr const char* kBackupFilterPrefix = "FDBType=";

// The five tables with their fields, sizes and the index of "SetManage".
DatabaseSchema catalogueSchema();

// The catalogue password this build was made with.
std::string buildPassword();

// Makes a new catalogue file with empty tables: "Zip"-compressed blobs, and encrypted with
// "5akxtqj" when `password` is not empty. Refuses to replace an existing file.
void createCatalogue(const std::string& path, const std::string& password);

}  // namespace fis::engine::catalogue
