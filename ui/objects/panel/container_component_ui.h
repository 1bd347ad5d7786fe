#pragma once

// The panel base of the container components (the "Container" and the
// global-effects container): it owns the list model of its child panels
// (`componentModel`, filled by the rack connector whenever it rebuilds the
// rack's rows) and publishes the container's content-visible flag, which
// QML uses to fold the content and which is saved with the rack.
// The model's own minimise and maximise requests reach nothing: only the
// rack's are connected.
// Threads: the user-interface thread.

#include <QObject>

#include "ui/objects/panel/component_ui.h"
#include "ui/objects/rack/container_model.h"

namespace vl::ampora::qt {

class QContainerComponentUI : public QComponentUI {
  Q_OBJECT
  Q_PROPERTY(vl::ampora::qt::QContainer* componentModel READ componentModel NOTIFY modelUpdated)
  Q_PROPERTY(bool contentVisible READ contentVisible WRITE setContentVisible NOTIFY contentVisibleChanged)

 public:
  explicit QContainerComponentUI(VL::ORA::COMP::Component* component = nullptr, QObject* parent = nullptr)
      : QComponentUI(component, parent) {}

  QContainer* componentModel() { return &componentModel_; }
  // The engine container's flag (cached); true without a container.
  bool contentVisible();
  // A value equal to the one last read or written touches nothing.
  void setContentVisible(bool visible);

 public slots:
  // The base poll, then every child panel's.
  void updateFromEngine() override;
  // Every child row goes before the container's content is replaced.
  void prepareForPresetLoad() override;
  virtual void setChildComponents(const vl::ampora::qt::IndexedQComponentUIs& children);

 signals:
  void modelUpdated();
  void contentVisibleChanged();

 private:
  QContainer componentModel_;
  bool contentVisibleCache_ = true;
};

}  // namespace vl::ampora::qt
