// Word template documents held in blobs: the kind their bytes are, and the file of its own a
// document is written to when it is opened with the desktop's word processor.
#pragma once

#include <string>
#include <string_view>

namespace fis::analysis {

// The extension the bytes call for: ".doc" for a binary (OLE) Word file; for a Word zip
// ".docx", ".dotx", ".docm" or ".dotm" by the content type of its main part; empty for bytes
// that are no Word document.
std::string WordExtensionOf(std::string_view bytes);

// Writes the bytes to "<folder>/<stem made safe><extension of the bytes>" through a temporary
// file and answers the path. Raises std::runtime_error, writing nothing, for bytes that are no
// Word document.
std::string WriteWordFile(std::string_view bytes, const std::string& folder, const std::string& stem);

}  // namespace fis::analysis
