/*
 * Turns a text header and a list of dataset packets into one compressed byte string and back.
 * Writing goes from PackageContent to a work image, which is a length, the header in GBK and the
 * packets end to end, and then to a stored form, which is the image's length and a zlib stream.
 * Reading takes the same steps backwards and checks each length before using it. The header holds
 * the number of files and the size of each, which is the only way to find where one packet ends,
 * so files should be added through addFile.
 */
#include "DataSetPackage.h"

#include <zlib.h>

#include <cstring>
#include <limits>
#include <span>

#include "DataPacket.h"
#include "DatabaseError.h"
#include "Gbk.h"

namespace fis::reports {
namespace {

// Lowest byte first, whatever the machine: 258 is written as 2, 1, 0, 0.
void putI32(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Needs at least four bytes; both callers check this first. Each byte is made unsigned before it
// is widened, or one from 0x80 up would spread its sign over the higher bits.
int32_t getI32(std::string_view s) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(static_cast<uint8_t>(s[i])) << (8 * i);
  return static_cast<int32_t>(u);
}

[[noreturn]] void formatError() { throw PackageError(kPackageFormatError); }

[[noreturn]] void zlibError(const z_stream& z, int rc) {
  // The text is copied here, before the stream that owns it is closed during unwinding.
  std::string what = z.msg ? z.msg : zError(rc);
  throw PackageError("解压缩错误 (" + what + ")");
}

// A header value that must be a whole number from 0 to `max`.
int64_t boundedCount(const text::IniFile& ini, std::string_view section, std::string_view key, int64_t max) {
  auto v = ini.value(section, key);
  if (!v) formatError();
  std::string t = *v;
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  // A value of blanks only is an error, not zero.
  if (i == t.size()) formatError();
  int64_t n = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') formatError();
    n = n * 10 + (t[i] - '0');
    // Checked after each digit, so the number is refused before it can overflow. With a maximum of
    // 50, "512" stops at 51 and the last digit is not read.
    if (n > max) formatError();
  }
  return n;
}

}  // namespace

std::string cdsSection(int k) { return "cds" + std::to_string(k); }

std::string packStream(std::string_view image) {
  if (image.size() > kMaxPackageImage) throw PackageError(kPackageFormatError);
  // Room for the worst case; the string is cut to the real length after compression.
  uLongf bound = compressBound(static_cast<uLong>(image.size()));
  std::string out(4 + bound, '\0');
  uLongf len = bound;
  int rc = compress2(reinterpret_cast<Bytef*>(out.data() + 4), &len,
                     reinterpret_cast<const Bytef*>(image.data()), static_cast<uLong>(image.size()),
                     Z_DEFAULT_COMPRESSION);
  if (rc != Z_OK) throw PackageError(std::string("压缩错误 (") + zError(rc) + ")");
  out.resize(4 + len);
  std::string head;
  putI32(head, static_cast<int32_t>(image.size()));
  std::memcpy(out.data(), head.data(), 4);
  return out;
}

