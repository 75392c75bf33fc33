/*
 * Writes each byte as two key characters among noise. EncipherText draws the noise from alphabet
 * characters absent from the key, which is how DecipherText can drop it without knowing the run
 * lengths. Both turn the key right after each key character, so a lost or added one upsets what
 * follows.
 */
#include "TokenCipher.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace fis::app {

namespace {

constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
constexpr const char* kDefaultTokenKey = "Qm7Kx2Vd9TzR4pLs";

bool validKey(std::string_view key) {
  if (key.size() < 16) return false;
  for (size_t i = 0; i < key.size(); ++i) {
    if (kAlphabet.find(key[i]) == std::string_view::npos) return false;
    // A repeated character would make its position, and so the half byte, ambiguous when
    // deciphering.
    if (key.find(key[i], i + 1) != std::string_view::npos) return false;
  }
  return true;
}

void rotateRight(std::string& s) {
  if (!s.empty()) std::rotate(s.rbegin(), s.rbegin() + 1, s.rend());
}

// A run of `count` noise characters without repeats inside the run.
void appendNoise(std::string& out, const std::string& pool, int count, const RandomFn& random) {
  std::string left = pool;
  // Noise is drawn without putting back, so a run ends early once the pool is empty; a
  // 16-character key leaves 48.
  for (int i = 0; i < count && !left.empty(); ++i) {
    const int k = random(static_cast<int>(left.size()));
    out += left[static_cast<size_t>(k)];
    left.erase(static_cast<size_t>(k), 1);
  }
}

}  // namespace

std::string EncipherText(std::string_view plain, std::string_view key, int lo, int hi, const RandomFn& random) {
  if (hi < lo) std::swap(lo, hi);
  if (lo < 0) lo = 0;
  if (hi > 100) hi = 100;
  if (hi < lo) hi = lo;
  if (!validKey(key)) return {};
  std::string pool;
  for (char c : kAlphabet)
    if (key.find(c) == std::string_view::npos) pool += c;
  std::string work(key);
  std::string cipher;
  for (unsigned char b : plain) {
    // Low half first: with the key 0123456789ABCDEF, byte 65 gives work[1], "1"; after the turn to
    // F0123456789ABCDE, work[4] is "3".
    cipher += work[b % 16];
    rotateRight(work);
    cipher += work[b / 16];
    rotateRight(work);
  }
  // random leaves out its limit, so a larger hi is not reached: 2 and 5 give runs of 2 to 4, and 3
  // to 5 at the front.
  auto runLength = [&](int extra) { return lo + (hi > lo ? random(hi - lo) : 0) + extra; };
  std::string out;
  appendNoise(out, pool, runLength(1), random);
  for (char c : cipher) {
    out += c;
    appendNoise(out, pool, runLength(0), random);
  }
  return out;
}

std::string EncipherText(std::string_view plain, std::string_view key, int lo, int hi) {
  static std::mt19937 gen{std::random_device{}()};
  return EncipherText(plain, key, lo, hi, [](int k) {
    return k <= 0 ? 0 : std::uniform_int_distribution<int>(0, k - 1)(gen);
  });
}

std::string DecipherText(std::string_view cipher, std::string_view key) {
  const std::string failed(1, '\x01');
  if (!validKey(key)) return failed;
  std::string kept;
  for (char c : cipher)
    if (key.find(c) != std::string_view::npos) kept += c;
  if (kept.size() % 2) return failed;
  std::string work(key);
  std::string out;
  for (size_t i = 0; i < kept.size(); i += 2) {
    const size_t lo = work.find(kept[i]);
    rotateRight(work);
    const size_t hi = work.find(kept[i + 1]);
    rotateRight(work);
    // Enciphering uses only the first 16 places, so a higher place in a longer key means that text
    // and key do not match.
    if (lo >= 16 || hi >= 16) return failed;
    out += static_cast<char>(lo + 16 * hi);
  }
  return out;
}

std::string tokenKey() {
  const char* k = std::getenv("FISCANA_TOKEN_KEY");
  return k && *k ? std::string(k) : std::string(kDefaultTokenKey);
}

}  // namespace fis::app
