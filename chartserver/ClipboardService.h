// The clipboard as the chart server and the report writers use it: a picture put here is on
// the system clipboard (QClipboard), where a report writer in the same process, another
// program or a test takes it. Calls from a thread other than the application's are carried
// out on the application's thread, which must be running its event loop; when it does not
// answer in time the call fails.
#pragma once

#include <QImage>
#include <QString>

namespace fis::pellow {

class ClipboardService {
 public:
  // Puts a bitmap on the clipboard, replacing what was there. Raises std::runtime_error when
  // the process cannot have a clipboard.
  static void putImage(const QImage& image);
  // The bitmap on the clipboard; a null image when it holds none.
  static QImage image();
  // The text on the clipboard; empty when it holds none.
  static QString text();
  // Empties the clipboard.
  static void clear();
  // How long a call from another thread waits for the application's thread (10 000 ms).
  static void setAnswerTimeout(int milliseconds);
};

}  // namespace fis::pellow
