/*
 * Names backup files and writes and reads the descriptor that lies beside each one. The backup
 * path is built from folder, set name and day, and the two files find each other by swapping the
 * extension. descriptorLines and readDescriptor share a fixed layout in which a line's position,
 * not its label, gives its meaning, so both must change together. Texts are UTF-8 in memory and
 * GBK on disk.
 */
#include "BackupFiles.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Gbk.h"
#include "Strings.h"
#include "Variant.h"

namespace fis::manager {

namespace fs = std::filesystem;

namespace {

// A shorter file is refused; lines after the ninth are ignored.
constexpr int kDescriptorLines = 9;
constexpr const char* kSqlServerKind = "Microsoft SQL Server 2000";

// The format must take exactly three ints. Day 45000.75 is cut to 45000, which is 2023-03-15, and
// gives "230315" or "23-03-15".
std::string dateText(double oleDay, const char* format) {
  int y = 0, m = 0, d = 0;
  com::decodeDate(static_cast<int32_t>(oleDay), y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, format, y % 100, m, d);
  return buf;
}

std::string trimFolder(const std::string& folder) {
  std::string f = text::trim(folder);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

}  // namespace

std::string yymmdd(double oleDay) { return dateText(oleDay, "%02d%02d%02d"); }
std::string yyDashMmDashDd(double oleDay) { return dateText(oleDay, "%02d-%02d-%02d"); }

std::string fileSafeName(const std::string& setName) {
  // Dots are replaced before separators: "a/../b" becomes "a/_/b" and then "a___b", so the name
  // cannot lead out of the folder.
  std::string s = text::replaceAll(text::trim(setName), "..", "_");
  for (char& c : s)
    if (c == '/' || c == '\\') c = '_';
  return s;
}

std::string backupFilePath(const std::string& folder, const std::string& setName, double oleDay) {
  return trimFolder(folder) + "/" + fileSafeName(setName) + yymmdd(oleDay) + ".bak";
}

std::string descriptorPathFor(const std::string& backupFile) {
  return fs::path(backupFile).replace_extension(".dce").string();
}

std::string backupFileFor(const std::string& descriptorPath) {
  return fs::path(descriptorPath).replace_extension(".bak").string();
}

std::vector<std::string> descriptorLines(const std::string& setName, const std::string& dataEntry,
                                         const std::string& backupFile, double oleDay, const std::string& kindText) {
  // readDescriptor takes the first, second, third, sixth and ninth entries by index, so the empty
  // ones must stay as placeholders. The eighth has a full-width colon, at which valueOf does not
  // split; it is not read back.
  return {"账套名称:" + setName,
          "数据库实体:" + dataEntry,
          "数据库文件名:[" + backupFile + "]",
          "数据库日志文件名:",
          "域名:",
          "备份时间:" + yyDashMmDashDd(oleDay),
          "数据库版本:",
          "备份类型：完全备份",
          "数据库类型:" + (kindText.empty() ? std::string(kSqlServerKind) : kindText)};
}

void writeDescriptor(const std::string& path, const std::vector<std::string>& lines) {
  std::string body;
  for (const auto& l : lines) body += text::utf8ToGbk(l) + "\r\n";
  // Written under a temporary name in the same folder and then renamed, so a failed write leaves
  // an earlier descriptor whole.
  const std::string partial = path + ".part" + std::to_string(getpid());
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    // Closing flushes the buffer, so the stream is checked only afterwards; a full disk may show
    // up just here.
    out.close();
    if (!out) {
      std::error_code ec;
      fs::remove(partial, ec);
      throw DescriptorError("Cannot write " + path);
    }
  }
  std::error_code ec;
  fs::rename(partial, path, ec);
  if (ec) {
    fs::remove(partial, ec);
    throw DescriptorError("Cannot write " + path + ": " + ec.message());
  }
}

std::string valueOf(const std::string& line) {
  // Only the first colon splits, so a value such as "C:\data\a.mdf" stays whole.
  const size_t colon = line.find(':');
  return colon == std::string::npos ? std::string() : line.substr(colon + 1);
}

Descriptor readDescriptor(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DescriptorError("Cannot read " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text;
  try {
    // Decoding errors become DescriptorError, the type prepareRestore catches.
    text = text::gbkToUtf8(ss.str());
  } catch (const std::exception& e) {
    throw DescriptorError(path + ": " + e.what());
  }
  Descriptor d;
  size_t pos = 0;
  while (pos < text.size() && d.lines.size() < kDescriptorLines) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // Accepts lines ending in LF alone as well as CRLF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    d.lines.push_back(line);
    pos = end + 1;
  }
  if (d.lines.size() < kDescriptorLines)
    throw DescriptorError(path + ": " + std::to_string(d.lines.size()) + " lines, nine expected");
  d.setName = valueOf(d.lines[0]);
  d.dataEntry = valueOf(d.lines[1]);
  d.backupFile = valueOf(d.lines[2]);
  // Takes off the brackets that descriptorLines puts round the path; a path without them is kept
  // as it is.
  if (d.backupFile.size() >= 2 && d.backupFile.front() == '[' && d.backupFile.back() == ']')
    d.backupFile = d.backupFile.substr(1, d.backupFile.size() - 2);
  d.backupDate = valueOf(d.lines[5]);
  d.kind = text::trim(valueOf(d.lines[8]));
  return d;
}

}  // namespace fis::manager
