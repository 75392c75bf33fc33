// Every fuzz target's seeds and kept findings, replayed through its entry point: none may
// crash, hang or take longer than the per-input budget, so a mended finding stays mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace fis::fuzz {

namespace {

std::map<std::string, Entry>& entries() {
  static std::map<std::string, Entry> m;
  return m;
}

struct Corpus {
  const char* target;
  const char* folder;  // holds seeds/ and found/, and may name more seed folders in seeds.also
};
const Corpus kCorpora[] = {
#include "FuzzCorpora.inc"
};

constexpr auto kBudget = std::chrono::seconds(10);

std::vector<std::filesystem::path> inputsIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// More seeds a target takes from files the project keeps anyway (its test scripts, say): each line
// of <folder>/seeds.also is a folder relative to <folder> and the ending of the files it gives.
std::vector<std::filesystem::path> alsoSeeds(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::ifstream list(folder / "seeds.also");
  std::string dir, ending;
  while (list >> dir >> ending)
    for (const auto& p : inputsIn(folder / dir))
      if (p.extension() == ending) out.push_back(p);
  return out;
}

}  // namespace

bool registerEntry(const char* name, Entry entry) {
  entries()[name] = entry;
  return true;
}

namespace {

TEST(fuzz_replay, EverySeedAndFindingOfEveryTarget) {
  ASSERT_GT(std::size(kCorpora), 0u);
  for (const Corpus& c : kCorpora) {
    SCOPED_TRACE(c.target);
    auto it = entries().find(c.target);
    ASSERT_NE(it, entries().end()) << "no entry point registered";
    auto seeds = inputsIn(std::filesystem::path(c.folder) / "seeds");
    for (auto& f : alsoSeeds(c.folder)) seeds.push_back(f);
    EXPECT_FALSE(seeds.empty()) << "no seeds in " << c.folder;
    auto inputs = seeds;
    for (auto& f : inputsIn(std::filesystem::path(c.folder) / "found")) inputs.push_back(f);
    for (const auto& path : inputs) {
      SCOPED_TRACE(path.string());
      std::ifstream in(path, std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const auto start = std::chrono::steady_clock::now();
      EXPECT_EQ(it->second(bytes.data(), bytes.size()), 0);
      EXPECT_LT(std::chrono::steady_clock::now() - start, kBudget);
    }
  }
}

}  // namespace
}  // namespace fis::fuzz
