/*
 * Holds an ini file in memory as sections and entries in file order, in UTF-8. load decodes the
 * bytes and gives them to parse, which rebuilds the list; the typed readers go through value and
 * the typed writers through writeString, so changes stay in memory until save or saveAs encodes
 * the text and passes it to writeFileAtomically. Comment lines, and lines without "=" that are not
 * headers, are not stored, so loading and saving a file drops them.
 */
#include "IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Gbk.h"
#include "Strings.h"

namespace fis::text {

IniFile::IniFile(std::string path, IniEncoding enc) : path_(std::move(path)), enc_(enc) {}

void IniFile::load() {
  sections_.clear();
  // The probe tells a missing file from an unreadable one: F_OK asks only whether the path exists,
  // so a file that is there but does not open raises.
  std::ifstream probe(path_, std::ios::binary);
  if (!probe) {
    if (::access(path_.c_str(), F_OK) != 0) return;  // a missing file is an empty ini
    throw TextError("Cannot read " + path_);
  }
  std::string raw = readWholeFile(path_);
  // A byte order mark decides for UTF-8 whatever enc_ says. It is cut off, or the first line would
  // not start with "[".
  if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    parse(std::string_view(raw).substr(3));
  } else if (enc_ == IniEncoding::Gbk && !isValidUtf8(raw)) {
    // Only bytes that are not valid UTF-8 get here, so a UTF-8 file is read correctly even under
    // the Gbk setting. Bad GBK bytes become "?" and do not stop the load.
    parse(gbkToUtf8(raw, OnInvalid::Replace));
  } else {
    parse(raw);
  }
}

void IniFile::parse(std::string_view utf8Text) {
  sections_.clear();
  Section* cur = nullptr;
  for (const std::string& rawLine : splitLines(utf8Text)) {
    std::string line = trim(rawLine);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string name = trim(line.substr(1, line.size() - 2));
      // A repeated header continues the section already stored under that name, so names stay
      // unique when compared without case.
      cur = find(name);
      if (!cur) {
        sections_.push_back({name, {}});
        // push_back may move the sections in memory, so the pointer is taken only after it.
        cur = &sections_.back();
      }
      continue;
    }
    if (!cur) continue;  // keys before any section are ignored
    // The first "=" divides the line: "a=b=c" gives key "a" and value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    if (key.empty()) continue;
    // For a repeated key the last value wins, but the first one's place and spelling stay: "A=1"
    // followed by "a=2" leaves "A=2".
    bool replaced = false;
    for (auto& e : cur->entries)
      if (sameText(e.key, key)) {
        e.value = value;
        replaced = true;
        break;
      }
    if (!replaced) cur->entries.push_back({key, value});
  }
}

std::string IniFile::toText() const {
  std::string out;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (i) out += "\r\n";
    out += "[" + sections_[i].name + "]\r\n";
    for (const auto& e : sections_[i].entries) out += e.key + "=" + e.value + "\r\n";
  }
  return out;
}

void IniFile::save() const { saveAs(path_); }

void IniFile::saveAs(const std::string& path) const {
  std::string text = toText();
  // Characters that GBK lacks are written as "?" so that saving goes on; the text in memory keeps
  // them.
  if (enc_ == IniEncoding::Gbk) text = utf8ToGbk(text, OnInvalid::Replace);
  writeFileAtomically(path, text);
}

IniFile::Section* IniFile::find(std::string_view name) {
  for (auto& s : sections_)
    if (sameText(s.name, name)) return &s;
  return nullptr;
}

const IniFile::Section* IniFile::find(std::string_view name) const {
  for (const auto& s : sections_)
    if (sameText(s.name, name)) return &s;
  return nullptr;
}

