/*
 * Shows modal dialogs that take their input from, and leave their result in, the one shared
 * ModalValue. ShowModalFormEx sets it, runs the dialog and frees it, so callers must read the
 * result before another dialog is shown.
 */
#include "ModalValue.h"

#include <QDialog>
#include <memory>

#include "FrmPhoto.h"
#include "FrmRichEdit.h"

namespace fis::app {

com::Variant ModalValue;

namespace {
ModalRunner& runner() {
  static ModalRunner r;
  return r;
}
}  // namespace

void setModalRunner(ModalRunner r) { runner() = std::move(r); }

int runModal(QDialog* dlg) { return runner() ? runner()(dlg) : dlg->exec(); }

int ShowModalFormEx(QDialog* form, const com::Variant& parameter) {
  std::unique_ptr<QDialog> owner(form);
  // The unique_ptr deletes the dialog; deleting itself on close would free it twice.
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  ModalValue = parameter;
  const int result = runModal(form);
  // An unchanged input must not pass for a result.
  if (ModalValue == parameter) ModalValue = com::Variant::null();
  return result;
}

int ShowModalForm(QDialog* form) { return ShowModalFormEx(form, com::Variant::null()); }

bool EditFieldValue(int kind, const com::Variant& value) {
  if (kind == 1) return ShowModalFormEx(new TFrmRichEdit(), value) == QDialog::Accepted;
  if (kind == 2) return ShowModalFormEx(new TFrmPhoto(), value) == QDialog::Accepted;
  return false;
}

}  // namespace fis::app
