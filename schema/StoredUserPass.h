// The stored form of a user's password in S_UserInfo (FUserPass, FNewPass), written by the
// main program's password change and by the login's rewrite of a clear-text password, read
// by the login.
//
// A stored value is a 14-character header followed by a body, both made by the text encoder
// below. The header encodes the decimal text of N = (D + 10000) + 100000 * (10000 + R), where
// D is the day of writing (days since 1899-12-30) and R a random number below
// (D + 10000) / 10; the day of a value is the last five digits of that text minus 10000.
// The body is the encoder, seeded with the low 16 bits of N, applied to a PBKDF2-SHA256
// digest of the password salted with the header: the password itself cannot be read back
// from a stored value, only checked against it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fis::schema {

class StoredUserPass {
 public:
  static constexpr size_t kHeaderLength = 14;

  // The stored form of `password` written on `day`; R drawn at random.
  static std::string make(std::string_view password, int32_t day);
  // The same with a given R (0 <= r < (day + 10000) / 10).
  static std::string make(std::string_view password, int32_t day, uint32_t r);

  // True when `stored` is a stored value (its header decodes to a valid N and the body has
  // the length of a digest); a clear-text password is not.
  static bool isStoredForm(std::string_view stored);
  // True when `typed` is the password whose stored form is `stored`.
  static bool matches(std::string_view stored, std::string_view typed);
  // The day of writing of a stored value; 0 for a value shorter than 15 characters or one
  // whose header does not decode.
  static int32_t dayOf(std::string_view stored);

  // The text encoder and decoder (keystream XOR with the seed, then radix 64, low bits first).
  static std::string encode(std::string_view bytes, uint16_t seed);
  static std::optional<std::string> decode(std::string_view text, uint16_t seed);
};

}  // namespace fis::schema
