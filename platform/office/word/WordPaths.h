// File names as the scripts write them for Word: "\" separates folders, and a binary Word
// name (.doc, .dot) stands for the .docx of the same base name, as the stand-in writes only
// .docx.
#pragma once

#include <QString>

namespace fis::office::word {

QString scriptPath(const QString& path);  // "\" -> "/"
// The name a document is saved under: "a\b.doc" -> "a/b.docx".
QString writePath(const QString& path);
// The file opened for a name: the name itself when it exists, else for a .doc/.dot name the
// .docx (or .dotx) of the same base name when that exists, else the name as given.
QString readPath(const QString& path);

}  // namespace fis::office::word
