// PNG output of the view: a QImage painted through the QPainter canvas, in an offscreen application.
#include "platform/qt/png_render.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <memory>

#include "platform/qt/qpainter_canvas.h"

namespace vornak {

namespace {

void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vornak";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

std::string RenderPng(int width, int height, const std::function<void(Canvas&)>& paint,
                      const std::string& path, const char* format) {
  if (width <= 0 || height <= 0) return "the picture has no pixels";
  EnsureGuiApplication();
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) return "not enough memory for the picture";
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    QPainterCanvas canvas(painter);
    paint(canvas);
  }
  if (!image.save(QString::fromStdString(path), format)) return "cannot write " + path;
  return {};
}

}  // namespace vornak
