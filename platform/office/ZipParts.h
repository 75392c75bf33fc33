// What the xlsx reader takes from a workbook's zip besides liborcus: the sheets' comments and
// the wrap flags of the cell formats, read with libzip and pugixml.
#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

namespace fis::office {

struct ZipExtras {
  // Per sheet in workbook order: comments by (row, column), 1-based.
  std::vector<std::map<std::pair<int, int>, QString>> comments;
  std::vector<bool> wrapOfXf;        // cellXfs index -> wrap text
  std::vector<bool> underlineOfFont;
  // Per sheet: texts of inline-string cells (liborcus passes them on as nothing).
  std::vector<std::map<std::pair<int, int>, QString>> inlineStrings;
  bool absoluteTargets = false;  // some relationship names its target from the zip's root  // fonts index -> underlined (liborcus misses a bare <u/>)
};

// Raises OfficeError when the bytes are no readable zip or hold no workbook part.
ZipExtras readZipExtras(const QByteArray& bytes);

// The workbook with every relationship target made relative to its part ("/xl/worksheets/
// sheet1.xml" from xl/workbook.xml becomes "worksheets/sheet1.xml"), as liborcus finds parts
// only so; the bytes themselves when no target is absolute.
QByteArray withRelativeTargets(const QByteArray& bytes);

}  // namespace fis::office
