// pasrun FILE.pas [ARGS]: runs a script (UTF-8, or GBK) with Write/WriteLn to standard output, ParamCount and
// ParamStr for the arguments. Exits 1 with the error on standard error when the script fails.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Gbk.h"
#include "Scripter.h"

using fis::pascal::HostFunction;
using fis::pascal::ScriptError;
using fis::pascal::Scripter;
using fis::com::Variant;
using fis::com::VariantList;

namespace {

constexpr std::streamsize kMaxScriptBytes = 16 << 20;

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamsize n = in.tellg();
  if (n < 0 || n > kMaxScriptBytes) return false;
  in.seekg(0);
  out.resize(static_cast<size_t>(n));
  in.read(out.data(), n);
  return static_cast<bool>(in) || in.eof();
}

void addWrite(Scripter& s, const char* name, bool newline) {
  HostFunction f;
  f.name = name;
  f.minArgs = 0;
  f.maxArgs = -1;
  f.isProcedure = true;
  f.writeArgs = true;
  f.fn = [newline](VariantList& a) {
    std::string line;
    for (const auto& v : a) line += v.toString();
    if (newline) line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    return Variant();
  };
  s.host().addFunction(std::move(f));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pasrun FILE.pas [ARGS]\n");
    return 2;
  }
  std::string path = argv[1];
  std::string source;
  if (!readFile(path, source)) {
    std::fprintf(stderr, "pasrun: cannot read %s\n", path.c_str());
    return 2;
  }
  // Scripts kept by the system's users may be GBK text; the engine reads UTF-8.
  if (!fis::text::isValidUtf8(source)) source = fis::text::gbkToUtf8(source, fis::text::OnInvalid::Replace);
  std::vector<std::string> args(argv + 1, argv + argc);
  Scripter s;
  addWrite(s, "Write", false);
  addWrite(s, "WriteLn", true);
  s.host().addFunction("ParamCount", 0, [&args](VariantList&) { return Variant(static_cast<int32_t>(args.size() - 1)); });
  s.host().addFunction("ParamStr", 1, [&args](VariantList& a) {
    int32_t i = a[0].toInt32();
    return Variant(i >= 0 && static_cast<size_t>(i) < args.size() ? args[static_cast<size_t>(i)] : std::string());
  });
  try {
    s.loadSource(source);
    s.run();
  } catch (const ScriptError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
  std::fflush(stdout);
  return 0;
}
