/*
 * Reads the content folder into sources and applies them to the account set. TsvFile splits a
 * tab-separated text into numbered lines, and each source kind parses its own files from them.
 * LoadContent then fills one StatementIndex from all sources before any of them is checked against
 * it, and ApplyContent starts applying only after that. ResolveFormula and CellOfItem answer from
 * the same index. Errors in the content are thrown as SourceError with path and line.
 */
#include "ContentSource.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "text/Gbk.h"
#include "text/Strings.h"

namespace fis::content {

namespace fs = std::filesystem;

SourceError::SourceError(const std::string& f, int l, const std::string& why)
    : std::runtime_error(f + ":" + std::to_string(l) + ": " + why), file(f), line(l) {}

// A line may have fewer fields than its kind knows; a field beyond the end reads as empty, so
// trailing columns can be left off.
const std::string& TsvLine::at(size_t i) const {
  static const std::string empty;
  return i < fields.size() ? fields[i] : empty;
}

namespace {

std::string unescaped(const std::string& s, const std::string& path, int line) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) throw SourceError(path, line, "a field ends in \"\\\"");
    switch (s[i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: throw SourceError(path, line, std::string("unknown escape \"\\") + s[i] + "\"");
    }
  }
  return out;
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path, 0, "cannot be read");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TsvFile TsvFile::parse(const std::string& path, const std::string& text) {
  TsvFile f;
  f.path = path;
  std::istringstream in(text);
  std::string raw;
  // Blank and comment lines are counted too, so the number in an error is the one an editor shows.
  for (int number = 1; std::getline(in, raw); ++number) {
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (!text::isValidUtf8(raw)) throw SourceError(path, number, "is not UTF-8");
    // Only a # in the first column makes a comment. The blank test comes first and ensures that
    // raw[0] exists.
    if (text::trim(raw).empty() || raw[0] == '#') continue;
    TsvLine line{number, {}};
    // Split first and unescape afterwards; the other way round an escaped tab would cut its field
    // in two.
    for (const std::string& field : text::split(raw, "\t")) line.fields.push_back(unescaped(field, path, number));
    f.lines.push_back(std::move(line));
  }
  return f;
}

TsvFile TsvFile::read(const std::string& path) { return parse(path, readText(path)); }

void TsvFile::fail(const TsvLine& line, const std::string& why) const { throw SourceError(path, line.number, why); }

// Reads a script from the scripts folder beside the kind's folder: a line in root/kind/a.tsv finds
// root/scripts/name. Names with ".." or a leading slash are refused, and fail throws, so nothing
// is read after it.
std::string TsvFile::sibling(const TsvLine& line, const std::string& name) const {
  if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
    fail(line, "\"" + name + "\" is no file name of this folder");
  const fs::path p = fs::path(path).parent_path().parent_path() / "scripts" / name;
  if (!fs::exists(p)) fail(line, "no script " + p.string());
  const std::string text = readText(p.string());
  if (!text::isValidUtf8(text)) fail(line, p.string() + " is not UTF-8");
  // Drops one closing newline, which editors add; further ones belong to the script.
  return !text.empty() && text.back() == '\n' ? text.substr(0, text.size() - 1) : text;
}

