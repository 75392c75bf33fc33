// The dataset package: an ini header describing a number of client-dataset files, those files,
// and the whole compressed with zlib. Report data backups and template packages share it; they
// differ only in their header.
//
//   work image:     [i32 L][L bytes of GBK ini header][dataset file 1][file 2]...[file n]
//   stored package: [i32 U][one zlib stream (default level) of the U-byte work image]
//
// Both little-endian. The size of dataset file k is the header's [cds<k>] 字节数.
//
// Reading checks the whole package before anything is handed out: a stated size that does not
// match what the stream inflates to, a header that is no ini text, counts or sizes that do not
// add up and files that are no data packets all refuse the package ("文件格式错误"), and a
// forged U costs nothing, since memory grows only with the bytes actually inflated.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "IniFile.h"

namespace fis::reports {

// A package that cannot be read or written. The message is the one shown to the user.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kPackageFormatError = "文件格式错误";
// The largest work image a package may state: larger ones are refused before inflating.
inline constexpr uint32_t kMaxPackageImage = 1u << 30;

// Header keys shared by both kinds of package.
inline constexpr const char* kInfoSection = "基础信息";
inline constexpr const char* kKeyTemplateKind = "模板类别";
inline constexpr const char* kKeyDataKind = "数据类型";
inline constexpr const char* kKeyFileCount = "cds数量";
inline constexpr const char* kKeyFileTable = "表名称";
inline constexpr const char* kKeyFileBytes = "字节数";

// The compressed form of a work image: its 4-byte size, then the zlib stream.
std::string packStream(std::string_view image);
// The work image of a stored package. Raises PackageError with the decompression message for a
// stream that does not inflate to exactly U bytes ending at the end of the file, and
// "文件格式错误" for a size outside 0..kMaxPackageImage or a file shorter than its size field.
std::string unpackStream(std::string_view stored);

// Where a header keeps its number of dataset files.
struct PackageCount {
  const char* section;
  const char* key;
  bool missingIsZero;  // a header without the key holds no files (else it is malformed)
};
// Report data backups: [基础信息] cds数量.
inline constexpr PackageCount kDataFileCount{kInfoSection, kKeyFileCount, false};
// Template packages: [数据集属性] 数据集数量.
inline constexpr PackageCount kTempIoCount{"数据集属性", "数据集数量", true};

// A package's content in memory: the header (UTF-8 in memory, GBK on disk) and the dataset
// files, each the bytes of a saved client dataset.
struct PackageContent {
  text::IniFile header;
  std::vector<std::string> files;
  PackageCount count = kDataFileCount;

  // Appends a dataset file as [cds<k>] 字节数 (and 表名称 when `table` is given) and sets the
  // header's file count.
  void addFile(std::string bytes, std::string_view table = {});
  int fileCount() const { return static_cast<int>(files.size()); }
  // [cds<k>] 表名称, k from 1.
  std::string fileTable(int k) const;
};

// [i32 L][GBK header][files].
std::string buildWorkImage(const PackageContent& content);
// Splits and checks a work image; raises PackageError("文件格式错误") on anything malformed.
PackageContent readWorkImage(std::string_view image, PackageCount count = kDataFileCount);

// The stored package of `content`, and back.
std::string writePackage(const PackageContent& content);
PackageContent readPackage(std::string_view stored, PackageCount count = kDataFileCount);

// "cds<k>", the header section of dataset file k.
std::string cdsSection(int k);

}  // namespace fis::reports
