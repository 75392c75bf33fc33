/*
 * Keeps pictures in lists of one size and fills the tool-bar lists from the Qt resource, adding a
 * greyed copy alongside each enabled picture so that both lists share their indexes.
 */
#include "ImageLists.h"

#include <QImage>

#include "DmMain.h"

// The resource is compiled into a static library: it is registered by hand.
static void registerPictures() { Q_INIT_RESOURCE(pictures); }

namespace fis::app {

QPixmap TImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return {};
  return images_[static_cast<size_t>(index)];
}

void TImageList::Add(const QPixmap& picture) {
  // The aspect ratio is kept: a 32 x 16 picture in a 16 x 16 list is stored as 16 x 8.
  images_.push_back(picture.size() == size_ ? picture
                                            : picture.scaled(size_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

namespace {

// The disabled look: grey, lighter, the same transparency.
QPixmap greyed(const QPixmap& p) {
  QImage img = p.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // Black (0) becomes 128 and white stays 255, so contrast halves towards light grey; an
      // opaque alpha of 255 drops to 191.
      const int g = 128 + qGray(line[x]) / 2;
      line[x] = qRgba(g, g, g, qAlpha(line[x]) * 3 / 4);
    }
  }
  return QPixmap::fromImage(img);
}

QPixmap picture(const char* folder, int index) {
  // The number has two digits with a leading zero: index 7 of "toolbar" is
  // :/fiscana/toolbar/07.png.
  return QPixmap(QString(":/fiscana/%1/%2.png").arg(folder).arg(index, 2, 10, QChar('0')));
}

}  // namespace

void LoadToolbarPictures(TImageList& enabled, TImageList& disabled, TImageList& chart) {
  // Has to run before the first picture is read; without it the resource paths give null pixmaps.
  registerPictures();
  for (int i = 0; i < toolbar::kCount; ++i) {
    const QPixmap p = picture("toolbar", i);
    enabled.Add(p);
    disabled.Add(greyed(p));
  }
  for (int i = 0; i < chartbar::kCount; ++i) chart.Add(picture("chart", i));
}

void GetToolbarBitmap(int index, QPixmap& bitmap) {
  bitmap = DmMain ? DmMain->ToolbarEnable.Image(index) : QPixmap();
}

QIcon ToolbarIcon(int index) {
  QPixmap pm;
  GetToolbarBitmap(index, pm);
  return pm.isNull() ? QIcon() : QIcon(pm);
}

}  // namespace fis::app
