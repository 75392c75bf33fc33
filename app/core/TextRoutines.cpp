/*
 * Converts and checks texts, Variants, dates, file names and streams for the program's windows.
 * FormatPrompt reads the language in UserInfo, and the connection-line pair falls back on the
 * session's current text. AddRequiredField collects fields; CheckRequiredFields then stops at the
 * first empty one, words its prompt through FormatPrompt and unwinds with SilentAbort, so its
 * caller must run under a guard that catches it.
 */
#include "TextRoutines.h"

#include <QDir>
#include <QStandardPaths>
#include <QUuid>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "AppTexts.h"
#include "DataClient.h"
#include "MessageService.h"
#include "SilentAbort.h"
#include "UserInfo.h"
#include "XorScramble.h"
#include "text/Strings.h"

namespace fis::app {

std::string SplitToLines(std::string_view text, std::string_view sep) {
  return sep.empty() ? std::string(text) : text::replaceAll(text, sep, "\r\n");
}

std::vector<std::string> SplitToList(std::string_view text, std::string_view sep) {
  if (sep.empty()) return {std::string(text)};
  return text::split(text, sep);
}

Variant SplitToVarArray(std::string_view text, std::string_view sep) {
  std::vector<Variant> items;
  for (auto& s : SplitToList(text, sep)) items.emplace_back(s);
  return Variant::counted(std::move(items));
}

// Joins one column of a list of rows; column counts from 0 whatever the row's lower bound. An item
// that is no array stands for itself, and a list that is no array is returned as text.
std::string JoinVarColumn(const Variant& list, std::string_view sep, int column) {
  if (list.isEmptyOrNull()) return {};
  if (!list.isArray()) return list.toStringOr();
  std::string out;
  const int n = list.countedSize();
  for (int i = 0; i < n; ++i) {
    const Variant& item = list.at(list.lowBound() + i);
    std::string piece;
    if (item.isArray()) {
      const int idx = item.lowBound() + column;
      // A row too short for the column adds an empty piece, so the separators still match the
      // rows.
      if (idx <= item.highBound()) piece = item.at(idx).toStringOr();
    } else {
      piece = item.toStringOr();
    }
    if (i) out += sep;
    out += piece;
  }
  return out;
}

std::string QuotedSql(std::string_view text) { return "'" + text::replaceAll(text, "'", "''") + "'"; }

std::string QuoteList(std::string_view text, std::string_view sep) {
  std::string q = QuotedSql(text);
  // Quotes are doubled before the separators become quote-comma-quote, or the new quotes would be
  // doubled too: "it's,b" with "," gives 'it''s','b'.
  return sep.empty() ? q : text::replaceAll(q, sep, "','");
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  return from.empty() ? std::string(text) : text::replaceAll(text, from, to);
}

int PosFrom(std::string_view part, std::string_view text, int start) {
  if (start < 1 || part.empty()) return 0;
  // start counts from 1, find from 0: "ab" in "abab" from 2 is searched from index 1, found at 2
  // and answered as 3.
  const size_t p = text.find(part, static_cast<size_t>(start - 1));
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int PosFromNoCase(std::string_view part, std::string_view text, int start) {
  return PosFrom(text::lowerAscii(part), text::lowerAscii(text), start);
}

int LastPos(std::string_view part, std::string_view text) {
  if (part.empty()) return 0;
  const size_t p = text.rfind(part);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

bool VarHasValue(const Variant& v) { return !v.isEmptyOrNull(); }

// The upper bound serves as the count: bounds 1 to 3 give 3.
int VarItemCount(const Variant& v) { return v.isArray() ? v.highBound() : 0; }

// A negative b asks for the whole item a; an index out of bounds gives Null instead of an
// exception.
Variant VarItemPath(const Variant& v, int a, int b) {
  if (a < 0 || !v.isArray() || v.arr().items.empty() || a > v.highBound()) return Variant::null();
  if (a < v.lowBound()) return Variant::null();
  const Variant& item = v.at(a);
  if (b < 0) return item;
  if (!item.isArray() || b < item.lowBound() || b > item.highBound()) return Variant::null();
  return item.at(b);
}

std::string HexToText(std::string_view hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  // A lone last digit is ignored and a bad pair ends the text: "41425" gives "AB", "41zz42" gives
  // "A".
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int h = digit(hex[i]), l = digit(hex[i + 1]);
    if (h < 0 || l < 0) break;
    out += static_cast<char>(h * 16 + l);
  }
  return out;
}

std::string HexXorToText(std::string_view hex) { return XorScramble(HexToText(hex)); }

std::string CutFileExt(std::string_view name) {
  const size_t p = name.rfind('.');
  // A dot in first place starts no extension: ".profile" stays whole, while "a.tar.gz" becomes
  // "a.tar".
  if (p == std::string_view::npos || p == 0) return std::string(name);
  return std::string(name.substr(0, p));
}

std::string NewGUIDText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString(); }

double DateOnly(double dt) { return std::trunc(dt); }
// The fraction of an Automation date counts forward even before day 0, hence fabs: -1.25 is 06:00
// on day -1.
double TimeOfDay(double dt) { return std::fabs(dt - std::trunc(dt)); }

int DatePart(int kind, double dt) {
  int y = 0, m = 0, d = 0;
  com::decodeDate(dt, y, m, d);
  switch (kind) {
    case 0: return y;
    case 1: return m;
    case 2: return d;
    default: return 0;
  }
}

std::string FormatPrompt(int kind, std::string_view subject) {
  const char* pattern = nullptr;
  const bool zh = UserInfo.LangID == texts::kLangChinese, en = UserInfo.LangID == texts::kLangEnglish;
  if (kind == 0) pattern = zh ? texts::kPromptInputZh : en ? texts::kPromptInputEn : nullptr;
  if (kind == 1) pattern = zh ? texts::kPromptSelectZh : en ? texts::kPromptSelectEn : nullptr;
  // Another kind or language has no pattern, and the subject goes out alone.
  if (!pattern) return std::string(subject);
  return text::replaceAll(pattern, "%s", subject);
}

void AddRequiredField(std::vector<RequiredField>& list, std::string_view label, int kind, std::string_view value) {
  if (list.size() >= kRequiredFieldSlots) return;
  list.push_back({kind, std::string(label), std::string(value)});
}

bool CheckRequiredFields(const std::vector<RequiredField>& list, bool showMessage) {
  for (const auto& f : list) {
    if (!f.value.empty()) continue;
    if (showMessage) ShowErrorMsg(FormatPrompt(f.kind, f.label));
    // Throws, so later fields are not looked at; without showMessage the operation ends with no
    // prompt.
    abortOperation();
  }
  return false;
}

namespace {
std::vector<std::string> cnnLines(std::string_view text) {
  std::vector<std::string> lines = text::split(text, "\r\n");
  // An empty text has no lines, so even index 0 is out of range for it.
  if (lines.size() == 1 && lines[0].empty()) lines.clear();
  return lines;
}
}  // namespace

std::string GetCnnLine(int index, std::string_view cnnText) {
  // -1 asks for the session's whole text, even when cnnText is given.
  if (index == -1) return session().CurCnnStr;
  const std::string source = cnnText.empty() ? session().CurCnnStr : std::string(cnnText);
  auto lines = cnnLines(source);
  if (index < 0 || index >= static_cast<int>(lines.size())) throw std::runtime_error(texts::kBadCnnLine);
  return lines[static_cast<size_t>(index)];
}

void SetCnnLine(std::string& cnnText, std::string_view value, int index) {
  const std::string source = cnnText.empty() ? session().CurCnnStr : cnnText;
  auto lines = cnnLines(source);
  if (index < 0 || index >= static_cast<int>(lines.size())) throw std::runtime_error(texts::kBadCnnLine);
  lines[static_cast<size_t>(index)] = std::string(value);
  // Written last, so a bad index leaves cnnText as it was. An empty cnnText receives the session's
  // text with the one line changed.
  cnnText = text::join(lines, "\r\n");
}

std::string SafeFileName(std::string_view name) {
  std::string out;
  for (char c : name) {
    // Unsigned, so that the bytes of UTF-8 letters, negative where char is signed, are not taken
    // for control characters.
    const auto u = static_cast<unsigned char>(c);
    const bool bad = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                     c == '>' || c == '|' || u < 0x20;
    out += bad ? '_' : c;
  }
  // Trimming follows the replacement: "../a:b" becomes ".._a_b", then "_a_b".
  size_t start = 0;
  while (start < out.size() && (out[start] == '.' || out[start] == ' ')) ++start;
  out.erase(0, start);
  return out.empty() ? std::string("_") : out;
}

std::string WorkFolder() {
  QString dir;
  if (const char* env = std::getenv("FISCANA_WORK_DIR"); env && *env)
    dir = QString::fromUtf8(env);
  else
    dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/fiscana/work";
  QDir().mkpath(dir);
  return dir.toStdString();
}

}  // namespace fis::app

#include <istream>
#include <iterator>
#include <ostream>

namespace fis::app {

void WriteStrToStream(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string ReadStrFromStream(std::istream& in) {
  // An earlier read to the end leaves eof or fail set, and seekg does nothing on a failed stream.
  in.clear();
  in.seekg(0);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fis::app
