// Messages of sessions, databases and tables, written once.
#pragma once

namespace fis::engine::tablemsg {
inline constexpr const char* kDatabaseNameMissing = "Database name missing";
inline constexpr const char* kDatabaseOpen = "Cannot perform this operation on an open database";
inline constexpr const char* kDatabaseClosed = "Cannot perform this operation on a closed database";
// The quotes belong to the message, so callers pass the bare name for %s.
inline constexpr const char* kDuplicateDatabase = "Duplicate database name '%s'";
inline constexpr const char* kInvalidSession = "Invalid session name %s";
inline constexpr const char* kDuplicateSession = "Duplicate session name '%s'";
inline constexpr const char* kSessionNameMissing = "Session name missing";
inline constexpr const char* kSessionActive = "Cannot perform this operation on an active session";
inline constexpr const char* kAutoSessionName = "Cannot modify SessionName while AutoSessionName is enabled";
// The catalogue tests compare this text whole, and the smartdb test looks for it in the error
// output, so a new wording must be carried over to both.
inline constexpr const char* kAccessDenied = "Access denied";
inline constexpr const char* kTableNotFound = "Table '%s' not found";
// A bookmark whose record has been deleted gives this from gotoBookmark.
inline constexpr const char* kBookmarkNotFound = "Bookmark not found";
// edit and checkRecord raise this on an empty view.
inline constexpr const char* kNoRecords = "No records";
inline constexpr const char* kNoIndexActive = "No index currently active";
// Also raised when a table is named as its own master.
inline constexpr const char* kCircularLinks = "Circular datalinks are not allowed";
inline constexpr const char* kNoTimers = "Not enough timers available";
inline constexpr const char* kGeneralError = "General error";
// The dataset contract's own refusals.
inline constexpr const char* kDatasetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* kDatasetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* kNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* kReadOnlyDataset = "Cannot modify a read-only dataset";
// Field lists raise this with the single unknown name, or with the whole list when it holds no
// names at all.
inline constexpr const char* kFieldNotFound = "Field '%s' not found";
inline constexpr const char* kTableNameMissing = "Missing TableName property";
inline constexpr const char* kInvalidValue = "Invalid value for field '%s'";
// A single bare value given for several key fields raises this as well.
inline constexpr const char* kFieldValuesCount = "Field count and value count differ";
// The name a default session has.
inline constexpr const char* kDefaultSessionName = "Default";
}  // namespace fis::engine::tablemsg
