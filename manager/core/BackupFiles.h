// Backup file names and the backup descriptor ".dce": nine GBK lines, each ended by CR LF,
// beside the backup file of the same name with ".bak".
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace fis::manager {

// The account-set name as it goes into file names: trimmed, with "/", "\" and ".." written "_".
std::string fileSafeName(const std::string& setName);
// <folder>/<name><yymmdd>.bak and .dce for an OLE day number; a trailing "/" of the folder is dropped.
std::string backupFilePath(const std::string& folder, const std::string& setName, double oleDay);
std::string descriptorPathFor(const std::string& backupFile);
// The backup file of a descriptor: the same path with ".bak" in place of its extension.
std::string backupFileFor(const std::string& descriptorPath);

struct Descriptor {
  std::string setName, dataEntry, backupFile, backupDate, kind;  // kind: line 9's value
  std::vector<std::string> lines;  // the nine lines as written
};

class DescriptorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The nine lines (UTF-8) for a backup.
std::vector<std::string> descriptorLines(const std::string& setName, const std::string& dataEntry,
                                         const std::string& backupFile, double oleDay, const std::string& kindText);
// Writes the descriptor under a name of its own, then renames it over `path`.
void writeDescriptor(const std::string& path, const std::vector<std::string>& lines);
// Reads a descriptor; DescriptorError for a missing file or fewer than nine lines.
Descriptor readDescriptor(const std::string& path);
// The text after the first ASCII ":" of a line (empty when there is none).
std::string valueOf(const std::string& line);

// Dates as the backups write them.
std::string yymmdd(double oleDay);
std::string yyDashMmDashDd(double oleDay);

}  // namespace fis::manager
