// The program's application object: no exception ever crosses Qt's event loop. SilentAbort
// ends the operation quietly; any other exception is shown, except the focus message.
#pragma once

#include <QApplication>

namespace fis::app {

class FiscanaApplication : public QApplication {
 public:
  FiscanaApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace fis::app
