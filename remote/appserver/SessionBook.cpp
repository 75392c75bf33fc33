/*
 * Draws random hex keys and records each login's key and token under one mutex, as client threads
 * share the book. Entries are only added, so a key or token stays valid for the book's lifetime.
 */
#include "SessionBook.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace fis::remote {

std::string randomHex(size_t bytes) {
  std::ifstream in("/dev/urandom", std::ios::binary);
  std::string raw(bytes, '\0');
  if (!in.read(raw.data(), static_cast<std::streamsize>(bytes))) throw std::runtime_error("no random source");
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : raw) {
    // High half first: 0xAF becomes "af", so login's 16 bytes give 32 characters.
    out.push_back(hex[c >> 4]);
    out.push_back(hex[c & 15]);
  }
  return out;
}

std::string SessionBook::login(const std::string& token) {
  std::string key = randomHex(16);
  std::lock_guard lock(mu_);
  keys_[key] = token;
  tokens_.insert(token);
  return key;
}

bool SessionBook::validKey(const std::string& key) const {
  std::lock_guard lock(mu_);
  return !key.empty() && keys_.count(key) > 0;
}

bool SessionBook::knownToken(const std::string& token) const {
  std::lock_guard lock(mu_);
  return tokens_.count(token) > 0;
}

}  // namespace fis::remote
