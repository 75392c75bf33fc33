/*
 * Checks the package format in memory, without a database: round trips, the exact byte layout,
 * exchange with a Python script and the refusal of malformed input. Small helpers build valid
 * content through PackageContent, while others assemble the size field, the stream and the image
 * separately, so that a test can make one of them disagree with the rest. Refusals are judged by
 * the start of their message, which tells a stream that fails to inflate from a format error.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DataPacket.h"
#include "DataSetPackage.h"

using fis::com::Variant;
using fis::dataset::DataPacket;
using fis::dataset::FieldType;
using namespace fis::reports;

namespace {

// With 0 rows this is still a valid packet that has its field list, so an empty table also takes
// up bytes in the package.
std::string packetBytes(int rows) {
  DataPacket p;
  p.fields = {{.name = "Finterid", .type = FieldType::Integer}, {.name = "Fvalue", .type = FieldType::String, .size = 40}};
  for (int i = 0; i < rows; ++i) p.rows.push_back({Variant(i + 1), Variant("值" + std::to_string(i))});
  auto b = p.encode();
  return std::string(b.begin(), b.end());
}

// The three files differ in length, so a split at a wrong offset shows up. addFile writes the cds
// sections and the file count; only the general keys are set by hand.
PackageContent sample() {
  PackageContent c;
  c.header.writeString(kInfoSection, kKeyTemplateKind, "数据模板");
  c.header.writeString(kInfoSection, kKeyDataKind, "报表数据");
  c.header.writeString(kInfoSection, "单位名称", "演示公司甲");
  c.addFile(packetBytes(2), "ZQ_COMPANY");
  c.addFile(packetBytes(3), "ZQ_FINANCEDATA");
  c.addFile(packetBytes(0), "ZQ_FINANCEDATAENTRY");
  return c;
}

std::string i32(int32_t v) {
  std::string s(4, '\0');
  // Written byte by byte, low byte first, whatever the byte order of the machine. The cast to
  // unsigned keeps negative values in two's complement: -5 becomes FB FF FF FF.
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

std::string deflate(const std::string& s) {
  // compressBound gives the largest size the result can have; compress2 then sets n to the real
  // one, and the resize cuts off the rest.
  uLongf n = compressBound(s.size());
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(s.data()), s.size(), 6);
  out.resize(n);
  return out;
}

// A stored package around an arbitrary image, with the stated size given separately.
std::string stored(int32_t statedU, const std::string& image) { return i32(statedU) + deflate(image); }

std::string imageWithHeader(const std::string& iniUtf8, const std::vector<std::string>& files) {
  PackageContent c;
  c.header.parse(iniUtf8);
  // Assigned directly and not through addFile, which would write sizes and count into the header.
  // This way the header stays as given and may contradict the files.
  c.files = files;
  return buildWorkImage(c);
}

std::filesystem::path tempDir() {
  const char* t = std::getenv("FISCANA_TEST_TMP");
  auto d = std::filesystem::path(t ? t : "/tmp") / "reports_backup_package";
  std::filesystem::create_directories(d);
  return d;
}

std::string runPython(const std::string& args) {
  const char* py = std::getenv("PYTHON");
  const char* script = std::getenv("PACKAGE_PY");
  // With PYTHON set but PACKAGE_PY missing the result is empty, and the calling test fails on the
  // missing output instead of being skipped.
  if (!py || !*py || !script) return "";
  std::string cmd = std::string(py) + " " + script + " " + args;
  std::string out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return "";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // pclose returns the wait status, which is 0 only when the command exited normally with code 0.
  EXPECT_EQ(pclose(f), 0) << cmd;
  return out;
}

}  // namespace

TEST(DataSetPackage, RoundTripKeepsHeaderAndFiles) {
  PackageContent c = sample();
  PackageContent back = readPackage(writePackage(c));
  EXPECT_EQ(back.fileCount(), 3);
  EXPECT_EQ(back.files, c.files);
  EXPECT_EQ(back.fileTable(2), "ZQ_FINANCEDATA");
  EXPECT_EQ(back.header.readString(kInfoSection, "单位名称"), "演示公司甲");
  // The count was never set by hand in sample(); addFile keeps it in step.
  EXPECT_EQ(back.header.readInteger(kInfoSection, kKeyFileCount, -1), 3);
}

TEST(DataSetPackage, LayoutIsSizeThenZlibOfLengthHeaderFiles) {
  PackageContent c = sample();
  std::string pkg = writePackage(c);
  std::string image = unpackStream(pkg);
  // The size field states the length of the inflated image, not that of the stream behind it.
  EXPECT_EQ(pkg.substr(0, 4), i32(static_cast<int32_t>(image.size())));
  // zlib header of the default level
  EXPECT_EQ(static_cast<uint8_t>(pkg[4]), 0x78);
  EXPECT_EQ(static_cast<uint8_t>(pkg[5]), 0x9C);
  // Reads only the two low bytes of the length, enough for a header below 65,536 bytes: 2C 01 is
  // 44 + 256 = 300.
  const std::string gbkHeader = image.substr(4, static_cast<size_t>(static_cast<uint8_t>(image[0]) |
                                                                   static_cast<uint8_t>(image[1]) << 8));
  EXPECT_NE(gbkHeader.find("[cds1]"), std::string::npos);
  // The last file ends exactly where the image ends, with no padding behind it.
  EXPECT_EQ(image.substr(image.size() - c.files[2].size()), c.files[2]);
}

TEST(DataSetPackage, PythonReadsOursAndWeReadPythons) {
  if (!std::getenv("PYTHON") || !*std::getenv("PYTHON")) GTEST_SKIP() << "no python3";
  auto dir = tempDir();
  PackageContent c = sample();
  auto ours = dir / "ours.bak";
  { std::ofstream(ours, std::ios::binary) << writePackage(c); }
  // The package is complete on disk by now: the temporary stream above was flushed and closed at
  // the end of its statement.
  std::string out = runPython("read " + ours.string());
  std::string image = buildWorkImage(c);
  EXPECT_NE(out.find("U=" + std::to_string(image.size())), std::string::npos) << out;
  EXPECT_NE(out.find("基础信息/数据类型=报表数据"), std::string::npos) << out;
  EXPECT_NE(out.find("cds3/表名称=ZQ_FINANCEDATAENTRY"), std::string::npos) << out;
  EXPECT_NE(out.find("sizes=" + std::to_string(c.files[0].size()) + "," + std::to_string(c.files[1].size()) + "," +
                     std::to_string(c.files[2].size())),
            std::string::npos)
      << out;

  auto ini = dir / "theirs.ini";
  auto f1 = dir / "f1.cds";
  std::string p1 = packetBytes(4);
  { std::ofstream(f1, std::ios::binary) << p1; }
  {
    // The ini goes to the script as UTF-8, while a package holds GBK; that the Chinese value reads
    // back correctly below shows the script converted it.
    std::ofstream(ini) << "[基础信息]\n模板类别=财务分析\ncds数量=1\n[cds1]\n表名称=vx_template\n字节数=" << p1.size()
                       << "\n";
  }
  auto theirs = dir / "theirs.bak";
  runPython("write " + theirs.string() + " " + ini.string() + " " + f1.string());
  std::ifstream in(theirs, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  PackageContent back = readPackage(bytes);
  EXPECT_EQ(back.header.readString(kInfoSection, kKeyTemplateKind), "财务分析");
  ASSERT_EQ(back.fileCount(), 1);
  EXPECT_EQ(back.files[0], p1);
}

TEST(DataSetPackage, BadPackagesAreRefusedWithTheirMessage) {
  const std::string good = writePackage(sample());
  const std::string image = unpackStream(good);
  const auto u = static_cast<int32_t>(image.size());
  const std::string file = packetBytes(1);
  // States exactly one file of the right size, so the cases using it fail only because of the
  // files put behind it.
  const std::string okHeader = "[基础信息]\ncds数量=1\n[cds1]\n表名称=T\n字节数=" + std::to_string(file.size()) + "\n";

  struct Case {
    const char* name;
    std::string bytes;
    const char* messageStart;
  };
  // A size outside 0..2^30 is a format error before any inflating, as with 0x7FFFFFFF and -5. A
  // size within the bound that the stream does not meet exactly, even by one byte, is a
  // decompression error. The three L cases keep U correct and replace only the first four bytes of
  // the image; with L equal to U, the header would run four bytes past the end.
  std::vector<Case> cases = {
      {"empty", "", kPackageFormatError},
      {"three bytes", good.substr(0, 3), kPackageFormatError},
      {"size only", good.substr(0, 4), "解压缩错误"},
      {"cut mid-stream", good.substr(0, good.size() / 2), "解压缩错误"},
      {"one byte short", good.substr(0, good.size() - 1), "解压缩错误"},
      {"U one less", stored(u - 1, image), "解压缩错误"},
      {"U one more", stored(u + 1, image), "解压缩错误"},
      {"U 2^31-1", stored(0x7FFFFFFF, image), kPackageFormatError},
      {"U negative", stored(-5, image), kPackageFormatError},
      {"trailing bytes", good + "xyz", "解压缩错误"},
      {"garbage stream", i32(100) + std::string(50, '\x55'), "解压缩错误"},
      {"L zero", stored(u, i32(0) + image.substr(4)), kPackageFormatError},
      {"L minus one", stored(u, i32(-1) + image.substr(4)), kPackageFormatError},
      {"L past U", stored(u, i32(u) + image.substr(4)), kPackageFormatError},
      {"no packet", writePackage([&] {
         // Count and size both agree with the five bytes of "hello", so only the check for a data
         // packet can refuse this one.
         PackageContent c;
         c.header.parse("[基础信息]\ncds数量=1\n[cds1]\n表名称=T\n字节数=5\n");
         c.files = {"hello"};
         return c;
       }()),
       kPackageFormatError},
  };
  // Images built by hand whose header does not agree with the files behind it.
  auto badImage = [&](const std::string& hdr, const std::vector<std::string>& files) {
    // The stated size is taken from the finished image, so inflating succeeds and the header
    // checks are what is tested.
    std::string img = imageWithHeader(hdr, files);
    return stored(static_cast<int32_t>(img.size()), img);
  };
  cases.push_back({"sizes add up to less", badImage(okHeader, {file, "x"}), kPackageFormatError});
  cases.push_back({"sizes add up to more", badImage(okHeader, {file.substr(0, file.size() - 1)}), kPackageFormatError});
  // The count says two files, but there is no [cds2] section and nothing behind the first file.
  cases.push_back({"count past the files",
                   badImage("[基础信息]\ncds数量=2\n[cds1]\n表名称=T\n字节数=" + std::to_string(file.size()) + "\n", {file}),
                   kPackageFormatError});
  cases.push_back({"count not a number", badImage("[基础信息]\ncds数量=x\n", {}), kPackageFormatError});
  cases.push_back({"negative size",
                   badImage("[基础信息]\ncds数量=1\n[cds1]\n表名称=T\n字节数=-1\n", {file}), kPackageFormatError});
  // 99999999999 does not fit into 32 bits, so the count must be refused and not wrapped to a
  // smaller number.
  cases.push_back({"huge count", badImage("[基础信息]\ncds数量=99999999999\n", {}), kPackageFormatError});
  {
    // a header that is not GBK
    std::string img = i32(2) + std::string("\xFF\xFF");
    // The byte FF cannot begin a character in GBK, so the two-byte header does not convert.
    cases.push_back({"header not GBK", stored(static_cast<int32_t>(img.size()), img), kPackageFormatError});
  }

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      readPackage(c.bytes);
      ADD_FAILURE() << "accepted";
    } catch (const PackageError& e) {
      // rfind with position 0 matches only at the beginning, so a message may carry further detail
      // after the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(c.messageStart, 0), 0u) << e.what();
    }
  }
}

TEST(DataSetPackage, ForgedSizeDoesNotReserveIt) {
  // 1 GiB stated over a tiny stream: refused after inflating a few bytes, without taking the memory.
  std::string img = "tiny";
  // The limit itself is still a permitted size, so this package passes the size check and has to
  // fail while inflating.
  std::string pkg = stored(static_cast<int32_t>(kMaxPackageImage), img);
  EXPECT_THROW(unpackStream(pkg), PackageError);
  // Beyond the bound: refused before inflating.
  EXPECT_THROW(unpackStream(stored(static_cast<int32_t>(kMaxPackageImage) + 1, img)), PackageError);
}

TEST(DataSetPackage, EmptyImageAndNoFiles) {
  PackageContent c;
  c.header.writeString(kInfoSection, kKeyTemplateKind, "数据模板");
  // Without addFile nothing writes the count, and for a data backup a header lacking that key is
  // malformed, so the zero must be stated.
  c.header.writeInteger(kInfoSection, kKeyFileCount, 0);
  PackageContent back = readPackage(writePackage(c));
  EXPECT_EQ(back.fileCount(), 0);
}
