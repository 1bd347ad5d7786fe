#pragma once

// What the About overlay and a few layout decisions need to know about the
// application (the editor's property `appInfo`): the version text, the
// processor type, the credits, the legal notice, whether the process is the
// standalone application and whether sound design mode is on.
//
// The version and the credits are made once, at construction: the version
// names the plug-in format the process runs as ("6.3.0 (R0) VST" in the
// plug-in), and the credits list each group of names in an order of its own
// (shuffled anew for every editor), headings in place.
//
// User-interface thread only.

#include <QObject>
#include <QString>

namespace vl::ampora::qt {

class QAppInfoViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString version READ version CONSTANT)
  Q_PROPERTY(QString processorType READ processorType CONSTANT)
  Q_PROPERTY(QString credits READ credits CONSTANT)
  Q_PROPERTY(QString copyrightString READ copyrightString CONSTANT)
  Q_PROPERTY(bool isStandalone READ isStandalone CONSTANT)
  Q_PROPERTY(bool isSoundDesignMode READ isSoundDesignMode NOTIFY isSoundDesignModeChanged)

 public:
  explicit QAppInfoViewModel(QObject* parent = nullptr);
  ~QAppInfoViewModel() override;

  QString version() const { return version_; }
  QString processorType() const { return processorType_; }
  QString credits() const { return credits_; }
  // Two lines; the first names the product's year.
  QString copyrightString() const;
  bool isStandalone() const { return standalone_; }
  bool isSoundDesignMode() const { return soundDesignMode_; }
  // Stores a changed flag and announces it.
  void setSoundDesignMode(bool on);

 signals:
  void isSoundDesignModeChanged();

 private:
  QString version_;
  QString processorType_;
  QString credits_;
  bool standalone_ = false;
  bool soundDesignMode_ = false;
};

}  // namespace vl::ampora::qt
