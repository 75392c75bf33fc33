// Small Word files for the tests: a zip with a content-types part naming a main part of the
// given type, and the start of a binary (OLE) file.
#pragma once

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fis::analysis::testing {

inline const char* kDocxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline const char* kDotxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
inline const char* kXlsxType = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";

// Bytes of a zip whose [Content_Types].xml overrides /word/document.xml with `mainType`.
inline std::string wordZip(const std::string& mainType, const std::string& scratch) {
  const std::string types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                            "content-types\"><Override PartName=\"/word/document.xml\" ContentType=\"" +
                            mainType + "\"/></Types>";
  const std::string body = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
  int err = 0;
  zip_t* z = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open failed");
  for (const auto& [name, data] : {std::pair{"[Content_Types].xml", &types}, std::pair{"word/document.xml", &body}}) {
    zip_source_t* s = zip_source_buffer(z, data->data(), data->size(), 0);
    if (!s || zip_file_add(z, name, s, ZIP_FL_OVERWRITE) < 0) throw std::runtime_error("zip_file_add failed");
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
  std::ifstream in(scratch, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(scratch.c_str());
  return bytes;
}

inline std::string oleBytes() { return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'); }

}  // namespace fis::analysis::testing
