// smartdb hash | pwcheck | codec | cipher: the engine's hashes, codecs and cipher on files.
#include <iostream>

#include "Command.h"
#include "crypto/AlgorithmRegistry.h"
#include "crypto/Hash.h"

namespace fis::smartdb {

namespace {

using namespace fis::engine;

// Runs the engine's hashes, password check, codecs and cipher from the command line. Each command
// checks its argument count first and throws UsageError on a mismatch. The codec and cipher
// commands read the whole input, convert it in memory and write the output last.
int hashCmd(const Args& a) {
  if (a.size() != 2) throw UsageError{"expects an algorithm and a text"};
  if (a[0] == "sha0") {
    std::cout << digestText(sha0(view(a[1])), kFormHex) << "\n";
  } else if (a[0] == "crc32") {
    char buf[16];
    // Pads with zeros to eight digits, so a value of 1A hex prints as 0000001A; with the
    // terminator that takes 9 of the 16 bytes.
    std::snprintf(buf, sizeof buf, "%08X", crc32Of(view(a[1])));
    std::cout << buf << "\n";
  } else {
    throw UsageError{"unknown hash '" + a[0] + "'"};
  }
  return 0;
}

int pwcheckCmd(const Args& a) {
  if (a.size() != 1) throw UsageError{"expects a password"};
  std::cout << passwordCheckText(a[0]) << "\n";
  return 0;
}

// Maps the direction word to true for encoding and false for decoding. Both commands share it, so
// either pair of words works for each.
bool direction(const std::string& s) {
  if (s == "compress" || s == "encrypt") return true;
  if (s == "decompress" || s == "decrypt") return false;
  throw UsageError{"unknown direction '" + s + "'"};
}

int codecCmd(const Args& a) {
  if (a.size() != 4) throw UsageError{"expects NAME, a direction, IN and OUT"};
  // Registration comes before select, which looks the algorithm up by name.
  registerStandardAlgorithms(true);
  TCompressMgr m;
  m.select(a[0]);
  // Parsed before the input is read, so a misspelt direction ends the command without touching
  // either file.
  bool enc = direction(a[1]);
  std::string in = readFileBytes(a[2]);
  Bytes out;
  if (enc)
    m.encodeStream(view(in), out);
  else
    m.decodeStream(view(in), out);
  writeFileBytes(a[3], toString(out));
  return 0;
}

int cipherCmd(const Args& a) {
  if (a.size() != 5) throw UsageError{"expects MODE, PASSWORD, a direction, IN and OUT"};
  int mode = -1;
  // Accepts a single digit only: "3" gives 3, while "5", "12" and "-1" leave mode at -1 and are
  // refused below.
  if (a[0].size() == 1 && a[0][0] >= '0' && a[0][0] <= '4') mode = a[0][0] - '0';
  if (mode < 0) throw UsageError{"MODE must be 0 to 4"};
  registerStandardAlgorithms(true);
  TEncryptMgr m;
  m.select(kGostName);
  m.setMode(mode);
  m.initKey(a[1]);
  bool enc = direction(a[2]);
  std::string in = readFileBytes(a[3]);
  // The result is collected here and written only once conversion has finished, so an exception on
  // the way leaves OUT as it was.
  Bytes out;
  if (enc)
    m.encodeStream(view(in), out);
  else
    m.decodeStream(view(in), out);
  writeFileBytes(a[4], toString(out));
  return 0;
}

}  // namespace

std::vector<Command> cryptoCommands() {
  return {
      {"hash", "sha0|crc32 TEXT", "prints the digest of TEXT in upper-case hex", hashCmd},
      {"pwcheck", "PASSWORD", "prints the password-check text stored in encrypted databases", pwcheckCmd},
      {"codec", "Zip|ZLIB compress|decompress IN OUT", "compresses or decompresses a file as blob values are", codecCmd},
      {"cipher", "MODE PASSWORD encrypt|decrypt IN OUT",
       "encrypts or decrypts a file with the \"5akxtqj\" cipher in MODE 0-4, one unit from the initial vector",
       cipherCmd},
  };
}

}  // namespace fis::smartdb
