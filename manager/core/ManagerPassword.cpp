/*
 * Makes and checks the stored form of a password. Making one draws a salt, derives the digest and
 * joins both as text; checking takes the salt out of the stored text, makes the form again from
 * the typed password and compares the two whole texts.
 */
#include "ManagerPassword.h"

#include <gcrypt.h>

#include <mutex>
#include <optional>
#include <stdexcept>

namespace fis::manager {

namespace {

constexpr std::string_view kPrefix = "M1$";
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kSaltBytes = 9, kDigestBytes = 24;
constexpr size_t kSaltText = 12, kDigestText = 32;
// 3 + 12 + 1 + 32 = 48. Both byte counts are multiples of 3 (9 gives 12 characters, 24 gives 32),
// so no "=" padding is needed.
constexpr size_t kFormLength = 3 + kSaltText + 1 + kDigestText;
constexpr unsigned long kIterations = 20000;

static_assert(kFormLength <= 50);

void initCrypto() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Skips the set-up if other code in the process has already initialised libgcrypt. If the
    // version check throws, call_once stays open and the next call tries again.
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      if (!gcry_check_version(GCRYPT_VERSION)) throw std::runtime_error("libgcrypt is too old");
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
}

std::string base64(std::string_view bytes) {  // whole groups of 3 only
  std::string out;
  for (size_t i = 0; i + 2 < bytes.size(); i += 3) {
    // Three bytes make 24 bits, cut into four 6-bit indexes: "Man" is 0x4d616e, giving 19, 22, 5,
    // 46 and so "TWFu".
    const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  return out;
}

std::optional<std::string> unbase64(std::string_view text) {
  if (text.size() % 4) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const size_t p = kAlphabet.find(text[i + k]);
      if (p == std::string_view::npos) return std::nullopt;
      v = (v << 6) | static_cast<uint32_t>(p);
    }
    out += static_cast<char>((v >> 16) & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
    out += static_cast<char>(v & 0xff);
  }
  return out;
}

std::string digest(std::string_view password, std::string_view salt) {
  initCrypto();
  std::string out(kDigestBytes, '\0');
  const gcry_error_t rc = gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256,
                                          salt.data(), salt.size(), kIterations, out.size(), out.data());
  if (rc) throw std::runtime_error(std::string("Password digest failed: ") + gcry_strerror(rc));
  return out;
}

}  // namespace

std::string makeManagerPassword(std::string_view password, std::string_view salt) {
  // Another length would shift the "$" and the digest away from the places isManagerPasswordForm
  // looks at.
  if (salt.size() != kSaltBytes) throw std::invalid_argument("The salt must have 9 bytes");
  return std::string(kPrefix) + base64(salt) + "$" + base64(digest(password, salt));
}

std::string makeManagerPassword(std::string_view password) {
  initCrypto();
  std::string salt(kSaltBytes, '\0');
  gcry_randomize(salt.data(), salt.size(), GCRY_STRONG_RANDOM);
  return makeManagerPassword(password, salt);
}

bool isManagerPasswordForm(std::string_view stored) {
  if (stored.size() != kFormLength || stored.substr(0, kPrefix.size()) != kPrefix) return false;
  if (stored[kPrefix.size() + kSaltText] != '$') return false;
  return unbase64(stored.substr(kPrefix.size(), kSaltText)) && unbase64(stored.substr(kFormLength - kDigestText));
}

bool managerPasswordMatches(std::string_view stored, std::string_view typed) {
  if (!isManagerPasswordForm(stored)) return stored == typed;
  // The dereference relies on the form check above, which has already decoded these same 12
  // characters.
  const std::string salt = *unbase64(stored.substr(kPrefix.size(), kSaltText));
  return makeManagerPassword(typed, salt) == stored;
}

}  // namespace fis::manager
