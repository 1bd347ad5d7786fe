#pragma once

// `ShapeRing` of "com.velorine.Glimmar.private": an antialiased ring or arc
// drawn on Qt Quick's OpenGL scene graph. The band runs from `radius` to
// `radius` + `thickness` pixels around the item's centre, over `angle`
// degrees clockwise from `startAngle` (0 is the 3 o'clock direction, y grows
// downward), and its colour runs linearly from `color` to `endColor` along
// the arc (one colour until `endColor` was first written). The colours'
// alpha is not drawn; only the item's opacity fades the ring.
//
// The geometry is a fixed 20-sided band slightly wider than the ring; the
// fragment shader cuts the ring out of it, so animating the angles (as the
// busy spinner does every frame) only rewrites the material. The geometry is
// rebuilt only when the size, `radius` or `thickness` change.
//
// Input: NaN and infinite writes are dropped. `thickness` is stored as whole
// pixels (truncated toward zero). A sweep of 0 or less draws nothing; a
// sweep above 360 draws as 360; any start angle is brought into [0, 360).
//
// Threads: properties are written on the GUI thread; the node is updated
// during the scene graph's synchronisation (GUI thread blocked) and only
// reads the item; the shader runs on the render thread.

#include <QColor>
#include <QQuickItem>

namespace glimmar {

class ShapeRing : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(qreal angle READ angle WRITE setAngle NOTIFY angleChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(qreal startAngle READ startAngle WRITE setStartAngle NOTIFY startAngleChanged)
  Q_PROPERTY(qreal thickness READ thickness WRITE setThickness NOTIFY thicknessChanged)

 public:
  // What the next scene-graph update writes into the material: angles in
  // radians, lengths in pixels (item coordinates).
  struct Uniforms {
    QColor color;
    QColor endColor;
    float startAngle = 0;
    float angle = 0;
    float centerX = 0;
    float centerY = 0;
    float radius = 0;
    float thickness = 0;
  };

  explicit ShapeRing(QQuickItem* parent = nullptr);

  // Sweep in degrees, clockwise from the start angle.
  qreal angle() const { return angle_; }
  void setAngle(qreal angle);
  // Colour at the start of the arc; an invalid colour draws as black.
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  // Colour at the end of the arc, used from its first write on.
  QColor endColor() const { return endColor_; }
  void setEndColor(const QColor& color);
  // Inner radius of the band in pixels.
  qreal radius() const { return radius_; }
  void setRadius(qreal radius);
  // Start of the arc in degrees, clockwise from the 3 o'clock direction.
  qreal startAngle() const { return startAngle_; }
  void setStartAngle(qreal angle);
  // Width of the band in whole pixels.
  qreal thickness() const { return thickness_; }
  void setThickness(qreal thickness);

  Uniforms uniforms() const;

 signals:
  void angleChanged();
  void colorChanged();
  void endColorChanged();
  void radiusChanged();
  void startAngleChanged();
  void thicknessChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  void changed(bool geometry);

  qreal angle_ = 120;
  QColor color_;
  QColor endColor_;
  qreal radius_ = 10;
  qreal startAngle_ = 0;
  int thickness_ = 4;
  bool endColorGiven_ = false;
  bool materialDirty_ = true;
  bool geometryDirty_ = true;
};

}  // namespace glimmar
