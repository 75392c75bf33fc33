// dspcall: creates "Hallex.coDspCore" by ProgID and calls one method by name.
//   dspcall [--config DIR] [--token N] [--progid ID] METHOD [ARG...]
// Arguments: an integer becomes an integer, "null" Null, "empty" Empty, "[a,b,c]" an array
// of texts (items converted the same way), "s:TEXT" a text as written, "@token" the session
// token of today for account set N (--token). Data packets print as rows.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "DBToken.h"
#include "DataPacket.h"
#include "ServerObjects.h"
#include "Strings.h"

using fis::com::Variant;

namespace {

// Returns 2, the exit code for a wrong command line; failures of the call itself end with 1.
int usage(const char* msg) {
  if (msg) std::fprintf(stderr, "dspcall: %s\n", msg);
  std::fprintf(stderr,
               "usage: dspcall [--config DIR] [--token N] [--progid ID] METHOD [ARG...]\n"
               "  --config DIR  the folder of AccountManage.dat (GetDBConfig is called with it first)\n"
               "  --token N     \"@token\" in the arguments becomes today's token for account set N\n"
               "  arguments: 12 -> integer, null, empty, [a,b] -> array, s:TEXT -> text, @token\n");
  return 2;
}

// The order of the tests decides: "s:" comes before the array and integer checks, so s:5 or s:[a]
// stays text. Without --token, "@token" becomes an empty text.
Variant parseArg(const std::string& a, const std::string& token) {
  if (a == "@token") return token;
  if (a == "null") return Variant::null();
  if (a == "empty") return Variant();
  if (a.rfind("s:", 0) == 0) return a.substr(2);
  if (a.size() >= 2 && a.front() == '[' && a.back() == ']') {
    std::vector<Variant> items;
    // Items go through the same conversion, but the split at commas comes first, so an item can't
    // contain a comma or a list of several items.
    for (const auto& part : fis::text::split(a.substr(1, a.size() - 2), ",")) items.push_back(parseArg(part, token));
    return Variant::arrayOf(std::move(items));
  }
  int64_t n = 0;
  // The character check keeps "+7" or " 7" as text, whatever the parser would accept. A number
  // beyond 32 bits, such as 3000000000, goes out as a 64-bit integer.
  if (!a.empty() && fis::com::parseInt64(a, n) && a.find_first_not_of("-0123456789") == std::string::npos)
    return n >= INT32_MIN && n <= INT32_MAX ? Variant(static_cast<int32_t>(n)) : Variant(n);
  return a;
}

// Account-set rows carry the database password in slot 3: it is not shown.
Variant withoutPasswords(Variant list) {
  if (!list.isArray()) return list;
  for (int32_t i = list.lowBound(); i <= list.highBound(); ++i) {
    Variant& rec = list.atMut(i);
    // Slot 3 is counted from the record's own low bound, and a record needs at least four items to
    // have it. An empty password stays visible as empty.
    if (rec.isArray() && rec.highBound() - rec.lowBound() >= 3 && !rec.at(rec.lowBound() + 3).toStringOr("").empty())
      rec.atMut(rec.lowBound() + 3) = "***";
  }
  return list;
}

void print(const std::string& label, const Variant& v) {
  if (v.kind() == fis::com::VarKind::Bytes) {
    // Bytes that don't decode as a data packet are no error: the exception is dropped and the
    // debug text below is printed instead.
    try {
      auto p = fis::dataset::DataPacket::fromVariant(v);
      std::cout << label << ": " << p.rows.size() << " row(s)\n";
      for (size_t i = 0; i < p.fields.size(); ++i) std::cout << (i ? "\t" : "") << p.fields[i].name;
      std::cout << "\n";
      for (const auto& r : p.rows) {
        for (size_t i = 0; i < r.size(); ++i) std::cout << (i ? "\t" : "") << r[i].toStringOr("NULL");
        std::cout << "\n";
      }
      return;
    } catch (const std::exception&) {
    }
  }
  std::cout << label << ": " << v.debugString() << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string config, progId = "Hallex.coDspCore";
  int tokenIndex = -1;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(nullptr);
      return 0;
    }
    // The first argument without "--" is the method and ends the options, so later arguments may
    // begin with "--". An option missing its value falls through to the unknown-option branch.
    if (a == "--config" && i + 1 < argc) {
      config = argv[++i];
    } else if (a == "--token" && i + 1 < argc) {
      tokenIndex = std::atoi(argv[++i]);
    } else if (a == "--progid" && i + 1 < argc) {
      progId = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      return usage(("unknown option " + a).c_str());
    } else {
      break;
    }
  }
  if (i >= argc) return usage("no method given");
  std::string method = argv[i++];
  if (!config.empty() && config.back() != '/') config += '/';
  std::string token;
  if (tokenIndex >= 0)
    token = fis::dsp::makeDBToken(static_cast<long long>(fis::dsp::oleToday()), tokenIndex);
  fis::com::VariantList args;
  for (; i < argc; ++i) args.push_back(parseArg(argv[i], token));
  try {
    auto obj = fis::com::CreateServerObject(progId);
    if (!config.empty()) obj->call("GetDBConfig", {Variant(config)});
    // invoke may write results into args, so the arguments are copied first; the loop below prints
    // those that differ, and an out value equal to its input isn't shown.
    fis::com::VariantList given = args;
    Variant result = obj->invoke(method, args);
    if (fis::text::sameText(method, "GetDBConfig")) result = withoutPasswords(result);
    print("result", result);
    for (size_t k = 0; k < args.size(); ++k)  // the by-reference outs
      if (args[k] != given[k]) print("out " + std::to_string(k), args[k]);
    return 0;
  } catch (const fis::com::OleError& e) {
    std::fprintf(stderr, "dspcall: %s failed (%s): %s\n", method.c_str(), fis::com::hresultText(e.code()).c_str(), e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dspcall: %s\n", e.what());
    return 1;
  }
}
