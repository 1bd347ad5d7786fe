// OBJ parsing of the shape library's flat meshes: a 20,000-triangle file as
// an exporter writes it (a disc of 10,000 rim vertices and a centre, six
// decimals, texture coordinates and normals, "v//n" corners), parsed from
// memory on one core. Planning target: under 20 ms.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cmath>
#include <cstdio>

#include "ui/libs/quick/flat_mesh.h"

namespace {

QByteArray discObj(int triangles) {
  QByteArray text = "# flat mesh\no Disc\n";
  char line[96];
  const int rim = triangles / 2;
  text += "v 0.000000 0.000000 0.000000\n";
  for (int i = 0; i < rim; ++i) {
    const double a = 2.0 * M_PI * i / rim;
    std::snprintf(line, sizeof line, "v %.6f %.6f 0.000000\n", std::cos(a), std::sin(a));
    text += line;
  }
  for (int i = 0; i < rim; ++i) {
    const double a = 2.0 * M_PI * i / rim;
    std::snprintf(line, sizeof line, "vt %.6f %.6f\n", 0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a));
    text += line;
  }
  text += "vn 0.0000 0.0000 1.0000\ns off\n";
  // Two triangles per rim step: centre fan and a sliver to the next-but-one.
  for (int i = 0; i < rim; ++i) {
    const int a = 2 + i, b = 2 + (i + 1) % rim, c = 2 + (i + 2) % rim;
    std::snprintf(line, sizeof line, "f 1//1 %d//1 %d//1\n", a, b);
    text += line;
    std::snprintf(line, sizeof line, "f %d//1 %d//1 %d//1\n", a, b, c);
    text += line;
  }
  return text;
}

void BM_FlatMeshParse20kTriangles(benchmark::State& state) {
  const QByteArray text = discObj(20000);
  for (auto _ : state) {
    auto mesh = vl::quick::parseFlatMesh(text);
    if (!mesh || mesh->faces.size() != 20000) state.SkipWithError("the mesh did not parse");
    benchmark::DoNotOptimize(mesh);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  state.counters["file_kib"] = double(text.size()) / 1024.0;
}
BENCHMARK(BM_FlatMeshParse20kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
