// The error the table engine raises for every failure (the dataset platform's database
// error): an English message the caller shows as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace fis::engine {

class EDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces the first "%s" of `pattern` with `arg` (the engine's messages carry at most one).
std::string formatMessage(const char* pattern, const std::string& arg);

namespace msg {
inline constexpr const char* kGeneralError = "General error";
inline constexpr const char* kCompressionNotFound = "Compression algorithm module '%s' not found";
inline constexpr const char* kEncryptionNotFound = "Encryption algorithm module '%s' not found";
inline constexpr const char* kNotInitialized = "%s is not initialized call Init() or InitKey() before.";
inline constexpr const char* kCorruptCompressed = "Compressed data is corrupt (%s)";
}  // namespace msg

}  // namespace fis::engine
