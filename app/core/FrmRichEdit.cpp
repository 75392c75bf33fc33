#include "FrmRichEdit.h"

#include <QTextEdit>
#include <QVBoxLayout>

#include "text/Strings.h"

namespace fis::app {

TFrmRichEdit::TFrmRichEdit(QWidget* parent) : TFrmDown(parent) {
  auto* lay = new QVBoxLayout(mainPanel());
  lay->setContentsMargins(0, 0, 0, 0);
  edit_ = new QTextEdit(mainPanel());
  edit_->setObjectName("RzRichEdit");
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->setAcceptRichText(false);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lay->addWidget(edit_);
  resize(420, 300);
}

void TFrmRichEdit::SetLanguage(int langId) {
  TFrmDown::SetLanguage(langId);
  if (langId == 1033) setWindowTitle("Text Edit");
  if (langId == 2052) setWindowTitle("文本编辑");
}

void TFrmRichEdit::showEvent(QShowEvent* e) {
  TFrmDown::showEvent(e);
  if (!input_.isNull() && !input_.isEmpty()) {
    edit_->setPlainText(QString::fromStdString(input_.toStringOr()));
    input_ = com::Variant();
  }
  edit_->setFocus();
}

void TFrmRichEdit::accepted() {
  acceptWith(com::Variant(text::trim(edit_->toPlainText().toStdString())));
}

}  // namespace fis::app
