#pragma once

// `FlatMesh` of "VLQuick.Shapes" 0.1: a two-dimensional vector shape read
// from a small Wavefront OBJ file (a subset: "v x y z" vertices and
// three-corner "f" faces), filled like the other shape items.
//
// Each distinct URL is read and parsed once per process and kept in a
// process-wide cache; later items copy the parsed mesh (the lists are shared
// until written). The cache is locked, so editors of several plug-in
// instances synchronising on their own render threads may read at once.

#include <QByteArray>
#include <QUrl>
#include <QVector>

#include <cstdint>
#include <optional>

#include "ui/libs/quick/shape_items.h"

namespace vl::quick {

struct FlatMeshVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Indices as written in the file; -1 where the corner gives none.
struct FlatMeshCorner {
  int32_t vertex = -1;
  int32_t texture = -1;
  int32_t normal = -1;
};

struct FlatMeshFace {
  FlatMeshCorner corners[3];
};

// One parsed file: vertices in file order (the first "v" line is vertex 1)
// and triangles in file order.
struct FlatMeshData {
  QVector<FlatMeshVertex> vertices;
  QVector<FlatMeshFace> faces;
};

// Files above this size are refused before they are read.
constexpr qint64 kMaxFlatMeshFileBytes = 16 * 1024 * 1024;

// Parses OBJ text. Fails (nothing) on a malformed "v" or "f" line, a
// non-finite coordinate, or a corner whose vertex index is below 1 or above
// the number of vertices read; other lines are ignored.
std::optional<FlatMeshData> parseFlatMesh(const QByteArray& text);

// The mesh of a URL from the process-wide cache, reading and parsing the file
// on the first request; nothing when the file cannot be opened or read. Only
// successful reads are cached. Safe on any thread.
std::optional<FlatMeshData> loadFlatMeshCached(const QUrl& url);

class QQuickFlatMeshItem : public QQuickGradientMaterialItem {
  Q_OBJECT
  Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)

 public:
  explicit QQuickFlatMeshItem(QQuickItem* parent = nullptr);

  QUrl source() const { return source_; }
  void setSource(const QUrl& value);

 protected:
  QSGNode* updatePaintNode(QSGNode* oldRoot, UpdatePaintNodeData* data) override;

 private:
  QUrl source_;
  bool meshRebuildPending_ = false;
};

// Gives the node the triangle geometry of the URL's mesh: file coordinates
// -1 to 1 fill the unit square (+y of the file pointing down the screen); an
// empty URL or a failed read gives an empty geometry.
void setMeshGeometry(GradientMaterialNode* node, const QUrl& url);

}  // namespace vl::quick
