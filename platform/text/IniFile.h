// An ini file: [Section] and Key=Value lines; sections and keys compare case-insensitively,
// values are kept verbatim (no list parsing, no quotes removed). Read and written in GBK or
// UTF-8; saving writes a temporary file and renames it over the old one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fis::text {

enum class IniEncoding { Gbk, Utf8 };

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string path, IniEncoding enc = IniEncoding::Gbk);

  // Loads the file; a missing file is an empty ini. Raises TextError for an unreadable file.
  void load();
  // Parses UTF-8 text (lines separated by LF or CR LF).
  void parse(std::string_view utf8Text);
  void save() const;                 // to path(), atomically
  void saveAs(const std::string& path) const;
  std::string toText() const;        // UTF-8, CR LF line ends

  const std::string& path() const { return path_; }

  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::string readString(std::string_view section, std::string_view key, std::string_view def = "") const;
  int readInteger(std::string_view section, std::string_view key, int def) const;  // bad number -> def
  bool readBool(std::string_view section, std::string_view key, bool def) const;
  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, int value);
  void writeBool(std::string_view section, std::string_view key, bool value);

  bool sectionExists(std::string_view section) const;
  bool valueExists(std::string_view section, std::string_view key) const;
  std::vector<std::string> sections() const;
  std::vector<std::string> keys(std::string_view section) const;
  void eraseSection(std::string_view section);
  void deleteKey(std::string_view section, std::string_view key);

 private:
  struct Entry {
    std::string key, value;
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };
  Section* find(std::string_view name);
  const Section* find(std::string_view name) const;

  std::string path_;
  IniEncoding enc_ = IniEncoding::Gbk;
  std::vector<Section> sections_;
};

// Writes `data` to `path` through a temporary file in the same folder and a rename, with
// fsync, so that a crash leaves the old or the new file, never half of one.
void writeFileAtomically(const std::string& path, std::string_view data);
std::string readWholeFile(const std::string& path);  // raises TextError

}  // namespace fis::text
