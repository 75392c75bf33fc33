// LibreOffice headless as the optional finisher of Word documents: binary .doc/.dot read as
// .docx, and a finished report's fields and contents laid out (page numbers) with a Word 97
// copy. Each call starts LibreOffice with a profile of its own, one call at a time in the
// process, and gives up after 60 s. Failures raise OfficeError.
#pragma once

#include <QByteArray>
#include <QString>

namespace fis::office {

// soffice on the PATH (and, for finishReport, the Python-UNO bridge).
bool haveLibreOffice();
bool haveLibreOfficeUno();

// Without LibreOffice: "binary Word document: reading it needs LibreOffice".
QByteArray convertBinaryWordToDocx(const QByteArray& docBytes);

// Updates every index and field of the .docx at `docxPath` in place; writes a Word 97 copy to
// `docPath` when it is not empty, and a PDF to `pdfPath` when that is not empty.
void finishWithLibreOffice(const QString& docxPath, const QString& docPath = {}, const QString& pdfPath = {});

}  // namespace fis::office
