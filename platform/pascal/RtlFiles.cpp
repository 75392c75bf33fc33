// SysUtils file-name and file routines. Both "/" and "\" separate folders in names that
// scripts build.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "Rtl.h"

namespace fis::pascal {

namespace {

std::string textOf(const Variant& v) { return v.isEmptyOrNull() ? std::string() : v.toString(); }

bool isDelim(char c) { return c == '/' || c == '\\'; }

// A colon counts here too, so in "C:name" the file name starts after the drive. The loop runs from
// size down to 1 and looks at i - 1, which keeps the unsigned counter from wrapping; an empty
// string gives npos.
size_t lastDelim(const std::string& s) {
  for (size_t i = s.size(); i > 0; --i)
    if (isDelim(s[i - 1]) || s[i - 1] == ':') return i - 1;
  return std::string::npos;
}

// A dot counts only after the last delimiter: "a.b/c" has none, while in "a/b.tar.gz" the
// extension is ".gz". A name such as ".profile" is an extension as a whole.
size_t extStart(const std::string& s) {
  size_t d = lastDelim(s);
  size_t dot = s.rfind('.');
  if (dot == std::string::npos || (d != std::string::npos && dot < d)) return std::string::npos;
  return dot;
}

// Takes a plain function pointer, so only functions and lambdas without captures fit.
void textFn(Library& lib, const char* name, std::string (*fn)(const std::string&)) {
  HostFunction f;
  f.name = name;
  f.minArgs = f.maxArgs = 1;
  f.resultType = SType::String;
  f.fn = [fn](VariantList& a) { return Variant(fn(textOf(a[0]))); };
  lib.addFunction(std::move(f));
}

}  // namespace

void addFileRoutines(Library& lib) {
  textFn(lib, "ExtractFilePath", [](const std::string& s) {
    size_t d = lastDelim(s);
    // The delimiter stays: "/a/b.txt" gives "/a/".
    return d == std::string::npos ? std::string() : s.substr(0, d + 1);
  });
  textFn(lib, "ExtractFileDir", [](const std::string& s) {
    size_t d = lastDelim(s);
    // Drops the delimiter, unless it is the first character: "/a/b.txt" gives "/a", but "/b.txt"
    // gives "/" and not an empty string.
    return d == std::string::npos ? std::string() : s.substr(0, d == 0 ? 1 : d);
  });
  textFn(lib, "ExtractFileName", [](const std::string& s) {
    size_t d = lastDelim(s);
    return d == std::string::npos ? s : s.substr(d + 1);
  });
  textFn(lib, "ExtractFileExt", [](const std::string& s) {
    size_t e = extStart(s);
    return e == std::string::npos ? std::string() : s.substr(e);
  });
  lib.addFunction("ChangeFileExt", 2, [](VariantList& a) {
    std::string s = textOf(a[0]);
    size_t e = extStart(s);
    // The new extension is appended as given, so it must bring its own dot: "a.txt" with ".bak"
    // becomes "a.bak".
    return Variant((e == std::string::npos ? s : s.substr(0, e)) + textOf(a[1]));
  });
  // An empty string becomes "/", and a name that already ends in a backslash keeps it.
  auto include = [](const std::string& s) { return !s.empty() && isDelim(s.back()) ? s : s + "/"; };
  textFn(lib, "IncludeTrailingPathDelimiter", include);
  textFn(lib, "IncludeTrailingBackslash", include);
  auto exclude = [](const std::string& s) {
    // A lone "/" is left alone, as the root would otherwise become an empty name. One delimiter is
    // removed at most.
    return s.size() > 1 && isDelim(s.back()) ? s.substr(0, s.size() - 1) : s;
  };
  textFn(lib, "ExcludeTrailingPathDelimiter", exclude);
  textFn(lib, "ExcludeTrailingBackslash", exclude);
  lib.addFunction("FileExists", 1, [](VariantList& a) {
    struct stat st{};
    // stat follows symbolic links, so a link to a file counts as a file. When stat fails for
    // whatever reason, the answer is False.
    return Variant(::stat(textOf(a[0]).c_str(), &st) == 0 && S_ISREG(st.st_mode));
  });
  lib.addFunction("DirectoryExists", 1, [](VariantList& a) {
    struct stat st{};
    return Variant(::stat(textOf(a[0]).c_str(), &st) == 0 && S_ISDIR(st.st_mode));
  });
  lib.addFunction("DeleteFile", 1, [](VariantList& a) {
    std::error_code ec;
    std::string p = textOf(a[0]);
    struct stat st{};
    // Needed because filesystem::remove would also delete an empty directory.
    if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Variant(false);
    return Variant(std::filesystem::remove(p, ec) && !ec);
  });
  lib.addFunction("RenameFile", 2, [](VariantList& a) {
    std::error_code ec;
    // The error_code overload turns a failure into False instead of a C++ exception.
    std::filesystem::rename(textOf(a[0]), textOf(a[1]), ec);
    return Variant(!ec);
  });
  lib.addFunction("ForceDirectories", 1, [](VariantList& a) {
    std::error_code ec;
    std::string p = textOf(a[0]);
    if (p.empty()) return Variant(false);
    std::filesystem::create_directories(p, ec);
    // Asks for the outcome, because create_directories also returns false when the folders already
    // existed.
    return Variant(std::filesystem::is_directory(p, ec));
  });
  lib.addFunction("CreateDir", 1, [](VariantList& a) {
    std::error_code ec;
    // A directory that already exists gives False, unlike with ForceDirectories.
    return Variant(std::filesystem::create_directory(textOf(a[0]), ec) && !ec);
  });
  lib.addFunction("GetCurrentDir", 0, [](VariantList&) {
    std::error_code ec;
    return Variant(std::filesystem::current_path(ec).string());
  });
  lib.addFunction("GetEnvironmentVariable", 1, [](VariantList& a) {
    const char* v = std::getenv(textOf(a[0]).c_str());
    // An undefined variable yields a null pointer, which must not reach std::string; scripts get
    // an empty text.
    return Variant(std::string(v ? v : ""));
  });
  lib.resultType(SType::Boolean, {"FileExists", "DirectoryExists", "DeleteFile", "RenameFile", "ForceDirectories", "CreateDir"});
}

}  // namespace fis::pascal
