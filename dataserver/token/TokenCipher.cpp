/*
 * Writes each byte as two key characters, low half first, and turns the working key by one place
 * after each of them. Noise from the alphabet's characters outside the key is strewn between, so
 * decipherText can drop it by key membership alone and then repeat the same turns. Both directions
 * must turn the key at the same points, or the positions no longer give the halves.
 */
#include "TokenCipher.h"

#include <algorithm>
#include <array>
#include <memory>
#include <random>

namespace fis::dsp {

const std::string_view kCipherAlphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
const std::string kDecipherFailed = std::string(1, '\x01');

namespace {

constexpr size_t kKeyLength = 16;

void rotateRight(std::string& s) {
  if (!s.empty()) std::rotate(s.rbegin(), s.rbegin() + 1, s.rend());
}

// Appends `count` distinct characters drawn from `pool`.
void appendNoise(std::string& out, std::string pool, int count, const RandomFn& random) {
  // The pool is a private copy, so characters don't repeat within a run but are available again in
  // the next; a run ends early once the pool is used up.
  for (int i = 0; i < count && !pool.empty(); ++i) {
    int at = random(static_cast<int>(pool.size()));
    at = std::clamp(at, 0, static_cast<int>(pool.size()) - 1);
    out.push_back(pool[static_cast<size_t>(at)]);
    pool.erase(static_cast<size_t>(at), 1);
  }
}

}  // namespace

bool isValidCipherKey(std::string_view key) {
  if (key.size() < kKeyLength) return false;
  std::array<bool, 256> seen{};
  for (char c : key) {
    auto u = static_cast<unsigned char>(c);
    if (kCipherAlphabet.find(c) == std::string_view::npos || seen[u]) return false;
    seen[u] = true;
  }
  return true;
}

RandomFn defaultRandom() {
  auto engine = std::make_shared<std::mt19937>(std::random_device{}());
  return [engine](int k) {
    if (k <= 0) return 0;
    return std::uniform_int_distribution<int>(0, k - 1)(*engine);
  };
}

std::string encipherText(std::string_view plain, std::string_view key, int lo, int hi,
                         const RandomFn& random) {
  if (hi < lo) std::swap(lo, hi);
  lo = std::max(lo, 0);
  hi = std::min(hi, 100);
  // Two negative bounds, such as -5 and -3, both end as 0 here.
  if (hi < lo) hi = lo;
  if (!isValidCipherKey(key)) return {};

  std::string pool;
  for (char c : kCipherAlphabet)
    if (key.find(c) == std::string_view::npos) pool.push_back(c);

  std::string work(key);
  std::string out;
  // The upper bound is exclusive: 0 and 5 give 0 to 4, and the leading run adds one.
  auto noiseCount = [&](int extra) { return lo + (hi > lo ? random(hi - lo) : 0) + extra; };
  appendNoise(out, pool, noiseCount(1), random);
  for (unsigned char b : plain) {
    // Byte 0x37 takes place 7 of the current key, then place 3 after the turn, whose character
    // stood at place 2 before it.
    out.push_back(work[b % 16]);
    rotateRight(work);
    appendNoise(out, pool, noiseCount(0), random);
    out.push_back(work[b / 16]);
    rotateRight(work);
    appendNoise(out, pool, noiseCount(0), random);
  }
  return out;
}

std::string decipherText(std::string_view cipher, std::string_view key) {
  if (!isValidCipherKey(key)) return kDecipherFailed;
  std::string kept;
  for (char c : cipher)
    if (key.find(c) != std::string_view::npos) kept.push_back(c);
  if (kept.size() % 2 != 0) return kDecipherFailed;

  std::string work(key);
  std::string out;
  for (size_t i = 0; i < kept.size(); i += 2) {
    size_t lo = work.find(kept[i]);
    rotateRight(work);
    size_t hi = work.find(kept[i + 1]);
    rotateRight(work);
    if (lo >= 16 || hi >= 16) return kDecipherFailed;  // only a longer key can get here
    out.push_back(static_cast<char>(lo + 16 * hi));
  }
  return out;
}

}  // namespace fis::dsp
