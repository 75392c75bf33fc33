/*
 * Turns a password and a day into a stored value and checks a typed password against one. make
 * packs the day and a random part into N, encodes N as the header, salts the digest with that
 * header text and encodes the digest with a seed taken from N. matches goes the same way from the
 * stored header: it recovers N, decodes the body and computes the digest of the typed password
 * again. The constants are not kept in the value, so changing one makes existing values fail.
 */
#include "StoredUserPass.h"

#include <gcrypt.h>

#include <array>
#include <mutex>
#include <random>
#include <stdexcept>

namespace fis::schema {
namespace {

// Settings of the build, the same wherever stored passwords are written or read.
constexpr uint16_t kHeaderSeed = 0x5A3C;
// Step the keystream in both encode and decode, which must stay in agreement.
constexpr uint16_t kMultiplier = 0x9E37;
constexpr uint16_t kIncrement = 0x7F4A;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned long kIterations = 20000;
constexpr size_t kDigestLength = 32;

static_assert(kAlphabet.size() == 64);

// Each 3 bytes give 4 characters without padding; 1 or 2 left over give 2 or 3. The 10 digits of N
// take 14 characters and a 32-byte digest 43, so a stored value has 57.
constexpr size_t encodedLength(size_t bytes) { return bytes / 3 * 4 + (bytes % 3 ? bytes % 3 + 1 : 0); }
constexpr size_t kBodyLength = encodedLength(kDigestLength);

// Sets up libgcrypt once for all threads, unless the program has already done so. If this throws,
// call_once leaves the flag unset and the next call tries again.
void initCrypto() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      // libgcrypt requires the version check before other setup, and secure memory has to be
      // disabled before initialization is declared finished.
      if (!gcry_check_version(GCRYPT_VERSION)) throw std::runtime_error("libgcrypt is too old");
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
  });
}

std::string digestOf(std::string_view password, std::string_view salt) {
  initCrypto();
  std::string out(kDigestLength, '\0');
  const gcry_error_t rc = gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256,
                                          salt.data(), salt.size(), kIterations, out.size(), out.data());
  if (rc) throw std::runtime_error(std::string("Password digest failed: ") + gcry_strerror(rc));
  return out;
}

int alphabetIndex(char c) {
  const size_t p = kAlphabet.find(c);
  return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

// The decoded header: N, or nothing when it is no valid header.
std::optional<uint64_t> headerNumber(std::string_view stored) {
  if (stored.size() < StoredUserPass::kHeaderLength) return std::nullopt;
  const auto text = StoredUserPass::decode(stored.substr(0, StoredUserPass::kHeaderLength), kHeaderSeed);
  if (!text || text->size() != 10) return std::nullopt;
  uint64_t n = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  const uint64_t low = n % 100000, high = n / 100000;
  // `high` is tested before 10000 is taken from it, since the unsigned difference would wrap. For
  // day 45000 `low` is 55000, so the random part must be below 5500.
  if (low < 10000 || high < 10000 || high - 10000 >= low / 10) return std::nullopt;
  return n;
}

}  // namespace

std::string StoredUserPass::encode(std::string_view bytes, uint16_t seed) {
  std::string x(bytes.size(), '\0');
  uint16_t state = seed;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto out = static_cast<uint8_t>(static_cast<uint8_t>(bytes[i]) ^ (state >> 8));
    x[i] = static_cast<char>(out);
    // The state takes in the encoded byte, so each byte's mask depends on the ones before it.
    // decode therefore steps with the byte it read, not the one it recovered.
    state = static_cast<uint16_t>((state + out) * kMultiplier + kIncrement);
  }
  std::string text;
  text.reserve(encodedLength(x.size()));
  for (size_t i = 0; i < x.size(); i += 3) {
    const size_t n = std::min<size_t>(3, x.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(x[i + k])) << (8 * k);
    // n bytes give n + 1 characters, low bits first: a single masked byte 65 gives the indexes 1
    // and 1, "BB".
    for (size_t k = 0; k < n + 1; ++k) text += kAlphabet[(v >> (6 * k)) & 63];
  }
  return text;
}

