// The stored form of the manager users' passwords ("PasswordManage".Fpassword): "M1$", a
// 9-byte random salt and a 24-byte PBKDF2-SHA256 digest, both in base 64: 48 characters, so
// it fits the 50 of the column. A stored value not in that form is the password itself.
#pragma once

#include <string>
#include <string_view>

namespace fis::manager {

std::string makeManagerPassword(std::string_view password);
std::string makeManagerPassword(std::string_view password, std::string_view salt);  // salt: 9 bytes
bool isManagerPasswordForm(std::string_view stored);
// By digest for the stored form, else as exact text.
bool managerPasswordMatches(std::string_view stored, std::string_view typed);

}  // namespace fis::manager
