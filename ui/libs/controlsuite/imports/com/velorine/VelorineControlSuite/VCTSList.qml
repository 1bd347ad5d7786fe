import QtQuick 2.15
import QtQml 2.14
import QtQuick.Window 2.12
import QtQml.Models 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.VelorineControlSuite.private 1.0 as P
import com.velorine.VelorineControlSuite.itemmodelviews 1.0

// The library's list: a ListView inside the library's scroll view, with
// selection kept in an item-selection model and driven by a selection
// behaviour, keyboard navigation of its own (the view's own has no
// multi-selection), item click, double-click and activation signals, and
// optional drag and drop of items. Mouse input goes through the drag area
// under the view; delegates derive from VCTSListItem.
FocusScope {
    id: root

    // Must stay equal to the selection behaviour's modes.
    enum Mode {
        SingleSelection,
        MultiSelection
    }

    enum PositionMode {
        Beginning,
        Center,
        End,
        Visible,
        Contain,
        SnapPosition
    }

    enum SnapMode {
        NoSnap,
        SnapToItem,
        SnapOneItem
    }

    enum HeaderPositioning {
        InlineHeader,
        OverlayHeader,
        PullBackHeader
    }

    enum FooterPositioning {
        InlineFooter,
        OverlayFooter,
        PullBackFooter
    }

    property alias add: view.add
    property alias addDisplaced: view.addDisplaced
    property alias boundsBehavior: view.boundsBehavior
    property alias cacheBuffer: view.cacheBuffer
    property alias contentHeight: view.contentHeight
    property alias contentItem: view.contentItem
    property alias contentWidth: view.contentWidth
    property alias contentX: view.contentX
    property alias contentY: view.contentY
    readonly property alias currentIndex: view.currentIndex
    readonly property alias currentItem: view.currentItem
    readonly property alias currentSection: view.currentSection
    property alias delegate: view.delegate
    property alias displaced: view.displaced
    property alias displayMarginBeginning: view.displayMarginBeginning
    property alias displayMarginEnd: view.displayMarginEnd
    property alias footer: view.footer
    readonly property alias footerItem: view.footerItem
    property alias footerPositioning: view.footerPositioning
    property alias header: view.header
    readonly property alias headerItem: view.headerItem
    property alias headerPositioning: view.headerPositioning
    property alias model: view.model
    property alias move: view.move
    property alias moveDisplaced: view.moveDisplaced
    property alias orientation: view.orientation
    property alias originX: view.originX
    property alias originY: view.originY
    property alias populate: view.populate
    property alias remove: view.remove
    property alias removeDisplaced: view.removeDisplaced
    property alias reuseItems: view.reuseItems
    property alias section: view.section
    property alias snapMode: view.snapMode
    property alias spacing: view.spacing
    property alias scrollBar: scrollView.verticalScrollBar
    property VCTSListDragOptions drag: VCTSListDragOptions {}
    property VCTSSelectionBehaviour selectionBehaviour: P.VCTSListSelectionBehaviour {
        orientation: view.orientation === ListView.Vertical ? P.VCTSListSelectionBehaviour.Vertical
                                                           : P.VCTSListSelectionBehaviour.Horizontal
    }
    property ItemSelectionModel selection: null
    property int selectionMode: VCTSList.SingleSelection

    signal dropped(var drop, int index)
    signal dragStarted()
    signal dragFinished()
    signal itemClicked(int index, int modifiers)
    signal itemRightClicked(int index, int modifiers)
    signal itemDoubleClicked(int index, int modifiers)
    signal itemActivated(int index, int modifiers)

    function forceLayout() { view.forceLayout() }
    function itemAt(x, y) { return view.itemAt(x, y) }
    function indexAt(x, y) { return view.indexAt(x, y) }
    function positionViewAtBeginning() { view.positionViewAtBeginning() }
    function positionViewAtEnd() { view.positionViewAtEnd() }
    function positionViewAtIndex(index, mode) { view.positionViewAtIndex(index, mode) }

    VCTSDragArea {
        id: dragArea

        dragTarget: dragTarget
        dragging: dragTarget.dragging
        dragOptions: root.drag
        itemModelView: view
        selection: root.selectionBehaviour
        onRequestActiveFocus: view.forceActiveFocus(focusReason)
        onItemClicked: {
            if (mouseButton === Qt.LeftButton)
                root.itemClicked(index, mouseModifier)
            else if (mouseButton === Qt.RightButton)
                root.itemRightClicked(index, mouseModifier)
        }
        onItemDoubleClicked: root.itemDoubleClicked(index, mouseModifier)
        onItemActivated: root.itemActivated(index, mouseModifier)
        onPositionViewAtIndex: view.positionViewAtIndex(index, ListView.Contain)

        VCTSScrollView {
            id: scrollView

            anchors.fill: parent
            // On the path of the inner view's initial focus.
            focus: true
            clip: true
            interactive: !dropArea.scrolling

            ListView {
                id: view

                // For the delegates, through the attached view.
                readonly property VCTSSelectionBehaviour selection: root.selectionBehaviour
                // The delegates switch hover off while the content moves.
                readonly property bool scrolling: scrollView.moving

                focus: true
                currentIndex: root.selection ? root.selection.currentIndex.row : -1
                keyNavigationEnabled: false
                Keys.onUpPressed: d.showAnswer(root.selectionBehaviour ? root.selectionBehaviour.keyUpPress(
                                                                             event.modifiers) : -1)
                Keys.onDownPressed: d.showAnswer(root.selectionBehaviour ? root.selectionBehaviour.keyDownPress(
                                                                               event.modifiers) : -1)
                Keys.onLeftPressed: d.showAnswer(root.selectionBehaviour ? root.selectionBehaviour.keyLeftPress(
                                                                               event.modifiers) : -1)
                Keys.onRightPressed: d.showAnswer(root.selectionBehaviour ? root.selectionBehaviour.keyRightPress(
                                                                                event.modifiers) : -1)
                Keys.onReturnPressed: d.activate(event)
                Keys.onEnterPressed: d.activate(event)
            }
        }
    }

    VCTSDropArea {
        id: dropArea

        objectName: "VCTSListDropArea"
        anchors.fill: parent
        keys: root.drag ? root.drag.acceptedKeys : []
        itemModelView: view
        orientation: view.orientation === ListView.Vertical ? Qt.Vertical : Qt.Horizontal
        velocity: root.drag ? root.drag.autoScrollVelocity : 0
        autoScrollBorderSize: !root.drag ? 0 : view.orientation === ListView.Vertical ? root.drag.autoScrollBorderHeight
                                                                                     : root.drag.autoScrollBorderWidth
        dropIndicator: root.drag ? root.drag.dropIndicator : null
        dropIndicatorOrientation: view.orientation === ListView.Vertical ? Qt.Horizontal : Qt.Vertical
        onDropped: {
            view.positionViewAtIndex(index, ListView.Contain)
            root.dropped(drop, index)
        }
    }

    VCTSDragTarget {
        id: dragTarget

        parent: dragActive && root.Window.contentItem ? root.Window.contentItem : root
        dragActive: dragArea.drag.active
        onDragStarted: root.dragStarted()
        onDragFinished: root.dragFinished()
    }

    VCTSItemSlot {
        item: root.drag ? root.drag.delegate : null
    }

    Shortcut {
        sequence: StandardKey.SelectAll
        autoRepeat: false
        enabled: view.activeFocus && root.selectionMode !== VCTSList.SingleSelection
        onActivated: {
            if (root.selectionBehaviour)
                root.selectionBehaviour.selectAll()
        }
    }

    QtObject {
        id: d

        function showAnswer(row) {
            if (row !== -1)
                view.positionViewAtIndex(row, ListView.Contain)
        }

        function activate(event) {
            if (view.currentIndex === -1) {
                event.accepted = false
                return
            }
            root.itemActivated(view.currentIndex, event.modifiers)
        }
    }

    Binding {
        target: root.selectionBehaviour
        property: "model"
        value: root.selection
        when: root.selectionBehaviour !== null && root.selection !== null
        restoreMode: Binding.RestoreBindingOrValue
    }

    Binding {
        target: root.selectionBehaviour
        property: "mode"
        value: root.selectionMode
        when: root.selectionBehaviour !== null
        restoreMode: Binding.RestoreBindingOrValue
    }
}