std::string unpackStream(std::string_view stored) {
  if (stored.size() < 4) formatError();
  const int32_t u = getI32(stored);
  // The stated length is untrusted input, so a negative or too large one is refused before
  // anything is inflated.
  if (u < 0 || static_cast<uint32_t>(u) > kMaxPackageImage) formatError();
  const auto want = static_cast<size_t>(u);
  std::string_view in = stored.substr(4);

  z_stream z{};
  int rc = inflateInit(&z);
  if (rc != Z_OK) zlibError(z, rc);
  // Closes the stream on each way out, thrown errors included. It is declared after inflateInit
  // has succeeded, so only an opened stream is closed.
  struct End {
    z_stream* z;
    ~End() { inflateEnd(z); }
  } end{&z};

  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  std::string out;
  constexpr size_t kChunk = 64 * 1024;
  // Grow with what is inflated, never to the stated size up front; one byte more than stated
  // is room enough to see an overlong stream.
  for (;;) {
    if (out.size() > want) break;
    // With 100 bytes stated the buffer can reach 101. A stream that fills the extra byte ends the
    // loop and fails the length check below.
    size_t room = std::min(kChunk, want + 1 - out.size());
    size_t at = out.size();
    out.resize(at + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
    z.avail_out = static_cast<uInt>(room);
    rc = inflate(&z, Z_NO_FLUSH);
    // Cuts off the part of the buffer that inflate did not fill.
    out.resize(at + (room - z.avail_out));
    if (rc == Z_STREAM_END) break;
    // No progress with no input left means that the stream was cut short.
    if (rc == Z_BUF_ERROR && z.avail_in == 0) {
      z.msg = nullptr;
      throw PackageError("解压缩错误 (unexpected end of data)");
    }
    if (rc != Z_OK) zlibError(z, rc);
  }
  if (rc != Z_STREAM_END || out.size() != want) {
    throw PackageError("解压缩错误 (the data does not have the stated length)");
  }
  // The stream must use up the stored bytes exactly.
  if (z.avail_in != 0) throw PackageError("解压缩错误 (data after the end of the stream)");
  return out;
}

void PackageContent::addFile(std::string bytes, std::string_view table) {
  files.push_back(std::move(bytes));
  // Taken after the file is added, so sections count from 1. Sizes and the total are written at
  // once, which keeps the header in step with the list.
  const int k = fileCount();
  if (!table.empty()) header.writeString(cdsSection(k), kKeyFileTable, table);
  header.writeString(cdsSection(k), kKeyFileBytes, std::to_string(files.back().size()));
  header.writeInteger(count.section, count.key, k);
}

std::string PackageContent::fileTable(int k) const { return header.readString(cdsSection(k), kKeyFileTable); }

std::string buildWorkImage(const PackageContent& content) {
  // Converted first, because the length in front counts GBK bytes, not UTF-8 ones.
  const std::string ini = text::utf8ToGbk(content.header.toText());
  size_t total = 4 + ini.size();
  for (const auto& f : content.files) total += f.size();
  if (total > kMaxPackageImage) throw PackageError(kPackageFormatError);
  std::string image;
  image.reserve(total);
  putI32(image, static_cast<int32_t>(ini.size()));
  image += ini;
  for (const auto& f : content.files) image += f;
  return image;
}

PackageContent readWorkImage(std::string_view image, PackageCount countKey) {
  if (image.size() < 4) formatError();
  const int32_t l = getI32(image);
  // At least one header byte is needed, and the header must end within the image.
  if (l < 1 || static_cast<size_t>(l) > image.size() - 4) formatError();

  PackageContent content;
  content.count = countKey;
  try {
    content.header.parse(text::gbkToUtf8(image.substr(4, static_cast<size_t>(l))));
  } catch (const text::TextError&) {
    formatError();
  }
  if (content.header.sections().empty()) formatError();

  // The bytes left for packets. With missingIsZero an absent count means no files, and the image
  // must then end with the header.
  const size_t rest = image.size() - 4 - static_cast<size_t>(l);
  // Every file needs at least one byte of packet, so more files than bytes cannot add up.
  const int64_t count = countKey.missingIsZero && !content.header.valueExists(countKey.section, countKey.key)
                            ? 0
                            : boundedCount(content.header, countKey.section, countKey.key, static_cast<int64_t>(rest));
  std::vector<size_t> sizes;
  size_t sum = 0;
  for (int64_t k = 1; k <= count; ++k) {
    const auto n = static_cast<size_t>(
        boundedCount(content.header, cdsSection(static_cast<int>(k)), kKeyFileBytes, static_cast<int64_t>(rest)));
    sum += n;
    // Checked after each addition. Each size is at most the rest, so the sum cannot wrap round
    // before it is refused.
    if (sum > rest) formatError();
    sizes.push_back(n);
  }
  // Bytes that belong to no file are an error too.
  if (sum != rest) formatError();

  size_t at = 4 + static_cast<size_t>(l);
  for (size_t n : sizes) {
    // The sizes are known to add up by now, so each slice lies within the image. The packet is
    // decoded only to see that it can be; the raw bytes are what is kept.
    std::string file(image.substr(at, n));
    at += n;
    try {
      (void)dataset::DataPacket::decode(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
    } catch (const std::exception&) {
      formatError();
    }
    content.files.push_back(std::move(file));
  }
  return content;
}

std::string writePackage(const PackageContent& content) { return packStream(buildWorkImage(content)); }

PackageContent readPackage(std::string_view stored, PackageCount count) {
  return readWorkImage(unpackStream(stored), count);
}

}  // namespace fis::reports
