// `FlatMesh`: the OBJ subset reader (one table of small files), the geometry
// a mesh becomes, the process-wide cache (each URL read once, readable from
// several threads at once), and meshes drawn in two windows with the
// threaded render loop a plug-in host gets.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "shape_test_support.h"
#include "support/qt_test_main.h"
#include "ui/libs/quick/flat_mesh.h"

namespace {

using shape_test::MessageLog;
using vl::quick::FlatMeshData;
using vl::quick::QQuickFlatMeshItem;

const QString kLoadFailed = QStringLiteral("QQuickFlatMeshItem loadObject failed for url:");

class PaintedMesh : public QQuickFlatMeshItem {
 public:
  ~PaintedMesh() override { delete root_; }
  QSGGeometry* paint() {
    root_ = static_cast<QSGTransformNode*>(updatePaintNode(root_, nullptr));
    return static_cast<QSGGeometryNode*>(root_->firstChild())->geometry();
  }

 private:
  QSGTransformNode* root_ = nullptr;
};

class FlatMeshTest : public ::testing::Test {
 protected:
  // Writes a file into the test's folder and returns its URL.
  QUrl file(const QString& name, const QByteArray& content) {
    const QString path = folder_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    return QUrl::fromLocalFile(path);
  }
  QTemporaryDir folder_;
};

const QByteArray kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

TEST_F(FlatMeshTest, ReaderTable) {
  struct Row {
    const char* name;
    QByteArray text;
    int faces;  // -1: the read fails
  };
  const Row rows[] = {
      {"plain corners", kTriangle + "f 1 2 3\n", 1},
      {"vertex//normal corners", kTriangle + "f 1//1 2//2 3//3\n", 1},
      {"vertex/texture/normal corners", kTriangle + "f 1/4/1 2/5/2 3/x/3\n", 1},
      {"vertex/texture corners", kTriangle + "f 1/1 2/2 3/3\n", -1},
      {"four slashes", kTriangle + "f 1/1/1/1 2 3\n", -1},
      {"four corners", kTriangle + "v 1 1 0\nf 1 2 3 4\n", -1},
      {"two corners", kTriangle + "f 1 2\n", -1},
      {"w coordinate", QByteArray("v 0 0 0 1\n") + kTriangle + "f 1 2 3\n", -1},
      {"two coordinates", QByteArray("v 0 0\n") + kTriangle + "f 2 3 4\n", -1},
      {"bad number", QByteArray("v 0 0 zero\n") + kTriangle + "f 2 3 4\n", -1},
      {"not finite", QByteArray("v nan 0 0\n") + kTriangle + "f 2 3 4\n", -1},
      {"out of float range", QByteArray("v 1e60 0 0\n") + kTriangle + "f 2 3 4\n", -1},
      {"index 0", kTriangle + "f 0 1 2\n", -1},
      {"index -1", kTriangle + "f 1 2 -1\n", -1},
      {"index past the last vertex", kTriangle + "f 1 2 4\n", -1},
      {"index past 32 bits", kTriangle + "f 1 2 4294967297\n", -1},
      {"ignored lines",
       "# comment\nmtllib x.mtl\no Shape\ng group\ns off\nvt 0.5 0.5\nvn 0 0 1\n" + kTriangle +
           "usemtl red\n   # indented comment\nf 1 2 3\n",
       1},
      {"CRLF", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1//1 2//2 3//3\r\n", 1},
      {"vertices only", kTriangle, 0},
      {"empty file", "", 0},
      {"blank lines and tabs", "\n\n\tv\t0 0 0\nv 1 0 0  \n  v 0 1 0\n\n f  1 2  3 \n", 1},
      {"text after NUL", QByteArray("v 0 0 0\0 1 2 3\n", 15) + "v 1 0 0\nv 0 1 0\nf 1 2 3\n", 1},
      {"Unicode white space",
       "v\xc2\xa0"
       "0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
       1},
      {"signs and exponents", "v +0.5 -0.5e0 .25\nv 1 0 0\nv 0 1 0\nf +1 2 3\n", 1},
      {"faces before vertices", "f 1 2 3\n" + kTriangle, 1},
  };
  int index = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<FlatMeshData> mesh = vl::quick::parseFlatMesh(row.text);
    ASSERT_EQ(mesh.has_value(), row.faces >= 0);
    if (mesh) {
      EXPECT_EQ(mesh->faces.size(), row.faces);
    }

    // Through the item: the failure message and nothing drawn.
    MessageLog log;
    PaintedMesh item;
    item.setSource(file(QStringLiteral("table%1.obj").arg(index++), row.text));
    QSGGeometry* geometry = item.paint();
    EXPECT_EQ(geometry->vertexCount(), row.faces >= 0 ? 3 * row.faces : 0);
    EXPECT_EQ(log.contains(QtDebugMsg, kLoadFailed), row.faces < 0)
        << log.messages(QtDebugMsg).join('\n').toStdString();
  }

  const FlatMeshData normals = *vl::quick::parseFlatMesh(kTriangle + "f 1//1 2//2 3//3\n");
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(normals.faces[0].corners[c].vertex, c + 1);
    EXPECT_EQ(normals.faces[0].corners[c].texture, 0);
    EXPECT_EQ(normals.faces[0].corners[c].normal, c + 1);
  }
  const FlatMeshData plain = *vl::quick::parseFlatMesh(kTriangle + "f 1 2 3\n");
  EXPECT_EQ(plain.faces[0].corners[0].texture, -1);
  EXPECT_EQ(plain.faces[0].corners[0].normal, -1);
  const FlatMeshData full = *vl::quick::parseFlatMesh(kTriangle + "f 1/4/1 2/5/2 3/x/3\n");
  EXPECT_EQ(full.faces[0].corners[1].texture, 5);
  EXPECT_EQ(full.faces[0].corners[2].texture, 0);  // does not read
  // CRLF reads like LF.
  const FlatMeshData lf = *vl::quick::parseFlatMesh("v 0.5 0 0\nv 1 0.25 0\nv 0 1 0\nf 1//1 2//2 3//3\n");
  const FlatMeshData crlf = *vl::quick::parseFlatMesh("v 0.5 0 0\r\nv 1 0.25 0\r\nv 0 1 0\r\nf 1//1 2//2 3//3\r\n");
  ASSERT_EQ(crlf.vertices.size(), lf.vertices.size());
  for (int i = 0; i < lf.vertices.size(); ++i) {
    EXPECT_EQ(crlf.vertices[i].x, lf.vertices[i].x);
    EXPECT_EQ(crlf.vertices[i].y, lf.vertices[i].y);
    EXPECT_EQ(crlf.faces[0].corners[i].normal, lf.faces[0].corners[i].normal);
  }
}

