// Client-dataset files and streams: the bytes of the dataset's data packet, change log included.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "ClientDataSet.h"
#include "IniFile.h"
#include "Gbk.h"
#include "DatabaseError.h"

namespace fis::dataset {

namespace {
// This is 2^31 bytes (2 GiB): input of exactly that size still passes, one byte more is refused.
constexpr std::streamoff kMaxFileSize = std::streamoff(1) << 31;

com::Bytes readAll(std::istream& in, const std::string& what) {
  com::Bytes bytes;
  char chunk[65536];
  while (in) {
    // The last read usually comes up short and sets the fail bit, yet gcount still tells how many
    // bytes arrived, so they are appended before the loop tests the stream again.
    in.read(chunk, sizeof chunk);
    std::streamsize n = in.gcount();
    if (n <= 0) break;
    if (static_cast<std::streamoff>(bytes.size()) + n > kMaxFileSize) throw PacketError(what + " is too large");
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  // Reaching the end sets eof and fail, the normal way out; only bad means that the reading itself
  // broke.
  if (in.bad()) throw DatabaseError("Cannot read " + what);
  return bytes;
}
}  // namespace

void ClientDataSet::saveToStream(std::ostream& out) const {
  com::Bytes b = toPacket().encode();
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  if (!out) throw DatabaseError("Cannot write the dataset to the stream");
}

void ClientDataSet::loadFromStream(std::istream& in) {
  com::Bytes b = readAll(in, "the stream");
  // decode finishes before loadFromPacket starts, so malformed bytes raise while the dataset is
  // still untouched.
  loadFromPacket(DataPacket::decode(b));
}

void ClientDataSet::saveToFile(const std::string& path) const {
  com::Bytes b = toPacket().encode();
  // Written beside the target first, so that a failed write leaves an older file whole.
  try {
    text::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  } catch (const text::TextError&) {
    throw DatabaseError("Cannot write file \"" + path + "\"");
  }
}

void ClientDataSet::loadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DatabaseError("Cannot open file \"" + path + "\"");
  com::Bytes b = readAll(in, "file \"" + path + "\"");
  // Only a PacketError is raised again with the path in front; readAll stays outside the try
  // because its messages name the file already.
  try {
    loadFromPacket(DataPacket::decode(b));
  } catch (const PacketError& e) {
    throw PacketError("File \"" + path + "\": " + e.what());
  }
}

}  // namespace fis::dataset
