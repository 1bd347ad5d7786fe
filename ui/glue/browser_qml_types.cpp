#include "ui/glue/browser_qml_types.h"

#include <QQmlEngine>
#include <QString>

#include <mutex>

#include "ui/browser/filter_stack_view_model.h"
#include "ui/browser/list_model_helpers.h"
#include "ui/browser/result_list_view_model.h"
#include "ui/browser/string_edit.h"
#include "ui/browser/user_spaces_view_model.h"
#include "ui/glue/ui_types.h"
#include "ui/libs/qml_registrations.h"

namespace vl::ampora::qt {

namespace {

std::once_flag g_browserTypesOnce;

void record(int id) { vl::quick::QmlRegistrations::instance().addType(id); }

template <typename T>
void uncreatable(const char* name) {
  record(qmlRegisterUncreatableType<T>(kUiTypesModule, kUiTypesMajor, kUiTypesMinor, name,
                                       QStringLiteral("Made by the browser model")));
}

}  // namespace

void registerBrowserQmlTypes() {
  std::call_once(g_browserTypesOnce, [] {
    record(qmlRegisterType<QItemModelInfo>(kUiTypesModule, kUiTypesMajor, kUiTypesMinor, "ItemModelInfo"));
    record(qmlRegisterType<QBrowserStringValidator>(kUiTypesModule, kUiTypesMajor, kUiTypesMinor,
                                                    "BrowserStringValidator"));
    uncreatable<QBrowserFilterStackViewModel>("BrowserFilterStackViewModel");
    uncreatable<QBrowserAccordionViewModel>("BrowserAccordionViewModel");
    uncreatable<QBrowserTagCloudViewModel>("BrowserTagCloudViewModel");
    uncreatable<QBrowserUserSpacesViewModel>("BrowserUserSpacesViewModel");
    uncreatable<QBrowserContextMenuViewModel>("BrowserContextMenuViewModel");
    uncreatable<QBrowserResultListViewModel>("BrowserListModel");
    uncreatable<QBrowserSelectionModel>("BrowserSelectionModel");
    uncreatable<QBrowserStringEditModel>("BrowserStringEditModel");
    uncreatable<UserEditableString>("UserEditableString");
    uncreatable<UserEditableBool>("UserEditableBool");
  });
}

}  // namespace vl::ampora::qt
