/*
 * Gives each object a scratch path of its own, made from the process id and a counter; write fills
 * the file and the destructor removes it.
 */
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "FuzzTarget.h"

namespace fis::fuzz {

namespace {

std::string scratchFolder() {
  // An unset or empty variable falls through to /dev/shm, which Linux keeps in memory.
  if (const char* env = std::getenv("FISCANA_FUZZ_TMP"); env && *env) return env;
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return "/tmp";
}

}  // namespace

ScratchFile::ScratchFile(const char* suffix) {
  // Atomic, so threads draw different numbers: process 412 gets "412-0", then "412-1".
  static std::atomic<int> serial{0};
  path_ = scratchFolder() + "/fiscana-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + suffix;
}

ScratchFile::~ScratchFile() {
  // With an error code, removing a file that was never written does not throw.
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

void ScratchFile::write(const uint8_t* data, size_t size) const {
  FILE* f = std::fopen(path_.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write the scratch file " + path_);
  if (size && std::fwrite(data, 1, size, f) != size) {
    std::fclose(f);
    throw std::runtime_error("cannot write the scratch file " + path_);
  }
  std::fclose(f);
}

}  // namespace fis::fuzz
