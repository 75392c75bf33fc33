// One entry point per fuzz target, shared by the libFuzzer program of the target and by the
// replay test of the normal build:
//
//   FISCANA_FUZZ_TARGET(ini_file) {
//     ...use data, size...
//     return 0;
//   }
//
// The entry answers 0 for every input: a clear error is the expected answer to a malformed
// input (the entry catches it); a crash, a hang, a leak or a sanitizer report is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fis::fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

// Replay build: records the entry under its target name.
bool registerEntry(const char* name, Entry entry);

inline std::string_view textOf(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A file of this process for inputs that a parser reads from a path; removed on destruction.
// It lives in the folder FISCANA_FUZZ_TMP, else /dev/shm, else /tmp.
class ScratchFile {
 public:
  explicit ScratchFile(const char* suffix);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const std::string& path() const { return path_; }
  void write(const uint8_t* data, size_t size) const;

 private:
  std::string path_;
};

}  // namespace fis::fuzz

#if defined(FISCANA_LIBFUZZER)
#define FISCANA_FUZZ_TARGET(name)                                                          \
  static int fiscanaFuzzEntry(const uint8_t* data, size_t size);                           \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                \
    return fiscanaFuzzEntry(data, size);                                                   \
  }                                                                                        \
  static int fiscanaFuzzEntry(const uint8_t* data, size_t size)
#else
#define FISCANA_FUZZ_TARGET(name)                                                          \
  static int fiscanaFuzzEntry(const uint8_t* data, size_t size);                           \
  [[maybe_unused]] static const bool fiscanaFuzzRegistered =                               \
      ::fis::fuzz::registerEntry(#name, &fiscanaFuzzEntry);                                \
  static int fiscanaFuzzEntry(const uint8_t* data, size_t size)
#endif
