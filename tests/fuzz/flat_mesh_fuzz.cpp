// fuzz-deps: ui_libs
// The OBJ subset reader of the shape library over untrusted bytes: any input
// either fails cleanly or gives a mesh whose every corner names a vertex that
// was read, with finite coordinates, so that building its geometry never
// reads out of bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "tests/fuzz/fuzz_input.h"
#include "ui/libs/quick/flat_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), int(size));
  const std::optional<vl::quick::FlatMeshData> mesh = vl::quick::parseFlatMesh(text);
  if (!mesh) return 0;
  for (const vl::quick::FlatMeshVertex& v : mesh->vertices) {
    FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }
  double sum = 0;
  for (const vl::quick::FlatMeshFace& face : mesh->faces) {
    for (const vl::quick::FlatMeshCorner& corner : face.corners) {
      FUZZ_CHECK(corner.vertex >= 1 && corner.vertex <= mesh->vertices.size());
      // What the geometry build reads for this corner.
      sum += double(mesh->vertices[corner.vertex - 1].x) + double(mesh->vertices[corner.vertex - 1].y);
    }
  }
  FUZZ_CHECK(std::isfinite(sum));
  // Each face came from its own "f" line.
  FUZZ_CHECK(size_t(mesh->faces.size()) <= size / 2 + 1);
  return 0;
}
