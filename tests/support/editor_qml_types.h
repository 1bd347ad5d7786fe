#pragma once

// The QML modules, types and singletons the editor's engine finds, as the
// product's start-up and the editor's engine set-up register them: for
// programs that load the product's documents in their own engine (Qt Quick
// tests, benchmarks). Each registration holds once per process.

#include <QString>
#include <QUrl>
#include <QtQml>

#include <cstddef>
#include <iterator>

#include "ui/controls/audio_components_common.h"
#include "ui/editor/ampora_editor.h"
#include "ui/editor/product_qml_modules.h"
#include "ui/glue/ui_types.h"
#include "ui/libs/quick_shapes.h"
#include "ui/objects/quick/drawing_qml.h"
#include "ui/objects/shell/shell_types.h"

namespace ampora_test {

inline void registerEditorQmlTypes() {
  vl::ampora::gui::registerProductQmlModules();
  vl::quick::registerShapeItemTypes();
  vl::quick::registerMouseCursorHelper();
  vl::ampora::qt::registerDrawingQmlTypes();
  vl::ampora::qt::registerColorSchemeSingletons();
  vl::ampora::qt::registerShellQmlTypes();
  vl::ampora::qt::registerUiMetaTypes();
  vl::ampora::qt::registerUiQmlTypes();
  vl::ampora::qt::registerUiUncreatableTypes();
  vl::halvex::audiocomponentscommon::registerControlMenuQmlType();
  // The editor's own singletons after its first two (which need the
  // editor object).
  using vl::ampora::gui::AmporaEditor;
  for (std::size_t i = 2; i < std::size(AmporaEditor::kSingletons); ++i) {
    const AmporaEditor::Singleton& entry = AmporaEditor::kSingletons[i];
    qmlRegisterSingletonType(QUrl(QString::fromLatin1(entry.url)), entry.name, 1, 0, entry.name);
  }
}

// The import paths the editor adds to its engine.
inline void addEditorImportPaths(QQmlEngine& engine) {
  engine.addImportPath(QStringLiteral(":/ColorSchemes"));
  engine.addImportPath(QStringLiteral(":/AmporaColorSchemes"));
  engine.addImportPath(QStringLiteral(":/imports"));
}

}  // namespace ampora_test
