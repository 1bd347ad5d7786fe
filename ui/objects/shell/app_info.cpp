#include "ui/objects/shell/app_info.h"

#include <QQmlEngine>

#include "host/shell/app/product_identity.h"
#include "ui/objects/shell/shell_settings.h"

namespace vl::ampora::qt {

QAppInfoViewModel::QAppInfoViewModel(QObject* parent)
    : QObject(parent),
      version_(aboutVersionText()),
      processorType_(QStringLiteral("x64")),
      credits_(creditsText()),
      standalone_(isStandaloneApplication()) {
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QAppInfoViewModel::~QAppInfoViewModel() = default;

QString QAppInfoViewModel::copyrightString() const {
  return tr("Copyright %1 the Ampora 6 maintainers and contributors.\nAll rights reserved.")
      .arg(QString::fromUtf8(VL::ORA::APP::kProductYear));
}

void QAppInfoViewModel::setSoundDesignMode(bool on) {
  if (on == soundDesignMode_) return;
  soundDesignMode_ = on;
  emit isSoundDesignModeChanged();
}

}  // namespace vl::ampora::qt
