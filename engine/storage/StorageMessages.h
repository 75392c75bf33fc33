// Messages of the database file and storage layer, written once.
#pragma once

namespace fis::engine::msg {
// The texts are printf-style templates: those with a %s take one string, such as a file, table or
// database name or a field value, and the others are complete as they stand. Code that uses a text
// must pass exactly the arguments its placeholders call for, so adding or removing a %s here means
// changing each use.
inline constexpr const char* kCannotOpenFile = "Cannot open file %s";
inline constexpr const char* kInvalidSmartDB = "Database file '%s' is a invalid SmartDB";
inline constexpr const char* kVersion100 = "Version 1.00 is not compatible";
inline constexpr const char* kVersionTooHigh = "Version of database file is too High";
inline constexpr const char* kInvalidDatabaseName = "Invalid database name '%s'";
inline constexpr const char* kTableNotFound = "Table '%s' not found";
inline constexpr const char* kLockTimeout = "Wait for unlock time out";
inline constexpr const char* kInvalidUnique = "Invalid unique field value '%s'";
inline constexpr const char* kAccessDenied = "Access denied";
inline constexpr const char* kCannotWrite = "Cannot write to database file %s";
inline constexpr const char* kReadOnly = "Cannot modify a read-only database";
inline constexpr const char* kBlobVerifyFailed = "Blob value could not be written correctly";
inline constexpr const char* kRecordNotFound = "Record not found";
}  // namespace fis::engine::msg