TEST_F(FlatMeshTest, FileCoordinatesFillTheUnitSquareWithYDown) {
  PaintedMesh item;
  item.setSize(QSizeF(30, 20));
  item.setSource(file(QStringLiteral("corners.obj"), "v 1 -1 0\nv -1 1 0\nv 0 0 0.5\nf 1 2 3\n"));
  QSGGeometry* geometry = item.paint();
  ASSERT_EQ(geometry->vertexCount(), 3);
  EXPECT_EQ(geometry->drawingMode(), uint(QSGGeometry::DrawTriangles));
  const QSGGeometry::TexturedPoint2D* v = geometry->vertexDataAsTexturedPoint2D();
  // (1, -1) is the top-right corner, (-1, 1) the bottom-left.
  EXPECT_FLOAT_EQ(v[0].x, 1.0f);
  EXPECT_FLOAT_EQ(v[0].y, 0.0f);
  EXPECT_FLOAT_EQ(v[1].x, 0.0f);
  EXPECT_FLOAT_EQ(v[1].y, 1.0f);
  EXPECT_FLOAT_EQ(v[2].tx, 0.5f);
  EXPECT_FLOAT_EQ(v[2].ty, 0.5f);
}

TEST_F(FlatMeshTest, EachUrlIsReadOnceAndFailuresAreNotCached) {
  const QUrl one = file(QStringLiteral("one.obj"), kTriangle + "f 1 2 3\n");
  const QUrl two = file(QStringLiteral("two.obj"), kTriangle + "f 1 2 3\nf 3 2 1\n");
  PaintedMesh item;
  item.setSource(one);
  EXPECT_EQ(item.paint()->vertexCount(), 3);
  item.setSource(two);
  EXPECT_EQ(item.paint()->vertexCount(), 6);
  // Changed on disk: the cached meshes stay.
  file(QStringLiteral("one.obj"), "garbage\nf 1 2 3\n");
  QFile::remove(QUrl(two).toLocalFile());
  for (int round = 0; round < 3; ++round) {
    item.setSource(one);
    EXPECT_EQ(item.paint()->vertexCount(), 3);
    item.setSource(two);
    EXPECT_EQ(item.paint()->vertexCount(), 6);
  }

  // A failed read is tried again once the file is fixed.
  const QUrl later = file(QStringLiteral("later.obj"), "f 1 2 3\n");
  MessageLog log;
  item.setSource(later);
  EXPECT_EQ(item.paint()->vertexCount(), 0);
  file(QStringLiteral("later.obj"), kTriangle + "f 1 2 3\n");
  item.setSource(QUrl());
  EXPECT_EQ(item.paint()->vertexCount(), 0);
  item.setSource(later);
  EXPECT_EQ(item.paint()->vertexCount(), 3);
  EXPECT_EQ(log.messages(QtDebugMsg).size(), 1);

  // A missing file: both messages; an empty source: none.
  log.clear();
  item.setSource(QUrl::fromLocalFile(folder_.filePath(QStringLiteral("missing.obj"))));
  EXPECT_EQ(item.paint()->vertexCount(), 0);
  const QStringList messages = log.messages(QtDebugMsg);
  ASSERT_EQ(messages.size(), 2);
  EXPECT_TRUE(messages[0].startsWith(QStringLiteral("opening failed:"))) << messages[0].toStdString();
  EXPECT_TRUE(messages[1].startsWith(kLoadFailed));
}

