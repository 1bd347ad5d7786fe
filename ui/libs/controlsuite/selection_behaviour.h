#pragma once

// The selection rules of the control library's list and grid documents.
// A behaviour works on a Qt item selection model supplied by the
// application (QML ItemSelectionModel) and on the item model behind it: the
// documents' drag area reports presses and releases on rows, their key
// handlers report arrow keys, and the behaviour changes the selection and
// the current index and answers with the row the view should scroll into
// view.
//
// - `SelectionBehaviour` (QML `VCTSSelectionBehaviour`, not creatable): the
//   interface the documents declare their `selectionBehaviour` with.
// - `DefaultSelectionBehaviourBase`: the shared state, the mouse rules and
//   moving forward and backward by n rows; its arrow keys answer -1.
// - `ListSelectionBehaviour`, `GridSelectionBehaviour` (private
//   `VCTSListSelectionBehaviour`, `VCTSGridSelectionBehaviour`): map the
//   arrow keys to the moves.
//
// Rows are rows of the item model's root; every index made or selected is
// in column 0. The current index is the anchor of range selection, not a
// moving cursor. Until a selection model with an item model is set, every
// operation changes nothing and answers false or -1; so do rows outside the
// model. The behaviour owns neither model. User-interface thread only.

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVector>

namespace velorine_control_suite {

// The type name `count` is declared with (an alias of int that the plug-in
// registers before any behaviour is used from QML).
using qsizetype_compat = int;

class SelectionBehaviour : public QObject {
  Q_OBJECT
  Q_PROPERTY(QItemSelectionModel* model READ model WRITE setModel NOTIFY modelChanged FINAL)
  Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged FINAL)
  Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY hasSelectionChanged FINAL)
  Q_PROPERTY(qsizetype_compat count READ count NOTIFY countChanged FINAL)

 public:
  // The list and grid documents mirror these values in their own `Mode`.
  enum Mode { SingleSelection = 0, MultiSelection = 1 };
  Q_ENUM(Mode)

  explicit SelectionBehaviour(QObject* parent = nullptr);

  virtual QItemSelectionModel* model() const = 0;
  virtual void setModel(QItemSelectionModel* model) = 0;
  virtual Mode mode() const = 0;
  virtual void setMode(Mode mode) = 0;
  virtual bool hasSelection() const = 0;
  virtual qsizetype_compat count() const = 0;

  // True when the selection changed and the view should show `row`.
  // `button` is a Qt::MouseButton, `modifiers` Qt::KeyboardModifiers bits.
  Q_INVOKABLE bool mousePress(int row, int button, int modifiers);
  Q_INVOKABLE bool mouseRelease(int row, int button, int modifiers);
  // The row that became current, or -1 for no move.
  Q_INVOKABLE int keyDownPress(int modifiers);
  Q_INVOKABLE int keyUpPress(int modifiers);
  Q_INVOKABLE int keyRightPress(int modifiers);
  Q_INVOKABLE int keyLeftPress(int modifiers);
  // Whether the selection model selects the item model's index (index, 0).
  Q_INVOKABLE virtual bool isSelected(int index) const = 0;
  Q_INVOKABLE virtual void selectAll() = 0;
  Q_INVOKABLE virtual void deselectAll() = 0;

 signals:
  void countChanged();
  void dataModelChanged();
  void hasSelectionChanged();
  void modeChanged();
  void modelChanged();

 protected:
  // Whether a selection model with an item model is set; the public mouse
  // and key methods call the operations below only then.
  virtual bool isReady() const = 0;

  virtual bool onMousePress(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) = 0;
  virtual bool onMouseRelease(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) = 0;
  virtual int onKeyDown(Qt::KeyboardModifiers modifiers) = 0;
  virtual int onKeyUp(Qt::KeyboardModifiers modifiers) = 0;
  virtual int onKeyRight(Qt::KeyboardModifiers modifiers) = 0;
  virtual int onKeyLeft(Qt::KeyboardModifiers modifiers) = 0;
};

class DefaultSelectionBehaviourBase : public SelectionBehaviour {
  Q_OBJECT

 public:
  explicit DefaultSelectionBehaviourBase(QObject* parent = nullptr);

  QItemSelectionModel* model() const override { return selectionModel_; }
  void setModel(QItemSelectionModel* model) override;
  Mode mode() const override { return mode_; }
  void setMode(Mode mode) override;
  bool hasSelection() const override { return hasSelection_; }
  // The selection model's number of selected indexes (0 without one).
  qsizetype_compat count() const override;

  bool isSelected(int index) const override;
  // With MultiSelection only: row 0 becomes current, every row selected.
  void selectAll() override;
  // Clears the selection and the current index.
  void deselectAll() override;