std::optional<std::string> StoredUserPass::decode(std::string_view text, uint16_t seed) {
  // One character left over holds only 6 bits, too few for a byte, so no encoded text has that
  // length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string x;
  x.reserve(text.size() * 3 / 4);
  for (size_t i = 0; i < text.size(); i += 4) {
    const size_t n = std::min<size_t>(4, text.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < n; ++k) {
      const int d = alphabetIndex(text[i + k]);
      if (d < 0) return std::nullopt;
      v |= static_cast<uint32_t>(d) << (6 * k);
    }
    for (size_t k = 0; k + 1 < n; ++k) x += static_cast<char>((v >> (8 * k)) & 0xFF);
  }
  uint16_t state = seed;
  for (char& c : x) {
    const auto in = static_cast<uint8_t>(c);
    c = static_cast<char>(in ^ (state >> 8));
    state = static_cast<uint16_t>((state + in) * kMultiplier + kIncrement);
  }
  return x;
}

std::string StoredUserPass::make(std::string_view password, int32_t day) {
  if (day < 0 || day + 10000 >= 100000) throw std::invalid_argument("Day out of range for a stored password");
  std::random_device rd;
  // At least 1000 once the day is checked, so limit - 1 cannot wrap.
  const uint32_t limit = static_cast<uint32_t>(day + 10000) / 10;
  return make(password, day, std::uniform_int_distribution<uint32_t>(0, limit - 1)(rd));
}

std::string StoredUserPass::make(std::string_view password, int32_t day, uint32_t r) {
  if (day < 0 || day + 10000 >= 100000) throw std::invalid_argument("Day out of range for a stored password");
  const uint64_t low = static_cast<uint64_t>(day) + 10000;
  if (r >= low / 10) throw std::invalid_argument("Random part out of range for a stored password");
  // Day 45000 with r = 123 gives 55000 + 100000 * 10123 = 1012355000; its last five digits less
  // 10000 are the day again. The range checks keep N at ten digits.
  const uint64_t n = low + 100000 * (10000 + static_cast<uint64_t>(r));
  const std::string header = encode(std::to_string(n), kHeaderSeed);
  return header + encode(digestOf(password, header), static_cast<uint16_t>(n & 0xFFFF));
}

bool StoredUserPass::isStoredForm(std::string_view stored) {
  // Seed 0 serves only to test the body's characters: the seed does not affect whether decoding
  // succeeds, and the bytes are thrown away.
  return stored.size() == kHeaderLength + kBodyLength && headerNumber(stored).has_value() &&
         decode(stored.substr(kHeaderLength), 0).has_value();
}

bool StoredUserPass::matches(std::string_view stored, std::string_view typed) {
  // A clear-text password ends here with false. Passing this test also proves that the header
  // decodes, which the dereference below relies on.
  if (!isStoredForm(stored)) return false;
  const uint64_t n = *headerNumber(stored);
  const auto body = decode(stored.substr(kHeaderLength), static_cast<uint16_t>(n & 0xFFFF));
  if (!body || body->size() != kDigestLength) return false;
  const std::string want = digestOf(typed, stored.substr(0, kHeaderLength));
  unsigned diff = 0;  // compared in constant time
  for (size_t i = 0; i < kDigestLength; ++i) diff |= static_cast<uint8_t>((*body)[i] ^ want[i]);
  return diff == 0;
}

int32_t StoredUserPass::dayOf(std::string_view stored) {
  // Only the header and one more character are needed; the body is not checked. Day 0 itself also
  // gives 0.
  if (stored.size() < kHeaderLength + 1) return 0;
  const auto n = headerNumber(stored);
  return n ? static_cast<int32_t>(*n % 100000) - 10000 : 0;
}

}  // namespace fis::schema
