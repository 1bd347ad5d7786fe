// The self-drawing items' costs: a level change of the horizontal meter, the
// property write and the paint-node update (planning target 2 µs, no
// allocation; the "allocations" counter is per change), and the rebuild
// of an 800-point line (points written, normals computed, strip refilled;
// target 50 µs).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QSGNode>

#include "support/alloc_counter.h"
#include "ui/objects/quick/horizontal_meter.h"
#include "ui/objects/quick/smooth_line_path.h"

namespace {

void application() {
  static int argc = 1;
  static char name[] = "bench_ui_objects";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
}

template <typename Item>
class Painted : public Item {
 public:
  QSGNode* paint(QSGNode* old) { return Item::updatePaintNode(old, nullptr); }
};

void BM_MeterLevelChange(benchmark::State& state) {
  application();
  Painted<vl::ampora::qt::QHorizontalMeter> meter;
  meter.setSize(QSizeF(120, 6));
  std::unique_ptr<QSGNode> root(meter.paint(nullptr));
  float value = 0.0f;
  uint64_t allocations = 0;
  for (auto _ : state) {
    value = value > 0.99f ? 0.0f : value + 0.01f;
    ampora::test::AllocationCounter::arm();
    meter.setValue(value);
    benchmark::DoNotOptimize(meter.paint(root.get()));
    ampora::test::AllocationCounter::disarm();
    allocations += ampora::test::AllocationCounter::allocations();
  }
  state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}

void BM_LinePathRebuild800(benchmark::State& state) {
  application();
  Painted<vl::ampora::qt::QSmoothLinePath> path;
  path.setLineWidth(2);
  QVector<QPointF> points;
  for (int i = 0; i < 800; ++i) points.append(QPointF(i * 0.5, 40 + 30 * std::sin(i * 0.05)));
  std::unique_ptr<QSGNode> node(path.paint(nullptr));
  for (auto _ : state) {
    path.setPoints(points);
    benchmark::DoNotOptimize(path.paint(node.get()));
  }
}

BENCHMARK(BM_MeterLevelChange);
BENCHMARK(BM_LinePathRebuild800);

}  // namespace