// Checks each GETT call of a formula against the index and writes its items back trimmed, with a
// line name replaced by its number. If the index gives {a} the number 12, then "R, {a},3,4,5,6"
// becomes "R,12,3,4,5,6".
std::string ResolveFormula(const std::string& formula, const StatementIndex& index, const TsvFile& file,
                           const TsvLine& line) {
  std::string out = formula;
  size_t from = 0;
  for (;;) {
    // The upper-case copy serves only the search, so gett( is found too; its positions are then
    // used in out itself.
    const std::string upper = text::upperAscii(out);
    const size_t at = upper.find("GETT(\"", from);
    if (at == std::string::npos) break;
    const size_t open = at + 6, close = out.find('"', open);
    if (close == std::string::npos) file.fail(line, "a GETT call without its closing quote");
    std::vector<std::string> items = text::split(out.substr(open, close - open), ",");
    if (items.size() != 6) file.fail(line, "a GETT call needs 6 items: " + out.substr(at, close - at + 2));
    for (auto& item : items) item = text::trim(item);
    const auto report = index.reports.find(items[0]);
    if (report == index.reports.end()) file.fail(line, "GETT names no statement of the content: " + items[0]);
    int group = 0;
    // A name in braces is looked up directly. Otherwise the item is taken as a number and searched
    // among the known lines, where a group of 0 means that none matched.
    if (items[1].size() > 2 && items[1].front() == '{' && items[1].back() == '}') {
      const auto item = report->second.items.find(items[1].substr(1, items[1].size() - 2));
      if (item == report->second.items.end()) file.fail(line, items[0] + " has no line " + items[1]);
      items[1] = std::to_string(item->second.first);
      group = item->second.second;
    } else {
      for (const auto& [name, fidGroup] : report->second.items)
        if (std::to_string(fidGroup.first) == items[1]) group = fidGroup.second;
      if (group == 0) file.fail(line, items[0] + " has no key item " + items[1]);
    }
    const auto& codes = report->second.columns.at(group);
    if (std::find(codes.begin(), codes.end(), items[2]) == codes.end())
      file.fail(line, items[0] + " has no column " + items[2] + " in group " + std::to_string(group));
    const std::string call = text::join(items, ",");
    out.replace(open, close - open, call);
    // Continues behind the closing quote, whose position has moved with the length of the new
    // items.
    from = open + call.size() + 1;
  }
  return out;
}

// Joins the column letters, found by the line's group and the code, with the line's row: "C" and 7
// give "C7". Anything unknown gives an empty text and no error.
std::string CellOfItem(const StatementIndex& index, const std::string& report, const std::string& item,
                       const std::string& code) {
  const auto r = index.reports.find(report);
  if (r == index.reports.end()) return {};
  const auto i = r->second.items.find(item);
  const auto row = r->second.rows.find(item);
  if (i == r->second.items.end() || row == r->second.rows.end()) return {};
  const auto letters = r->second.letters.find({i->second.second, code});
  return letters == r->second.letters.end() ? std::string() : letters->second + std::to_string(row->second);
}

std::vector<std::unique_ptr<Source>> LoadContent(const std::string& root) {
  if (!fs::is_directory(root)) throw SourceError(root, 0, "is no content folder");
  std::vector<std::unique_ptr<Source>> sources;
  for (const SourceKind& kind : SourceKinds()) {
    const fs::path folder = fs::path(root) / kind.folder;
    if (!fs::is_directory(folder)) continue;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() == kind.extension) files.push_back(e.path());
    // A directory is listed in no fixed order; sorting makes the sources load and apply in the
    // same order on each run.
    std::sort(files.begin(), files.end());
    for (const fs::path& p : files) sources.push_back(kind.parse(TsvFile::read(p.string())));
  }
  StatementIndex index;
  // Two passes, so that a source may refer to a statement from a file read after it.
  for (const auto& s : sources) s->index(index);
  for (const auto& s : sources) s->check(index);
  return sources;
}

// A fault found while loading throws before the first apply, so nothing is written from a content
// folder that fails its checks.
std::vector<std::string> ApplyContent(const std::string& root) {
  std::vector<std::unique_ptr<Source>> sources = LoadContent(root);
  std::vector<std::string> log;
  for (const auto& s : sources) {
    s->apply();
    log.push_back(s->describe());
  }
  return log;
}

// Tries a non-empty FISCANA_CONTENT, then a content folder beside the running program, then the
// path built in at compile time. An unreadable link only moves on to the last choice.
std::string DefaultContentRoot() {
  if (const char* env = std::getenv("FISCANA_CONTENT"); env && *env) return env;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && fs::is_directory(self.parent_path() / "content")) return (self.parent_path() / "content").string();
  return FISCANA_CONTENT_SOURCE;
}

}  // namespace fis::content
