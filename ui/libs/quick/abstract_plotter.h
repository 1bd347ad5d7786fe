#pragma once

// A QML item that draws the graph of y = plotFunction(x) as a thick line in
// one flat colour: the function is sampled `oversampling` times per pixel
// across the width, x and y are mapped through linear or logarithmic scales,
// and the samples become a triangle strip of constant thickness. The base
// plots cos(4 pi x); subclasses override plotFunction, add their inputs and
// emit functionArgumentsChanged when one changes. The user-interface layer
// registers it ("VLQuick.QAbstractPlotter" 0.1).
//
// Threads: property writes on the GUI thread; updatePaintNode, the geometry
// build and every plotFunction call in the scene graph's synchronisation
// step (GUI thread blocked), so a subclass's function reads its inputs
// without locking.

#include <QColor>
#include <QQuickItem>
#include <QString>

namespace vl::quick {

class QAbstractPlotter : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(float lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
  Q_PROPERTY(float minX READ minX WRITE setMinX NOTIFY minXChanged)
  Q_PROPERTY(float maxX READ maxX WRITE setMaxX NOTIFY maxXChanged)
  Q_PROPERTY(float minY READ minY WRITE setMinY NOTIFY minYChanged)
  Q_PROPERTY(float maxY READ maxY WRITE setMaxY NOTIFY maxYChanged)
  Q_PROPERTY(float oversampling READ oversampling WRITE setOversampling NOTIFY oversamplingChanged)
  Q_PROPERTY(QString scaleX READ scaleX WRITE setScaleX NOTIFY scaleXChanged)
  Q_PROPERTY(QString scaleY READ scaleY WRITE setScaleY NOTIFY scaleYChanged)

 public:
  explicit QAbstractPlotter(QQuickItem* parent = nullptr);

  // The plotted function; the base returns cos(4 pi x) in single precision.
  virtual float plotFunction(float x);

  QColor color() const { return color_; }
  float lineWidth() const { return lineWidth_; }
  float minX() const { return minX_; }
  float maxX() const { return maxX_; }
  float minY() const { return minY_; }
  float maxY() const { return maxY_; }
  float oversampling() const { return oversampling_; }
  QString scaleX() const { return scaleX_; }
  QString scaleY() const { return scaleY_; }

  void setColor(const QColor& value);
  void setLineWidth(float value);
  void setMinX(float value);
  void setMaxX(float value);
  void setMinY(float value);
  void setMaxY(float value);
  void setOversampling(float value);
  void setScaleX(const QString& value);
  void setScaleY(const QString& value);

  // Samples across the width: width x oversampling truncated and capped at
  // kMaxSamples, or -1 when the product is negative or not finite (nothing
  // is drawn).
  static qint64 sampleCount(double width, float oversampling);
  static constexpr qint64 kMaxSamples = 1 << 18;

 signals:
  void colorChanged();
  void lineWidthChanged();
  void minXChanged();
  void minYChanged();
  void maxXChanged();
  void maxYChanged();
  void oversamplingChanged();
  void scaleXChanged();
  void scaleYChanged();
  void functionArgumentsChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

 private:
  bool checkSettings() const;

  QColor color_;
  float lineWidth_ = 2.0f;
  float minX_ = 0.0f;
  float minY_ = 0.0f;
  float maxX_ = 1.0f;
  float maxY_ = 1.0f;
  float oversampling_ = 8.0f;
  QString scaleX_ = QStringLiteral("lin");
  QString scaleY_ = QStringLiteral("lin");
  bool geometryRebuildPending_ = false;
  bool colorUpdatePending_ = false;
};

}  // namespace vl::quick
