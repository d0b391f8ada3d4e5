// The texts a widget paints, where and in which font: the widget is rendered
// into a paint device that keeps each text drawn instead of its pixels.
#pragma once

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace testsupport {

struct PaintedText {
  QString text;
  QPointF at;  // the start of its baseline, in the widget's coordinates
  QFont font;
};

class TextRecorder : public QPaintDevice {
 public:
  // Measures as widget does, so that what fits there fits here.
  explicit TextRecorder(const QWidget *widget) : widget_(widget) {}
  QPaintEngine *paintEngine() const override { return &engine_; }
  const QList<PaintedText> &texts() const { return engine_.texts; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth: return widget_->width();
      case PdmHeight: return widget_->height();
      case PdmDepth: return 32;
      case PdmNumColors: return 0x7fffffff;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      case PdmDpiX: return widget_->logicalDpiX();
      case PdmDpiY: return widget_->logicalDpiY();
      case PdmPhysicalDpiX: return widget_->physicalDpiX();
      case PdmPhysicalDpiY: return widget_->physicalDpiY();
      case PdmWidthMM: return widget_->widthMM();
      case PdmHeightMM: return widget_->heightMM();
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override {
      texts.append({item.text(), painter()->transform().map(p), item.font()});
    }
    Type type() const override { return QPaintEngine::User; }
    QList<PaintedText> texts;
  };

  const QWidget *widget_;
  mutable Engine engine_;
};

// What widget paints now, children included.
inline QList<PaintedText> paintedTexts(QWidget *widget) {
  TextRecorder recorder(widget);
  widget->render(&recorder);
  return recorder.texts();
}

}  // namespace testsupport
