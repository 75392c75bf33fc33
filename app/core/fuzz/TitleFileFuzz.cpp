// "TitleInfo.Dat" from outside (the login form reads it from the settings folder): read as
// the login form reads it.
#include <exception>

#include "FuzzTarget.h"
#include "TitleFile.h"

FISCANA_FUZZ_TARGET(title_file) {
  fis::fuzz::ScratchFile file(".Dat");
  try {
    file.write(data, size);
    for (const auto& row : fis::app::readTitleFile(file.path())) (void)row.title.size();
  } catch (const std::exception&) {
  }
  return 0;
}
