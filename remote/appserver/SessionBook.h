// The logins an application server has seen since it started: a random session key per
// successful UserLogin, and the session tokens those logins showed.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace fis::remote {

class SessionBook {
 public:
  // Records a successful login with `token`; answers its new session key.
  std::string login(const std::string& token);
  bool validKey(const std::string& key) const;
  bool knownToken(const std::string& token) const;

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::string> keys_;  // key -> token
  std::unordered_set<std::string> tokens_;
};

std::string randomHex(size_t bytes);

}  // namespace fis::remote
