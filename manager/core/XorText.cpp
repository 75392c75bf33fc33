/*
 * XorText works on bytes and keeps the length, zero bytes included; each scrambled text is built
 * from its plain source on first use and kept for the life of the process.
 */
#include "XorText.h"

#include "CatalogueLayout.h"

namespace fis::manager {

namespace {
constexpr unsigned char kTable[8] = {0x5a, 0x13, 0xc7, 0x2e, 0x91, 0x64, 0x3b, 0xe8};
constexpr const char* kCaption = "岚桐帐套维护系统";
constexpr const char* kWebAddress = "https://fiscana.example.org";
}  // namespace

std::string XorText(std::string_view source) {
  std::string out(source);
  // The table starts over at byte 8, so byte 9 meets kTable[1] again.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(static_cast<unsigned char>(out[i]) ^ kTable[i % 8]);
  return out;
}

const std::string& scrambledCataloguePassword() {
  static const std::string s = XorText(engine::catalogue::buildPassword());
  return s;
}

const std::string& scrambledCaption() {
  static const std::string s = XorText(kCaption);
  return s;
}

const std::string& scrambledWebAddress() {
  static const std::string s = XorText(kWebAddress);
  return s;
}

}  // namespace fis::manager
