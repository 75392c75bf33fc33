/*
 * Shows a form application-modal and blocks in a local event loop until it is destroyed, unless a
 * hook is set that acts on it instead.
 */
#include "ModalForm.h"

#include <QEventLoop>
#include <QPointer>

#include "FrmBase.h"

namespace fis::app {

namespace {
FormRunner& runner() {
  static FormRunner r;
  return r;
}
}  // namespace

void setFormRunner(FormRunner r) { runner() = std::move(r); }

void RunFormModally(TFrmBase* form) { RunFormModally(form, runner()); }

void RunFormModally(TFrmBase* form, const FormRunner& runner) {
  QPointer<TFrmBase> guard(form);
  form->setWindowModality(Qt::ApplicationModal);
  form->show();
  if (runner) {
    if (guard) runner(form);
    return;
  }
  // Showing may already have closed or freed the form; the loop would then wait for a signal that
  // has passed.
  if (!guard || !guard->isVisible()) return;
  QEventLoop loop;
  QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace fis::app
