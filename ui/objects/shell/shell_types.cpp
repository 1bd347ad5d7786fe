#include "ui/objects/shell/shell_types.h"

#include <QMetaType>
#include <QQmlEngine>
#include <QString>

#include <mutex>

#include "ui/libs/qml_registrations.h"
#include "ui/objects/shell/app_info.h"
#include "ui/objects/shell/context_help.h"
#include "ui/objects/shell/dimensions.h"
#include "ui/objects/shell/message_box.h"
#include "ui/objects/shell/title_bar.h"
#include "ui/objects/shell/visible_overlay.h"

namespace vl::ampora::qt {

namespace {

constexpr const char* kModule = "com.velorine.ampora.Types";

template <class T>
void uncreatable(const char* name, const char* reason) {
  vl::quick::QmlRegistrations::instance().addType(
      qmlRegisterUncreatableType<T>(kModule, 1, 0, name, QString::fromLatin1(reason)));
}

}  // namespace

void registerShellQmlTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    qRegisterMetaType<QVisibleOverlay::ApplicationOverlay>("QVisibleOverlay::ApplicationOverlay");
    qRegisterMetaType<QVisibleOverlay::DialogOverlay>("QVisibleOverlay::DialogOverlay");
    qRegisterMetaType<QVisibleOverlay::StatusOverlay>("QVisibleOverlay::StatusOverlay");
    qRegisterMetaType<QContextHelp::Component>("QContextHelp::Component");
    qRegisterMetaType<QMessageBoxButton>("QMessageBoxButton");
    qRegisterMetaType<QMessageBoxViewModel*>("qt::QMessageBoxViewModel*");
    qRegisterMetaType<QAppInfoViewModel*>("qt::QAppInfoViewModel*");
    qRegisterMetaType<QDimensionsViewModel*>("qt::QDimensionsViewModel*");

    uncreatable<QVisibleOverlay>("QVisibleOverlay", "Provides the VisibleOverlay enum");
    uncreatable<QContextHelp>("QContextHelp", "Provides QContextHelp::Component enum");
    uncreatable<QMessageBoxViewModel>("MessageBoxViewModel", "Provides DialogViewModel QML Type");
    uncreatable<QTitleBar>("QTitleBar", "Provides the QTitleBar::InputChannels enum");
  });
}

}  // namespace vl::ampora::qt
