#include "ConnText.h"

#include <QString>

#include "LinkTexts.h"
#include "PickLists.h"
#include "TextRoutines.h"
#include "text/Strings.h"

namespace fis::reports {

namespace {
constexpr const char* kCrLf = "\r\n";

// Ends every line, the last one too, whereas JoinCnnLines puts CR LF only between lines: a and b
// give one separator there and two line ends here.
std::string withLineEnds(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + kCrLf;
  return out;
}

// Goes through QString so that letters outside ASCII are lowered as well.
std::string lowerPath(const std::string& path) { return QString::fromStdString(path).toLower().toStdString(); }
}  // namespace

std::string JoinCnnLines(const std::vector<std::string>& lines) { return text::join(lines, kCrLf); }

std::vector<std::string> CnnLines(const std::string& t) { return text::splitLines(t); }

std::string K3ListedCnnText(const ListedAccountSet& r) {
  return JoinCnnLines({r.server, r.dbName, "", r.sysUser, r.sysPwd, "0", r.acctName});
}

std::string ServerCnnText(int systemType, const std::string& server, bool windowsAuth, const std::string& user,
                          const std::string& password) {
  // With Windows authentication the user and password lines stay, but empty, so the lines after
  // them keep their positions.
  return withLineEnds({server, systemType == ledger_type::K3Sql ? "Acctctl" : "UFSystem", "",
                       windowsAuth ? std::string() : user, windowsAuth ? std::string() : password, "0", ""});
}

std::string K3SqlCnnText(const std::string& serverText, const std::string& dbName, const std::string& acctName) {
  std::string out = serverText;
  const std::string lower = text::lowerAscii(serverText);
  // Lowering ASCII letters keeps the length, so a position found in the lowered copy fits the
  // original text.
  const size_t at = lower.find("acctctl");
  if (at != std::string::npos) out.replace(at, 7, dbName);
  return out + kCrLf + acctName + kCrLf + dbName;
}

std::string U8CnnText(const std::string& serverText, const std::string& dbName, const std::string& acctName) {
  std::vector<std::string> lines = CnnLines(serverText);
  // The result ends as the server text did, with or without a final CR LF.
  const bool endsWithLineEnd = serverText.size() >= 2 && serverText.compare(serverText.size() - 2, 2, kCrLf) == 0;
  if (lines.size() < 7) lines.resize(7);
  lines[1] = dbName;
  lines[6] = acctName;
  return endsWithLineEnd ? withLineEnds(lines) : JoinCnnLines(lines);
}

std::string FileCnnText(const std::string& path, const std::string& user, const std::string& password, bool access) {
  return withLineEnds({".", path, "", user, password, access ? "100" : "101", "001"});
}

std::string DemoLedgerCnnText(const std::string& stem) { return withLineEnds({".", stem, "", "", "", "1", stem}); }

// Turns the answer of a pick list into a link choice. An empty answer, or a file answer without
// its separator, comes back with ok not set here.
LinkChoice ApplyChoice(int systemType, const std::string& answer) {
  LinkChoice c;
  if (answer.empty()) return c;
  const bool file = systemType == ledger_type::Kis || systemType == ledger_type::KisOther ||
                    systemType == ledger_type::Access || systemType == ledger_type::DemoLedger;
  if (file) {
    // The connection text ends with CR LF, so the bar that follows it is the separator even
    // when the path holds a bar of its own.
    const size_t bar = answer.find("\r\n|");
    if (bar == std::string::npos) return c;
    // The CR LF stays with the connection text and the bar is dropped: in "x\r\n|e" the separator
    // is found at 1, the text is the first three characters and the entity is e.
    c.cnnText = answer.substr(0, bar + 2);
    const std::string entity = answer.substr(bar + 3);
    // The demo ledger's files live on a case-sensitive file system: their names stay as chosen.
    c.name = c.entity = systemType == ledger_type::DemoLedger ? entity : lowerPath(entity);
    c.ok = true;
    return c;
  }
  c.cnnText = answer;
  const std::vector<std::string> lines = CnnLines(answer);
  // A line the text does not have reads as empty, so a short answer gives empty names rather than
  // an error.
  auto line = [&](size_t i) { return i < lines.size() ? lines[i] : std::string(); };
  if (systemType == ledger_type::K3Sql) {
    c.name = line(1);
    c.entity = line(9);
  } else {
    c.name = line(6);
    c.entity = line(1);
  }
  c.ok = true;
  return c;
}

std::string MaskedCnnText(const std::string& t) {
  // Lines are cut at CR LF, LF or CR alike; the separators stay as they were.
  std::string out;
  int line = 0;
  size_t i = 0;
  while (i < t.size()) {
    size_t end = t.find_first_of("\r\n", i);
    if (end == std::string::npos) end = t.size();
    const std::string part = t.substr(i, end - i);
    // The mask has a fixed length and tells nothing of the password's; an empty line stays empty,
    // which shows that none is set.
    out += (line == 4 && !part.empty()) ? std::string("******") : part;
    if (end < t.size()) {
      const size_t sepLen = (t[end] == '\r' && end + 1 < t.size() && t[end + 1] == '\n') ? 2 : 1;
      out += t.substr(end, sepLen);
      end += sepLen;
    }
    i = end;
    ++line;
  }
  return out;
}

// The values stand in the column order of kInsertSql, so both must change together. Texts go
// through QuotedSql, while fid and kmType are written as plain numbers.
std::string InsertLinkSql(const NewLinkRow& r) {
  auto q = [](const std::string& s) { return app::QuotedSql(s); };
  const std::string compNumber = ItemCodeOf(r.compText);
  const std::vector<std::string> values = {
      std::to_string(r.fid), q(r.number), q(r.entity), q(r.cnnText), q(r.name), "0",
      q(r.vendor), q(r.version), q(r.type), q(r.systemType), q(r.db), std::to_string(r.kmType),
      q(r.cyName), q(r.cybwb), q(r.y), q(r.m), q(r.dcdc), q(r.account), q(r.xm),
      q(r.compText), q(compNumber)};
  // Only the closing bracket is added here, so kInsertSql has to end inside its open value list.
  return std::string(link_texts::kInsertSql) + text::join(values, ",") + ")";
}

}  // namespace fis::reports
