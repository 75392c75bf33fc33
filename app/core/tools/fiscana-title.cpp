// fiscana-title: writes the title file "TitleInfo.Dat" that the login reads: the product
// title and an optional banner picture per language.
//   fiscana-title OUT.Dat LANGID TITLE [BANNER.jpg] [LANGID TITLE [BANNER.jpg]] ...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "TitleFile.h"

// Exit code 2 stands for bad arguments and 1 for a failed banner read or title write; rows are
// gathered first, so a bad argument leaves OUT.Dat untouched.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: fiscana-title OUT.Dat LANGID TITLE [BANNER.jpg] [LANGID TITLE [BANNER.jpg]] ...\n"
                         "  LANGID 2052 (Chinese) or 1033 (English); a banner is shown when larger than 100 bytes\n");
    return 2;
  }
  std::vector<fis::app::TitleRow> rows;
  int i = 2;
  while (i < argc) {
    fis::app::TitleRow r;
    try {
      r.langId = std::stoi(argv[i]);
    } catch (const std::exception&) {
      std::fprintf(stderr, "fiscana-title: language id expected, got %s\n", argv[i]);
      return 2;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "fiscana-title: a title is missing after %s\n", argv[i]);
      return 2;
    }
    r.title = argv[i + 1];
    i += 2;
    // An argument holding any non-digit after a title is its banner path, while an all-digit one
    // opens the next row: in "2052 A b.jpg 1033 C" b.jpg joins the first row and 1033 starts the
    // second. A banner path needs a non-digit in it for that reason.
    if (i < argc && std::string(argv[i]).find_first_not_of("0123456789") != std::string::npos) {
      std::ifstream in(argv[i], std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "fiscana-title: cannot read %s\n", argv[i]);
        return 1;
      }
      r.logo.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      ++i;
    }
    rows.push_back(std::move(r));
  }
  try {
    fis::app::writeTitleFile(argv[1], rows);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fiscana-title: %s\n", e.what());
    return 1;
  }
  return 0;
}
