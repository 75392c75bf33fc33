// Paragraph styles of a .docx by the names a user sees: "Heading 1" and "标题 1" both name the
// built-in style "heading 1", whatever its id in the file ("Heading1", or "1" in files of a
// Chinese word processor).
#pragma once

#include <QString>
#include <string>

#include "DocxPackage.h"

namespace fis::office {

// The styles part of a new document: Normal, Title, Heading 1-9, TOC 1-4, Table Grid, Hyperlink.
std::string blankStylesXml();

// The built-in name a user-visible name stands for ("标题 2" -> "heading 2", "正文" ->
// "Normal"); the name itself when it is no built-in one.
QString builtinStyleName(const QString& userName);

// The style id for the name; a built-in style the document lacks is added. Raises OfficeError
// for an unknown name.
std::string styleIdFor(DocxPackage& p, const QString& userName);
QString styleNameOf(const DocxPackage& p, const std::string& styleId);
// 1-9 for a heading paragraph (its style's name, or an outline level on it or its style), else 0.
int headingLevel(const DocxPackage& p, pugi::xml_node para);

}  // namespace fis::office
