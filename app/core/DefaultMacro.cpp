/*
 * Turns an initial-value macro into a typed value. The second character selects the kind, in upper
 * or lower case, and for D, F and U the last character decides further. Session values come from
 * the global UserInfo, times from the given clock or, without one, from the server.
 */
#include "DefaultMacro.h"

#include <cctype>

#include "DataClient.h"
#include "TextRoutines.h"
#include "UserInfo.h"

namespace fis::app {

namespace {

constexpr size_t kMacroTextLimit = 100;  // characters

// At most `limit` characters of a UTF-8 text.
std::string cutChars(std::string_view s, size_t limit) {
  size_t chars = 0, i = 0;
  while (i < s.size() && chars < limit) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the character: 0xE4 lies below 0xF0, so three bytes count
    // as one.
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++chars;
  }
  // A sequence broken off at the end can carry i past the text, so it is held to the size.
  return std::string(s.substr(0, std::min(i, s.size())));
}

}  // namespace

com::Variant ExpandDefaultMacro(std::string_view macro, int formId, std::string_view argument,
                                const ServerClock& clock) {
  using com::Variant;
  // The "$" may stand anywhere in the text; without one, or with a single character, the result is
  // null.
  if (macro.find('$') == std::string_view::npos || macro.size() <= 1) return Variant::null();
  const char sel = static_cast<char>(std::toupper(static_cast<unsigned char>(macro[1])));
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(macro.back())));
  auto now = [&] { return clock ? clock() : GetSrvTime(0); };
  switch (sel) {
    case '#': return Variant(cutChars(macro.substr(2), kMacroTextLimit));
    case 'C': return Variant(static_cast<int32_t>(UserInfo.CorpID));
    case 'D':
      // "$DE" gives the date. In "$D" the selector is also the last character, so it falls through
      // to the number.
      if (last == 'E') return Variant::fromDate(DateOnly(now()));
      return Variant(static_cast<int32_t>(DatePart(2, now())));
    case 'F':
      if (last == 'D') return Variant(static_cast<int32_t>(formId));
      if (last == 'E') return Variant(std::string(argument));
      // "$F" alone ends in F, matches neither suffix and gives null; "$U" behaves the same way.
      return Variant::null();
    case 'G': return Variant(NewGUIDText());
    case 'M': return Variant(static_cast<int32_t>(DatePart(1, now())));
    case 'N': return Variant::fromDate(now());
    case 'T': return Variant::fromDate(TimeOfDay(now()));
    case 'U':
      if (last == 'D') return Variant(static_cast<int32_t>(UserInfo.UserID));
      if (last == 'E') return Variant(UserInfo.UserCode);
      if (last == 'R') return Variant(UserInfo.UserName);
      return Variant::null();
    case 'Y': return Variant(static_cast<int32_t>(DatePart(0, now())));
    // An unknown selector makes the macro plain text: "$ABC" gives "ABC", cut to the limit.
    default: return Variant(cutChars(macro.substr(1), kMacroTextLimit));
  }
}

}  // namespace fis::app
