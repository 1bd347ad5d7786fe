#include "ui/libs/quick/flat_mesh.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QSGGeometry>
#include <QString>

#include <charconv>
#include <cstring>
#include <mutex>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace vl::quick {

namespace {

class MeshNode final : public GradientMaterialNode {};

// --- Reading -----------------------------------------------------------------

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Splits a line at runs of white space, dropping empty tokens. Lines with
// bytes above 127 are decoded as UTF-8 and split at Unicode white space;
// their tokens are kept, re-encoded, in `storage`.
void tokenize(std::string_view line, std::vector<std::string_view>& tokens, std::vector<std::string>& storage) {
  tokens.clear();
  bool ascii = true;
  for (char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && isAsciiSpace(line[i])) ++i;
      const size_t start = i;
      while (i < line.size() && !isAsciiSpace(line[i])) ++i;
      if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    return;
  }
  storage.clear();
  const QString text = QString::fromUtf8(line.data(), int(line.size()));
  int i = 0;
  const int n = text.size();
  while (i < n) {
    while (i < n && text.at(i).isSpace()) ++i;
    const int start = i;
    while (i < n && !text.at(i).isSpace()) ++i;
    if (i > start) storage.push_back(text.mid(start, i - start).toUtf8().toStdString());
  }
  for (const std::string& s : storage) tokens.emplace_back(s);
}

// A leading "+" is accepted as in the C number format; the whole token must
// be consumed.
std::string_view withoutPlus(std::string_view token) {
  if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+') token.remove_prefix(1);
  return token;
}

