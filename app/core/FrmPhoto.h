// The picture editor of a blob value: shows a JPEG, bitmap or icon, keeps any other content
// as a raw file; import, export, clear. Input [file-type filter, BlobStream]; result 1 when
// the stream was rewritten.
#pragma once

#include <QImage>
#include <QString>

#include "FrmDown.h"
#include "com/Dispatch.h"

class QLabel;

namespace fis::app {

// A read-write byte stream handed to the picture editor inside a Variant.
class BlobStream : public com::Dispatch {
 public:
  com::Bytes data;
  com::Variant invoke(std::string_view method, com::VariantList& args) override;
  bool hasMethod(std::string_view name) const override;
  std::string className() const override { return "BlobStream"; }
};

enum class BlobKind { TooShort, Jpeg, Bitmap, Icon, Gif, Png, Raw };
BlobKind sniffBlob(const com::Bytes& data);

class TFrmPhoto : public TFrmDown {
 public:
  explicit TFrmPhoto(QWidget* parent = nullptr);
  void SetLanguage(int langId) override;

  // The editor's operations (the side-bar buttons call them).
  void importFile(const QString& path);
  bool exportTo(const QString& path);
  void clear();
  bool hasPicture() const { return !picture_.isNull(); }
  bool isRawFile() const { return raw_; }
  bool changed() const { return changed_; }
  QString pictureHint() const { return hint_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void accepted() override;

 private:
  void readBytes(const com::Bytes& data);
  void showPicture();

  QLabel* image_;
  QLabel* note_;
  QString filter_;
  std::shared_ptr<BlobStream> target_;
  bool changed_ = false;
  bool raw_ = false;
  com::Bytes rawData_;
  QImage picture_;
  com::Bytes pictureBytes_;
  QString hint_, ext_;
};

}  // namespace fis::app