TEST_F(FlatMeshTest, TheCacheServesSeveralThreadsAtOnce) {
  std::vector<QUrl> urls;
  for (int i = 0; i < 64; ++i) {
    QByteArray text = kTriangle;
    for (int f = 0; f <= i % 5; ++f) text += "f 1 2 3\n";
    urls.push_back(file(QStringLiteral("shared%1.obj").arg(i), text));
  }
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (size_t i = 0; i < urls.size(); ++i) {
          const size_t u = (i + size_t(t) * 7) % urls.size();
          const auto mesh = vl::quick::loadFlatMeshCached(urls[u]);
          if (!mesh || mesh->faces.size() != int(u % 5) + 1) ++wrong;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(FlatMeshTest, MeshesDrawInTwoWindowsWithThreadedRendering) {
  if (!shape_test::openGlWindowsAvailable()) GTEST_SKIP() << "needs the X server and the OpenGL scene graph";
  // A square of two triangles, and a triangle filling the lower-left half.
  const QUrl square = file(QStringLiteral("square.obj"), "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3\nf 3 4 1\n");
  const QUrl half = file(QStringLiteral("half.obj"), "v -1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3\n");
  const QByteArray qml = QByteArray("import QtQuick 2.15\nimport VLQuick.Shapes 0.1\nItem {\n") +
                         "  FlatMesh { x: 0; y: 0; width: 40; height: 40; color: \"#ff0000\"; source: \"" +
                         square.toString().toUtf8() +
                         "\" }\n"
                         "  FlatMesh { x: 50; y: 0; width: 40; height: 40; color: \"#00ff00\";"
                         " gradient: \"linear\"; gradientColor: \"#00ff00\"; source: \"" +
                         half.toString().toUtf8() + "\" }\n}\n";
  shape_test::Scene first(qml, 100, 50);
  shape_test::Scene second(qml, 100, 50);
  ASSERT_TRUE(first.ok()) << first.error().toStdString();
  ASSERT_TRUE(second.ok());
  for (shape_test::Scene* s : {&first, &second}) {
    const QImage image = s->grab(s == &first ? QStringLiteral("meshes_threaded") : QString());
    EXPECT_EQ(image.pixelColor(20, 20), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(55, 35), QColor(0, 255, 0));  // lower-left half
    EXPECT_EQ(image.pixelColor(85, 5), QColor(0, 0, 0));     // upper-right half
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The render loop a host's editor gets: rendering on a thread per window.
  ::setenv("QSG_RENDER_LOOP", "threaded", 1);
  vl::quick::registerShapeItemTypes();
  return ampora_test::runQtTests(argc, argv, ampora_test::QtTestScreen::X11WhenAvailable,
                                 ampora_test::QuickRendering::Default);
}