bool readFloat(std::string_view token, float& out) {
  token = withoutPlus(token);
  const char* end = token.data() + token.size();
  const auto result = std::from_chars(token.data(), end, out, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

bool readInt(std::string_view token, int32_t& out) {
  token = withoutPlus(token);
  const char* end = token.data() + token.size();
  const auto result = std::from_chars(token.data(), end, out, 10);
  return result.ec == std::errc() && result.ptr == end;
}

// "v", "v//n" or "v/t/n"; "v/t" and more than three parts are invalid.
bool readCorner(std::string_view token, FlatMeshCorner& corner) {
  std::string_view parts[3];
  int count = 0;
  size_t start = 0;
  for (;;) {
    const size_t slash = token.find('/', start);
    const std::string_view part = token.substr(start, slash == std::string_view::npos ? slash : slash - start);
    if (count == 3) return false;
    parts[count++] = part;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (count == 1) {
    corner.texture = -1;
    corner.normal = -1;
    return readInt(parts[0], corner.vertex);
  }
  if (count != 3) return false;
  if (!readInt(parts[0], corner.vertex) || !readInt(parts[2], corner.normal)) return false;
  if (parts[1].empty() || !readInt(parts[1], corner.texture)) corner.texture = 0;
  return true;
}

// --- Cache -------------------------------------------------------------------

// std::mutex rather than QMutex: the thread checker sees through it.
struct MeshCache {
  std::mutex mutex;
  QHash<QUrl, FlatMeshData> meshes;
};

MeshCache& flatMeshCache() {
  static MeshCache* cache = new MeshCache;  // lives until the process ends
  return *cache;
}

QString fileNameOf(const QUrl& url) {
  if (url.scheme() == QLatin1String("qrc")) return QLatin1Char(':') + url.path(QUrl::FullyDecoded);
  QString name = url.path(QUrl::FullyDecoded);
  if (name.startsWith(QLatin1String("/:/"))) name.remove(0, 1);
  return name;
}

std::optional<FlatMeshData> readMeshFile(const QUrl& url) {
  const QString fileName = fileNameOf(url);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    qDebug() << "opening failed:" << file.errorString() << " at " << fileName;
    return std::nullopt;
  }
  const qint64 size = file.size();
  if (size > kMaxFlatMeshFileBytes) {
    qDebug() << "FlatMesh: file too large:" << size << "bytes at" << fileName;
    return std::nullopt;
  }
  QByteArray text;
  if (!file.isSequential()) {
    text = file.readAll();
  } else {
    // No size to check beforehand: read in pieces up to the limit.
    while (!file.atEnd() && text.size() <= kMaxFlatMeshFileBytes) {
      const QByteArray piece = file.read(64 * 1024);
      if (piece.isEmpty()) break;
      text.append(piece);
    }
  }
  if (text.size() > kMaxFlatMeshFileBytes) {
    qDebug() << "FlatMesh: file too large at" << fileName;
    return std::nullopt;
  }
  return parseFlatMesh(text);
}

}  // namespace

std::optional<FlatMeshData> parseFlatMesh(const QByteArray& text) {
  FlatMeshData mesh;
  std::vector<std::string_view> tokens;
  std::vector<std::string> storage;
  tokens.reserve(8);
  const char* data = text.constData();
  const size_t size = size_t(text.size());
  size_t lineStart = 0;
  while (lineStart < size) {
    const char* newline = static_cast<const char*>(std::memchr(data + lineStart, '\n', size - lineStart));
    const size_t lineEnd = newline ? size_t(newline - data) : size;
    std::string_view line(data + lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    // Decoded up to the first NUL byte.
    const size_t nul = line.find('\0');
    if (nul != std::string_view::npos) line = line.substr(0, nul);
    if (line.empty() || line[0] == '#') continue;
    tokenize(line, tokens, storage);
    if (tokens.empty()) continue;
    if (tokens[0] == "v") {
      FlatMeshVertex v;
      if (tokens.size() != 4 || !readFloat(tokens[1], v.x) || !readFloat(tokens[2], v.y) || !readFloat(tokens[3], v.z))
        return std::nullopt;
      mesh.vertices.append(v);
    } else if (tokens[0] == "f") {
      FlatMeshFace face;
      if (tokens.size() != 4) return std::nullopt;
      for (int c = 0; c < 3; ++c) {
        if (!readCorner(tokens[size_t(c) + 1], face.corners[c])) return std::nullopt;
      }
      mesh.faces.append(face);
    }
    // Any other first token (texture coordinates, normals, objects, groups,
    // smoothing, materials) is ignored.
  }
  // Relative (negative) indices are not resolved: an index outside the
  // vertices read fails the read rather than reading out of bounds.
  const int vertexCount = mesh.vertices.size();
  for (const FlatMeshFace& face : mesh.faces) {
    for (const FlatMeshCorner& corner : face.corners) {
      if (corner.vertex < 1 || corner.vertex > vertexCount) return std::nullopt;
    }
  }
  return mesh;
}

std::optional<FlatMeshData> loadFlatMeshCached(const QUrl& url) {
  MeshCache& cache = flatMeshCache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.meshes.constFind(url);
    if (found != cache.meshes.constEnd()) return *found;
  }
  // Read outside the lock; two threads asking for one new URL at once both
  // read it and store equal meshes.
  std::optional<FlatMeshData> mesh = readMeshFile(url);
  if (mesh) {
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.meshes.insert(url, *mesh);
  }
  return mesh;
}

void setMeshGeometry(GradientMaterialNode* node, const QUrl& url) {
  const auto emptyGeometry = [node] {
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->markDirty(QSGNode::DirtyGeometry);
  };
  if (url.isEmpty()) {
    emptyGeometry();
    return;
  }
  const std::optional<FlatMeshData> mesh = loadFlatMeshCached(url);
  if (!mesh) {
    qDebug() << "QQuickFlatMeshItem loadObject failed for url:" << url;
    emptyGeometry();
    return;
  }
  const int count = 3 * mesh->faces.size();
  QSGGeometry* geometry = node->geometry();
  if (!geometry) {
    geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), count);
  } else if (geometry->vertexCount() != count) {
    geometry->allocate(count);
  }
  geometry->setDrawingMode(QSGGeometry::DrawTriangles);
  QSGGeometry::TexturedPoint2D* out = geometry->vertexDataAsTexturedPoint2D();
  const FlatMeshVertex* vertices = mesh->vertices.constData();
  for (const FlatMeshFace& face : mesh->faces) {
    for (const FlatMeshCorner& corner : face.corners) {
      const FlatMeshVertex& v = vertices[corner.vertex - 1];
      const float x = (v.x + 1.0f) / 2.0f;
      const float y = (v.y + 1.0f) / 2.0f;
      (out++)->set(x, y, x, y);
    }
  }
  if (node->geometry() != geometry) node->setGeometry(geometry);
  node->markDirty(QSGNode::DirtyGeometry);
}

// --- QQuickFlatMeshItem ------------------------------------------------------

QQuickFlatMeshItem::QQuickFlatMeshItem(QQuickItem* parent) : QQuickGradientMaterialItem(parent) {
  connect(this, &QQuickGradientMaterialItem::sourceChanged, this, [this] {
    meshRebuildPending_ = true;
    update();
  });
}

void QQuickFlatMeshItem::setSource(const QUrl& value) {
  if (value == source_) return;
  source_ = value;
  emit sourceChanged();
}

QSGNode* QQuickFlatMeshItem::updatePaintNode(QSGNode* oldRoot, UpdatePaintNodeData*) {
  GradientMaterialNode* node = nodeOf(oldRoot);
  if (!node) {
    node = new MeshNode;
    meshRebuildPending_ = true;
    requestMaterialChange();
  }
  if (meshRebuildPending_) {
    setMeshGeometry(node, QUrl(source_));
    meshRebuildPending_ = false;
  }
  return updateMaterialNode(static_cast<QSGTransformNode*>(oldRoot), node);
}

}  // namespace vl::quick
