#include "FrmPhoto.h"

#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "FileDialogs.h"
#include "MessageService.h"
#include "ModalValue.h"
#include "SilentAbort.h"

namespace fis::app {

namespace {
constexpr const char* kJpegHint = "JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg";
constexpr const char* kBitmapHint = "Bitmaps (*.bmp)|*.bmp";
constexpr const char* kIconHint = "Icons (*.ico)|*.ico";
constexpr const char* kImportFilter =
    "All support|*.ico;*.bmp;*.jpg;*.jpeg|Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg;*.jpeg)|*.jpg;*.jpeg|Icons (*.ico)|*.ico";
constexpr const char* kAllFiles = "Files (*.*)|*.*";

}  // namespace

com::Variant BlobStream::invoke(std::string_view method, com::VariantList& args) {
  if (com::sameTextAscii(method, "Size")) return com::Variant(static_cast<int64_t>(data.size()));
  if (com::sameTextAscii(method, "Bytes")) return com::Variant(data);
  if (com::sameTextAscii(method, "SetBytes") && args.size() == 1) {
    data = args[0].toBytes();
    return {};
  }
  throw com::OleError(com::DISP_E_UNKNOWNNAME_, "Unknown name: " + std::string(method));
}
bool BlobStream::hasMethod(std::string_view n) const {
  return com::sameTextAscii(n, "Size") || com::sameTextAscii(n, "Bytes") || com::sameTextAscii(n, "SetBytes");
}

BlobKind sniffBlob(const com::Bytes& d) {
  if (d.size() < 2) return BlobKind::TooShort;
  if (d[0] == 0xFF && d[1] == 0xD8) return BlobKind::Jpeg;
  if (d[0] == 'B' && d[1] == 'M') return BlobKind::Bitmap;
  // An icon file starts 00 00 01 00; other content that starts with two zero bytes is kept
  // as a raw file instead of being misread.
  if (d.size() >= 4 && d[0] == 0 && d[1] == 0 && d[2] == 1 && d[3] == 0) return BlobKind::Icon;
  if (d[0] == 'G' && d[1] == 'I') return BlobKind::Gif;
  if (d[0] == 0x89 && d[1] == 'P') return BlobKind::Png;
  return BlobKind::Raw;
}

TFrmPhoto::TFrmPhoto(QWidget* parent) : TFrmDown(parent) {
  auto* lay = new QHBoxLayout(mainPanel());
  lay->setContentsMargins(0, 0, 0, 0);
  image_ = new QLabel(mainPanel());
  image_->setObjectName("Image1");
  image_->setAlignment(Qt::AlignCenter);
  image_->setMinimumSize(240, 180);
  lay->addWidget(image_, 1);
  auto* bar = new QWidget(mainPanel());
  bar->setObjectName("RzPnlBar");
  auto* bl = new QVBoxLayout(bar);
  auto addButton = [&](const char* name, const char* caption, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(QString::fromUtf8(caption));
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bl->addWidget(b);
    return b;
  };
  auto* imp = addButton("BtnImp", "导入", QStyle::SP_DialogOpenButton);
  auto* exp = addButton("BtnExp", "导出", QStyle::SP_DialogSaveButton);
  auto* clr = addButton("BtnClear", "清除", QStyle::SP_TrashIcon);
  bl->addStretch();
  lay->addWidget(bar);
  note_ = new QLabel(this);
  note_->setObjectName("Note");
  layout()->addWidget(note_);
  connect(imp, &QToolButton::clicked, this, [this] {
    guarded([this] {
      const QString f = filter_.isEmpty() ? QString(kImportFilter) : filter_;
      const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QString::fromStdString(qtFileFilter(f.toStdString())));
      if (!path.isEmpty()) importFile(path);
    });
  });
  connect(exp, &QToolButton::clicked, this, [this] {
    guarded([this] {
      if (!raw_ && picture_.isNull()) {
        ShowInfoMsg("没有可导出的文件");
        return;
      }
      const QString f = raw_ ? (filter_.isEmpty() ? QString(kAllFiles) : filter_) : hint_;
      const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), QString::fromStdString(qtFileFilter(f.toStdString())));
      if (!path.isEmpty()) exportTo(path.contains('.') ? path : path + "." + ext_);
    });
  });
  connect(clr, &QToolButton::clicked, this, [this] { clear(); });
  resize(420, 300);
}

void TFrmPhoto::SetLanguage(int langId) {
  TFrmDown::SetLanguage(langId);
  if (langId == 1033) setWindowTitle("File Manager");
  if (langId == 2052) setWindowTitle("文件管理");
}

void TFrmPhoto::showEvent(QShowEvent* e) {
  TFrmDown::showEvent(e);
  if (input_.isArray() && input_.arr().items.size() >= 2) {
    filter_ = QString::fromStdString(input_.at(input_.lowBound()).toStringOr());
    target_ = std::dynamic_pointer_cast<BlobStream>(input_.at(input_.lowBound() + 1).toDispatch());
    input_ = com::Variant();
    changed_ = false;
    raw_ = false;
    if (target_) readBytes(target_->data);
    if (raw_ && !rawData_.empty()) image_->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(64, 64));
  }
}

void TFrmPhoto::readBytes(const com::Bytes& d) {
  const BlobKind k = sniffBlob(d);
  switch (k) {
    case BlobKind::TooShort:
    case BlobKind::Gif:
    case BlobKind::Png:
      return;
    case BlobKind::Raw:
      raw_ = true;
      rawData_ = d;
      return;
    default: break;
  }
  QImage img;
  const char* fmt = k == BlobKind::Jpeg ? "JPG" : k == BlobKind::Bitmap ? "BMP" : "ICO";
  if (!img.loadFromData(d.data(), static_cast<int>(d.size()), fmt)) throw std::runtime_error("Invalid picture");
  picture_ = img;
  pictureBytes_ = d;
  raw_ = false;
  rawData_.clear();
  hint_ = k == BlobKind::Jpeg ? kJpegHint : k == BlobKind::Bitmap ? kBitmapHint : kIconHint;
  ext_ = k == BlobKind::Jpeg ? "jpg" : k == BlobKind::Bitmap ? "bmp" : "ico";
  showPicture();
}

void TFrmPhoto::showPicture() {
  if (picture_.isNull()) {
    image_->clear();
    return;
  }
  QPixmap pm = QPixmap::fromImage(picture_);
  if (pm.width() > image_->width()) pm = pm.scaled(image_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  image_->setPixmap(pm);
}

void TFrmPhoto::importFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot open " + path.toStdString());
  const QByteArray all = f.readAll();
  com::Bytes d(all.begin(), all.end());
  changed_ = true;
  picture_ = QImage();
  readBytes(d);
  note_->setText("   当前文件已更改.");
}

bool TFrmPhoto::exportTo(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const com::Bytes& d = raw_ ? rawData_ : pictureBytes_;
  return f.write(reinterpret_cast<const char*>(d.data()), static_cast<qint64>(d.size())) ==
         static_cast<qint64>(d.size());
}

void TFrmPhoto::clear() {
  picture_ = QImage();
  pictureBytes_.clear();
  image_->clear();
  changed_ = true;
  if (raw_) rawData_.clear();
}

void TFrmPhoto::accepted() {
  com::Variant result;
  if (target_ && changed_) {
    target_->data = raw_ ? rawData_ : pictureBytes_;
    result = com::Variant(static_cast<int32_t>(1));
  }
  acceptWith(result);
}

}  // namespace fis::app