// Nothing is returned only when the section or key is absent. A line "Key=" gives an empty string,
// so readString answers "" for it and not the default.
std::optional<std::string> IniFile::value(std::string_view section, std::string_view key) const {
  const Section* s = find(section);
  if (!s) return std::nullopt;
  for (const auto& e : s->entries)
    if (sameText(e.key, key)) return e.value;
  return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const {
  auto v = value(section, key);
  return v ? *v : std::string(def);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int def) const {
  auto v = value(section, key);
  if (!v) return def;
  std::string s = trim(*v);
  if (s.empty()) return def;
  // Decimal, or hexadecimal after "0x": a leading zero ("08", "010") is still decimal.
  size_t digits = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  // At least one character must follow the "0x": "0x1F" reads as 31, while "0x" alone is tried as
  // decimal, stops at the "x" and gives the default.
  bool hex = s.size() > digits + 2 && s[digits] == '0' && (s[digits + 1] == 'x' || s[digits + 1] == 'X');
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(s.c_str(), &end, hex ? 16 : 10);
  // The whole text must be used up, so "12px" gives the default. The range test is needed where
  // long is wider than int.
  if (errno || !end || *end || n < INT32_MIN || n > INT32_MAX) return def;
  return static_cast<int>(n);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
  // Any number but 0 is true. A word such as "true" is not a number and gives the default.
  return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
  Section* s = find(section);
  if (!s) {
    sections_.push_back({std::string(section), {}});
    s = &sections_.back();
  }
  // An existing entry keeps its place and the spelling of its key; a new key goes to the end of
  // the section.
  for (auto& e : s->entries)
    if (sameText(e.key, key)) {
      e.value = std::string(value);
      return;
    }
  s->entries.push_back({std::string(key), std::string(value)});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
  writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
  writeString(section, key, value ? "1" : "0");
}

bool IniFile::sectionExists(std::string_view section) const { return find(section) != nullptr; }
bool IniFile::valueExists(std::string_view section, std::string_view key) const { return value(section, key).has_value(); }

// The names are copies, so a caller may add or erase sections while walking through them.
std::vector<std::string> IniFile::sections() const {
  std::vector<std::string> out;
  for (const auto& s : sections_) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
  std::vector<std::string> out;
  if (const Section* s = find(section))
    for (const auto& e : s->entries) out.push_back(e.key);
  return out;
}

void IniFile::eraseSection(std::string_view section) {
  std::erase_if(sections_, [&](const Section& s) { return sameText(s.name, section); });
}

void IniFile::deleteKey(std::string_view section, std::string_view key) {
  if (Section* s = find(section)) std::erase_if(s->entries, [&](const Entry& e) { return sameText(e.key, key); });
}

void writeFileAtomically(const std::string& path, std::string_view data) {
  // A name of its own for every writer, so that two processes or threads saving the same file
  // at once never write into one temporary file.
  std::string tmp = path + ".tmpXXXXXX";
  // mkostemp fills in the X's in tmp itself and creates the file with mode 0600, hence the fchmod
  // after it. Being in the target's folder keeps the later rename within one file system.
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) throw TextError("Cannot write " + path + ": " + std::strerror(errno));
  ::fchmod(fd, 0644);
  // write may take fewer bytes than asked for, so the loop moves on by what it took.
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close and unlink may overwrite errno, so it is saved for the message.
      int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      throw TextError("Cannot write " + path + ": " + std::strerror(err));
    }
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  bool synced = ::fsync(fd) == 0;
  bool closed = ::close(fd) == 0;  // closed even when the sync failed
  if (!synced || !closed) {
    ::unlink(tmp.c_str());
    throw TextError("Cannot write " + path);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    throw TextError("Cannot replace " + path + ": " + std::strerror(err));
  }
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw TextError("Cannot read " + path);
  std::ostringstream ss;
  // An empty file sets the fail bit on ss, not on in, so the result is an empty string and no
  // error.
  ss << in.rdbuf();
  if (in.bad()) throw TextError("Cannot read " + path);
  return ss.str();
}

}  // namespace fis::text
