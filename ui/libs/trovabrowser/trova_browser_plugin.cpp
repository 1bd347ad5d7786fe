#include "ui/libs/trovabrowser/trova_browser_plugin.h"

#include <QtQml>

#include "ui/libs/qml_registrations.h"
#include "ui/libs/trovabrowser/tag_summary_proxy_list_model.h"
#include "ui/libs/trovabrowser/trova_browser_qml.h"

namespace trovabrowser {

TrovaBrowserPlugin::TrovaBrowserPlugin(QObject* parent) : QQmlExtensionPlugin(parent) {
  initTrovaBrowserQmlResources();
}

void TrovaBrowserPlugin::registerTypes(const char* uri) {
  // Taken back when the module's code goes.
  vl::quick::QmlRegistrations::instance().addType(
      qmlRegisterType<TagSummaryProxyListModel>(uri, 1, 0, "TagSummaryProxyListModel"));
}

}  // namespace trovabrowser
