/*
 * Tells the kind of a Word document from its bytes alone and writes it to a file with the matching
 * extension. WriteWordFile asks WordExtensionOf first, which compares leading signatures and, for
 * a zip, has contentTypes unpack the part list and searches it for a known main-part type. An
 * empty string carries "no Word document" up through these calls, and WriteWordFile turns it into
 * an exception before anything is written.
 */
#include "WordTemplateFile.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

#include "TextRoutines.h"
#include "IniFile.h"

namespace fis::analysis {

namespace {

constexpr std::string_view kOleMagic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

// The main-part content types of the Word zips and their extensions.
const struct {
  const char* contentType;
  const char* extension;
} kWordZipKinds[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", ".dotx"},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", ".dotm"},
    {"application/vnd.ms-word.document.macroEnabled.main+xml", ".docm"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", ".docx"},
};

// "[Content_Types].xml" of a zip in memory; empty when the bytes are no zip or lack it.
std::string contentTypes(std::string_view bytes) {
  zip_error_t err;
  zip_error_init(&err);
  // The 0 leaves the buffer with the caller: libzip reads straight from bytes, which must outlive
  // the archive.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  if (!src) return {};
  zip_t* z = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!z) {
    // A failed open leaves the source with the caller. After a successful one the archive owns it,
    // and zip_close releases both.
    zip_source_free(src);
    return {};
  }
  std::unique_ptr<zip_t, int (*)(zip_t*)> archive(z, zip_close);
  zip_stat_t st;
  // The size is needed to allocate the text, and the limit of 8 MiB (8 << 20 = 8388608) keeps a
  // declared size from forcing a huge allocation.
  if (zip_stat(z, "[Content_Types].xml", 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > (8u << 20))
    return {};
  zip_file_t* f = zip_fopen(z, "[Content_Types].xml", 0);
  if (!f) return {};
  std::string text(static_cast<size_t>(st.size), '\0');
  const zip_int64_t n = zip_fread(f, text.data(), st.size);
  zip_fclose(f);
  if (n < 0) return {};
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace

std::string WordExtensionOf(std::string_view bytes) {
  if (bytes.substr(0, kOleMagic.size()) == kOleMagic) return ".doc";
  if (bytes.substr(0, 4) != std::string_view("PK\x03\x04", 4)) return {};
  const std::string types = contentTypes(bytes);
  for (const auto& k : kWordZipKinds)
    if (types.find(k.contentType) != std::string::npos) return k.extension;
  return {};
}

std::string WriteWordFile(std::string_view bytes, const std::string& folder, const std::string& stem) {
  const std::string ext = WordExtensionOf(bytes);
  if (ext.empty()) throw std::runtime_error("这不是Word文档 (the template holds no Word document)");
  const std::string path = folder + "/" + app::SafeFileName(stem) + ext;
  text::writeFileAtomically(path, bytes);
  return path;
}

}  // namespace fis::analysis