 protected:
  bool isReady() const override;

  bool onMousePress(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
  bool onMouseRelease(int row, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) override;
  int onKeyDown(Qt::KeyboardModifiers modifiers) override;
  int onKeyUp(Qt::KeyboardModifiers modifiers) override;
  int onKeyRight(Qt::KeyboardModifiers modifiers) override;
  int onKeyLeft(Qt::KeyboardModifiers modifiers) override;

  // Moves the selection n rows towards the end (forward) or the beginning;
  // Shift with MultiSelection grows or shrinks the anchor's run instead.
  // Answers the row to show, or -1.
  int moveForward(Qt::KeyboardModifiers modifiers, int n);
  int moveBackward(Qt::KeyboardModifiers modifiers, int n);

 private:
  // The first and last index of a run, in the column of its index.
  struct Run {
    QModelIndex start;
    QModelIndex end;
  };

  // The current index when valid, else the first selected index, else an
  // invalid index.
  QModelIndex anchor() const;
  // The run of selected indexes that holds `index`; an index that is not
  // selected (outside code made an unselected row current) is a run of its
  // own.
  Run runOf(const QModelIndex& index) const;
  // Position of `index` among the selected indexes, or -1.
  int entryOf(const QModelIndex& index) const;
  QModelIndex rowIndex(int row, int column = 0) const;
  int rowCount() const;
  void selectRows(const QModelIndex& a, const QModelIndex& b, QItemSelectionModel::SelectionFlags command);

  void updateState();
  void updateDataModel();
  void rebuildIndexes();
  void maintainIndexes(const QItemSelection& selected, const QItemSelection& deselected);
  void sortIndexes();
  void connectDataModel();
  void selectionModelDestroyed();

  QPointer<QItemSelectionModel> selectionModel_;
  QPointer<QAbstractItemModel> dataModel_;
  Mode mode_ = SingleSelection;
  bool hasSelection_ = false;
  int count_ = 0;
  // Every selected index, sorted by row, column, internal id and model.
  QVector<QPersistentModelIndex> selected_;
  // The last press selected its own row (read by the release).
  bool pressSelected_ = false;
};

class ListSelectionBehaviour : public DefaultSelectionBehaviourBase {
  Q_OBJECT
  Q_PROPERTY(Orientation orientation READ orientation WRITE setOrientation NOTIFY orientationChanged FINAL)

 public:
  enum Orientation { Horizontal = 0, Vertical = 1 };
  Q_ENUM(Orientation)

  explicit ListSelectionBehaviour(QObject* parent = nullptr);

  Orientation orientation() const { return orientation_; }
  void setOrientation(Orientation orientation);

 signals:
  void orientationChanged();

 protected:
  int onKeyDown(Qt::KeyboardModifiers modifiers) override;
  int onKeyUp(Qt::KeyboardModifiers modifiers) override;
  int onKeyRight(Qt::KeyboardModifiers modifiers) override;
  int onKeyLeft(Qt::KeyboardModifiers modifiers) override;

 private:
  Orientation orientation_ = Vertical;
};

class GridSelectionBehaviour : public DefaultSelectionBehaviourBase {
  Q_OBJECT
  Q_PROPERTY(Flow flow READ flow WRITE setFlow NOTIFY flowChanged FINAL)
  Q_PROPERTY(int selectionStride READ selectionStride WRITE setSelectionStride NOTIFY selectionStrideChanged FINAL)

 public:
  enum Flow { LeftToRight = 0, TopToBottom = 1 };
  Q_ENUM(Flow)

  explicit GridSelectionBehaviour(QObject* parent = nullptr);

  Flow flow() const { return flow_; }
  void setFlow(Flow flow);
  // Items per row (LeftToRight) or per column (TopToBottom). Moves treat a
  // stride below 1 as 1: a grid narrower than one cell still shows one item
  // per row.
  int selectionStride() const { return selectionStride_; }
  void setSelectionStride(int stride);

 signals:
  void flowChanged();
  void selectionStrideChanged();

 protected:
  int onKeyDown(Qt::KeyboardModifiers modifiers) override;
  int onKeyUp(Qt::KeyboardModifiers modifiers) override;
  int onKeyRight(Qt::KeyboardModifiers modifiers) override;
  int onKeyLeft(Qt::KeyboardModifiers modifiers) override;

 private:
  int stride() const { return selectionStride_ < 1 ? 1 : selectionStride_; }

  Flow flow_ = LeftToRight;
  int selectionStride_ = 1;
};

}  // namespace velorine_control_suite
