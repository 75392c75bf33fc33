// Which account set each session token first decoded to, for the life of the process, so
// that a token keeps naming the same account set after midnight.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace fis::dsp {

class TokenBook {
 public:
  static TokenBook& instance();
  // The account-set code (FNumber) the token was first decoded to, if any.
  std::optional<std::string> find(const std::string& token) const;
  // Records the first decode; an entry already present is kept.
  void remember(const std::string& token, const std::string& accountNumber);
  void clearForTests();

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::string> map_;
};

}  // namespace fis::dsp
