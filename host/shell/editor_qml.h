#pragma once

// The QML editor base.
//
// EditorQt is an editor whose view is a Qt window of its own (editor kind 1):
// it holds the window through a guarded pointer and deletes it when it goes.
// The editor hosting embeds that window into the host's window.
//
// EditorQML is the base of the product's editor: a QObject that owns the QML
// engine, the Qt Quick window the user interface lives in (a
// vl::qt::QuickWindow) and the loading of the main QML document. It reports
// its size to the editor hosting, lets the user interface switch keyboard
// grabbing on and off, reloads the user interface when its local source
// files change, finds the automatable parameter under a point and maps
// points between the window and the screen. A document that fails to load
// leaves an 800 x 600 window with a red background and signals the errors.
//
// Host user-interface thread only; nothing here is touched by the audio
// thread.

#include <functional>
#include <memory>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQmlError>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

#include "host/shell/editor.h"

class QFileSystemWatcher;
class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class QTimer;

namespace vl::qt {
class QuickWindow;
class QrcUrlInterceptor;
}  // namespace vl::qt

namespace VL::AB {

class EditorQt : public Editor {
 public:
  explicit EditorQt(IInstrument* instrument);
  // Deletes the window when it still exists.
  ~EditorQt() override;

  int32_t kind() const override { return kQtWindow; }
  // The window's size (0 x 0 without a window).
  EditorSize size() const override;
  // The window's minimum and maximum size, each only when its width and
  // height are both at least 0.
  bool minimumSize(EditorSize& size) const override;
  bool maximumSize(EditorSize& size) const override;
  // The size.
  bool preferredSize(EditorSize& size) const override;

  // The create-view operation: setupQml. True when a window exists then.
  bool open() override;
  // Creates the editor's window (base: nothing).
  virtual void setupQml() {}

  bool hasWindow() const override { return !m_window.isNull(); }
  void resizeWindow(int32_t width, int32_t height) override;
  void updateWindow() override;

  // The editor's window; null before it exists and after it is gone.
  QWindow* window() const { return m_window.data(); }

 protected:
  // Takes the window (owned); a window held before is deleted.
  void setWindow(QWindow* window);

  QPointer<QWindow> m_window;
};

class EditorQML : public QObject, public EditorQt {
  Q_OBJECT
  Q_PROPERTY(QSize size READ currentSize WRITE setSize NOTIFY sizeChanged)
  Q_PROPERTY(
      bool keyboardGrabEnabled READ keyboardGrabEnabled WRITE setKeyboardGrabEnabled NOTIFY keyboardGrabEnabledChanged)

 public:
  using ContextProperties = QVariantMap;
  using ObjectContextProperties = QMap<QString, QObject*>;

  // Creates the QML engine; its warnings go to the Qt message log as debug
  // messages.
  explicit EditorQML(IInstrument* instrument);
  // Deletes the reload watch and the URL interceptor, releases the engine
  // (deferred deletion) and, as EditorQt, deletes the window.
  ~EditorQML() override;

  // Adds a QML import path to the engine.
  void addImportPath(const QString& path);
  // Adds a URL prefix mapping (made on first use; installed on the engine
  // when the view is created).
  void addUrlMapping(const QString& prefix, const QString& target);
  void addUrlOverride(const QString& prefix, const QString& folder) { addUrlMapping(prefix, folder); }

  // Creates the view: installs the URL interceptor, makes a new black
  // vl::qt::QuickWindow (deleting a window made before), loads the main
  // document with the context properties, gives the window the initial size
  // while the document is still loading, and watches the reload URL (empty:
  // nothing is watched).
  void createView(const QUrl& url, const ContextProperties& properties, const QSize& initialSize,
                  const QUrl& reloadUrl = QUrl());
  void createView(const QUrl& url, const ObjectContextProperties& properties, const QSize& initialSize,
                  const QUrl& reloadUrl = QUrl());
  // The same as createView.
  void loadQml(const QUrl& url, const ContextProperties& properties, const QSize& initialSize,
               const QUrl& reloadUrl = QUrl()) {
    createView(url, properties, initialSize, reloadUrl);
  }
  void loadQml(const QUrl& url, const ObjectContextProperties& properties, const QSize& initialSize,
               const QUrl& reloadUrl = QUrl()) {
    createView(url, properties, initialSize, reloadUrl);
  }

  // The size the user interface reports (width and height -1 until known).
  QSize currentSize() const { return m_size; }
  // The window's keyboard grab (false without a window).
  bool keyboardGrabEnabled() const;

  // The window as a Qt Quick window; null when it is gone.
  QQuickWindow* quickWindow() const;
  vl::qt::QuickWindow* editorWindow() const;
  // The root item of the main document; null before it loaded.
  QQuickItem* rootItem() const { return m_rootItem.data(); }
  QQmlEngine* engine() const { return m_engine; }
  vl::qt::QrcUrlInterceptor* urlInterceptor() const { return m_interceptor.get(); }

  // The automatable parameter under a point of the window (depth first from
  // the root item, later siblings first; invisible items are skipped with
  // their children): the value of the first visible item with a non-empty
  // "automationParameter" property that contains the point, as an integer
  // (-1 when it is none); -1 when no item qualifies.
  int32_t parameterAt(int32_t x, int32_t y) const override;

  // Points between the window and the screen (unchanged without a window).
  QPoint mapToGlobal(const QPoint& point) const;
  QPoint mapFromGlobal(const QPoint& point) const;

  // Sets the multisample count of the window's surface format.
  void setSamples(int count);
  void setSurfaceSamples(int count) { setSamples(count); }

  using EditorQt::setSize;

  // Engines made by editors and not yet destroyed (for leak checks).
  static int liveEngineCount();

 public slots:
  // Stores the size, emits sizeChanged and resizes the window; nothing when
  // the size is the stored one.
  void setSize(const QSize& size);
  // Sets the window's keyboard grab and emits keyboardGrabEnabledChanged
  // (also when the value did not change).
  void setKeyboardGrabEnabled(bool keyboardGrabEnabled);

 signals:
  void sizeChanged(const QSize& newSize);
  void keyboardGrabEnabledChanged(bool keyboardGrabEnabled);
  void onQMLLoadComplete();
  void onQMLLoadError(const QList<QQmlError>& errors);

 private:
  // Loads the document with the context properties into the window, with
  // the editor's engine or a fresh one that replaces it once loaded.
  void loadQml(const QUrl& url, const ContextProperties& properties, bool freshEngine);
  void completeLoad(QQmlEngine* engine, bool freshEngine, QQmlComponent* component);
  void failLoad(QQmlEngine* engine, bool freshEngine, const QList<QQmlError>& errors);
  void attachRootItem(QQuickItem* item);
  void updateSizeFromRootItem();
  void setupReloadWatch(const QUrl& url, std::function<void()> reload);
  QQmlEngine* makeEngine(const QQmlEngine* importPathsFrom);

  QQmlEngine* m_engine = nullptr;
  QPointer<QQuickItem> m_rootItem;
  QSize m_size{-1, -1};
  bool m_loadFailed = false;
  std::unique_ptr<vl::qt::QrcUrlInterceptor> m_interceptor;
  QFileSystemWatcher* m_watcher = nullptr;
  QTimer* m_reloadTimer = nullptr;
};

}  // namespace VL::AB
