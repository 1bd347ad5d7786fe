import QtQuick 2.12
import QtQuick.Controls 1.4
import QtQuick.Controls.Styles 1.4
import ComponentColorSchemes 1.0
import DragHelper 1.0
import VLQuick.Shapes 0.1
import com.velorine.ampora.Types 1.0
import com.velorine.Glimmar 1.0
import ".."

// The rack: one scrolling column of component views, one per row of
// `qRack`, with the macro panel pinned below. Components are selected,
// reordered, dropped from the browser and dragged out to be removed here;
// the column scrolls by itself while a drag reaches beyond its upper or
// lower edge and after the browser added a component.
Item {
    id: root

    readonly property var rackModel: typeof qRack !== "undefined" ? qRack : null
    readonly property var header: typeof qRackHeader !== "undefined" ? qRackHeader : null
    readonly property var editorObject: typeof editor !== "undefined" ? editor : null

    readonly property color rackBackgroundColor: ComponentColorSchemes.rackBackground
    readonly property int componentWidth: 704
    readonly property int componentButtonsWidth: 22
    readonly property int rackSpacing: 2
    readonly property int rackPadding: 2 * rackSpacing
    readonly property int minComponentHeight: 39
    readonly property int draggableHeight: scrollView.height
    readonly property bool componentDragOut: DragHelper.source ? DragHelper.source.draggedItemIsOutside === true
                                                               : false
    property bool shouldScrollToComponent: false
    readonly property bool fastFlick: dropArea.setDragHelperInternally
    readonly property int flickVelocity: fastFlick ? 400 : 50
    readonly property real flickScaleFactor: -0.25
    property bool flicking: false
    readonly property int rowCount: rackModel ? rackModel.rowCount : 0
    readonly property var flickable: scrollView.flickableItem
    readonly property alias componentColumn: componentColumn
    readonly property alias autoScrollTimer: autoScrollTimer
    readonly property alias dropArea: dropArea
    readonly property alias scrollView: scrollView
    readonly property alias macroPane: macroPane

    signal acquireFocus()

    focus: true
    width: editorObject && editorObject.dimensions ? editorObject.dimensions.rackWidth : 768

    QtObject {
        id: pending

        property int newlyAddedComponentsFirstIndex: -1
        property int newlyAddedComponentsLastIndex: -1
    }
    readonly property alias pendingIndices: pending

    // Grabs the whole column (every view, not only the visible part) and
    // writes it to `filepath` when the grab completes. Answers whether the
    // grab started; a failed write is logged.
    function saveImage(filepath) {
        return componentColumn.grabToImage(function(result) {
            if (!result.saveToFile(filepath))
                console.warn("Could not save rack image: " + filepath)
        })
    }

    function scrollToTop() {
        scrollAnimation.stop()
        scrollView.flickableItem.contentY = 0
    }

    function scrollToBottom() {
        scrollAnimation.stop()
        scrollView.flickableItem.contentY = scrollView.flickableItem.contentHeight
    }

    function resetNewlyAddedComponentIndices() {
        pending.newlyAddedComponentsFirstIndex = -1
        pending.newlyAddedComponentsLastIndex = -1
    }

    function smoothScrollTo(y) {
        scrollAnimation.stop()
        scrollAnimation.to = y
        scrollAnimation.start()
    }

    // After the column placed a component the browser just added: brings
    // the new views into sight.
    function scrollToNewComponents() {
        const first = pending.newlyAddedComponentsFirstIndex
        const last = pending.newlyAddedComponentsLastIndex
        resetNewlyAddedComponentIndices()
        if (first < 0)
            return
        const firstView = repeater.itemAt(first)
        const lastView = repeater.itemAt(Math.max(first, last))
        if (!firstView || !lastView)
            return
        const f = scrollView.flickableItem
        const firstY = firstView.mapToItem(f.contentItem, 0, 0).y
        const lastBottom = lastView.mapToItem(f.contentItem, 0, 0).y + lastView.height
        if (firstY < f.contentY)
            smoothScrollTo(firstY)
        else if (lastBottom > f.contentY + f.height)
            smoothScrollTo(Math.max(0, lastBottom - f.height))
    }

    Connections {
        target: root.shouldScrollToComponent ? root.rackModel : null
        ignoreUnknownSignals: true
        function onComponentsAdded(first, last) {
            pending.newlyAddedComponentsFirstIndex = first
            pending.newlyAddedComponentsLastIndex = last
        }
    }

    // Takes only what no component view takes: the gaps, the margins and
    // the space below the last view.
    MouseArea {
        objectName: "rackMouseArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onPressed: root.acquireFocus()
        onReleased: {
            if (!root.rackModel)
                return
            if (mouse.button === Qt.RightButton)
                root.rackModel.showMenu(null)
            else if (mouse.button === Qt.LeftButton)
                root.rackModel.resetComponentSelection()
        }
        onWheel: {
            if (root.editorObject)
                root.editorObject.startRackScrolling()
            wheel.accepted = false
        }
    }

    Rectangle {
        objectName: "rackBackground"
        anchors.fill: parent
        color: root.rackBackgroundColor
    }

    ScrollView {
        id: scrollView

        objectName: "rackScrollView"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: macroPane.top
        horizontalScrollBarPolicy: Qt.ScrollBarAlwaysOff
        style: CommonScrollViewStyle { }
        flickableItem.boundsBehavior: Flickable.StopAtBounds
        flickableItem.flickableDirection: Flickable.VerticalFlick
        flickableItem.interactive: false

        Column {
            id: componentColumn

            objectName: "componentColumn"
            spacing: 2
            topPadding: 4
            bottomPadding: 4
            leftPadding: root.rackPadding + 8

            onPositioningComplete: {
                if (root.shouldScrollToComponent) {
                    root.scrollToNewComponents()
                    root.shouldScrollToComponent = false
                }
            }

            Repeater {
                id: repeater

                model: root.rackModel

                QComponentUIView {
                    rack: root
                    width: root.componentWidth + root.componentButtonsWidth
                    dropHighlightThickness: componentColumn.spacing
                    qComponentUI: model.qComponentUIRole
                    rackDragOut: root.componentDragOut
                    onAcquireFocus: root.acquireFocus()
                }
            }
        }
    }

    ComponentDropArea {
        id: dropArea

        objectName: "rackDropArea"
        x: scrollView.x
        y: scrollView.y
        width: scrollView.viewport.width
        height: scrollView.viewport.height
        flickableItem: scrollView.flickableItem
        layoutItem: componentColumn
        minComponentHeight: 39

        Rectangle {
            objectName: "emptyRackInsertionLine"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.topMargin: 2
            anchors.leftMargin: 12
            width: 726
            height: 2
            color: "transparent"
            border.color: ComponentColorSchemes.colors.orange
            border.width: 2
            visible: root.rowCount === 0 && !!root.editorObject && root.editorObject.isComponentDragging === true
        }
    }

    Item {
        id: macroPane

        objectName: "macroPane"
        readonly property bool shown: !!root.header && root.header.macrosVisible === true
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        visible: shown
        height: shown && macroView.visible ? macroView.height + 2 : 0

        QComponentUIView {
            id: macroView

            objectName: "macroView"
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: 2
            visible: macroPane.shown && !!qComponentUI
            rack: root
            componentWidth: 738
            dropHighlightThickness: 2
            qComponentUI: root.rackModel ? root.rackModel.macrosQComponentUI : null
            rackDragOut: root.componentDragOut
            onAcquireFocus: root.acquireFocus()
        }
    }

    GradientRectangle {
        id: topShadow

        objectName: "topShadow"
        x: 12
        y: 0
        width: parent.width
        height: 8
        visible: root.rowCount > 0
        color: root.rackBackgroundColor
        gradientColor: "#00121212"
        gradient: "linear"
        gradientAngle: 90
        gradientDither: 0.01
        gradientMapping: "sine"
        gradientScale: 0.5
        gradientPoint: Qt.point(0.5, 0.25)
    }

    GradientRectangle {
        objectName: "bottomShadow"
        x: topShadow.x
        y: scrollView.height - 6
        width: parent.width
        height: 6
        rotation: 180
        visible: root.rowCount > 0
        color: root.rackBackgroundColor
        gradientColor: "#00121212"
        gradient: "linear"
        gradientAngle: 90
        gradientDither: 0.01
        gradientMapping: "sine"
        gradientScale: 0.5
        gradientPoint: Qt.point(0.5, 0.25)
    }

    NumberAnimation {
        id: scrollAnimation

        target: scrollView.flickableItem
        property: "contentY"
        duration: 300
        easing.type: Easing.InOutQuad
    }

    // Flicks while a drag reaches beyond the scroll area's upper or lower
    // edge; stops the content once the dragged item is back inside.
    Timer {
        id: autoScrollTimer

        interval: 50
        repeat: true
        running: DragHelper.dragging && !(scrollView.flickableItem.atYBeginning && scrollView.flickableItem.atYEnd)
        onTriggered: root.autoScrollTick()
        onRunningChanged: if (!running && root.flicking) { root.flicking = false; scrollView.flickableItem.cancelFlick() }
    }

    // The flick velocity for the dragged item's overshoot beyond the upper
    // (positive) or lower edge (negative); 0 while it is inside or the
    // content is at that end already.
    function autoScrollVelocity() {
        const f = scrollView.flickableItem
        if (!f.atYBeginning && DragHelper.top < 0)
            return flickVelocity * DragHelper.top * flickScaleFactor
        if (!f.atYEnd && DragHelper.bottom > scrollView.height)
            return flickVelocity * (DragHelper.bottom - scrollView.height) * flickScaleFactor
        return 0
    }

    function autoScrollTick() {
        const f = scrollView.flickableItem
        const velocity = autoScrollVelocity()
        if (velocity !== 0) {
            flicking = true
            f.flick(0, velocity)
        } else if (flicking) {
            flicking = false
            f.cancelFlick()
        }
    }
}
