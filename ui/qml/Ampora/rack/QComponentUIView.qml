import QtQuick 2.15
import DragHelper 1.0
import Fonts 1.0
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0
import "PanelFallback.js" as PanelFallback

// One row of the rack: loads the panel document of `qComponentUI` and takes
// its height, and handles what concerns the component as a whole: focus,
// selection, the context menu, dragging it (alone or with the rest of the
// selection) to move it, dragging it out sideways to remove it, and the
// insertion highlights the drop area chooses for it.
Item {
    id: root

    property var qComponentUI: null
    property var rack: null
    property var rackComponent: loader.item
    property var componentWidth: rack ? rack.componentWidth + rack.componentButtonsWidth : 726
    // The picture's sideways distance from the row's own place: a shorter
    // way to the left than to the right means removal.
    property bool draggedItemIsOutside: dragImage.x - dragImage.homeX <= -(width / 10)
                                        || dragImage.x - dragImage.homeX >= width / 5
    readonly property bool isDraggedOut: draggedItemIsOutside || (!!qComponentUI && qComponentUI.selected
                                                                  && rackDragOut)
    property int dropHighlightThickness: 0
    property int draggedItemInsertDirection: QRack.None
    property bool rackDragOut: false
    readonly property bool componentDragging: typeof editor !== "undefined" && !!editor
                                              && editor.isComponentDragging === true
    readonly property bool canBeDragged: !!(qComponentUI && qComponentUI.canBeDragged)
    readonly property var rackModel: typeof qRack !== "undefined" ? qRack : null
    readonly property alias dragImage: dragImage
    readonly property alias loader: loader
    // A panel whose document is missing or does not load shows the
    // generated default panel under its own name, so no row stays empty.
    readonly property string templateDocument: "qrc:///Ampora/rack/components/GeneratedComponentTemplate.qml"
    property bool usesTemplate: false

    signal acquireFocus()

    height: loader.height
    visible: qComponentUI ? qComponentUI.visible : false
    onQComponentUIChanged: usesTemplate = false

    Loader {
        id: loader

        objectName: "panelLoader"
        anchors.left: parent.left
        width: root.componentWidth
        height: item ? item.height : 0
        source: !root.qComponentUI || !root.qComponentUI.qmlPath ? ""
                : root.usesTemplate ? root.templateDocument : root.qComponentUI.qmlPath
        onStatusChanged: {
            if (status !== Loader.Error || !root.qComponentUI)
                return
            const name = root.qComponentUI.name
            if (root.usesTemplate) {
                PanelFallback.reportOnce(source, "Rack: the generated panel could not be loaded for " + name)
                return
            }
            PanelFallback.reportOnce(source, "Rack: the panel document " + source + " could not be loaded; " + name
                                     + " shows the generated panel")
            // Not from inside the change of `source` that failed.
            Qt.callLater(() => { root.usesTemplate = true })
        }
        onLoaded: {
            item.width = Qt.binding(() => root.componentWidth)
            if (item.qComponentUI !== undefined)
                item.qComponentUI = Qt.binding(() => root.qComponentUI)
            if (item.rack !== undefined)
                item.rack = Qt.binding(() => root.rack)
            if (root.qComponentUI && typeof editor !== "undefined" && editor && editor.messageBoxViewModel)
                root.qComponentUI.setMessageBoxViewModel(editor.messageBoxViewModel)
        }
    }

    // Under the panel's own controls, above nothing else: presses the panel
    // does not take select, drag and open menus.
    MouseArea {
        id: mouseArea

        property bool moved: false
        property bool unselectOnRelease: false

        objectName: "componentMouseArea"
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: root.canBeDragged ? dragImage : null
        drag.smoothed: false
        drag.minimumY: root.rack ? root.rack.y - root.height / 2 + root.rack.rackPadding : -Infinity
        drag.maximumY: root.rack ? root.rack.draggableHeight - root.height / 2 - root.rack.rackPadding : Infinity
        drag.minimumX: -root.width / 2
        drag.maximumX: root.width / 2

        onPressed: {
            root.acquireFocus()
            const ctrl = (mouse.modifiers & Qt.ControlModifier) !== 0
            const shift = (mouse.modifiers & Qt.ShiftModifier) !== 0
            if (mouse.button === Qt.LeftButton && root.canBeDragged) {
                if (typeof editor !== "undefined" && editor)
                    editor.setDragMouseCursor()
                if (!root.qComponentUI.selected) {
                    root.rackModel.setComponentSelection(root.qComponentUI, ctrl, shift)
                    unselectOnRelease = false
                } else {
                    unselectOnRelease = true
                }
                moved = false
                if (root.rackModel.multipleComponentsSelected()) {
                    dragImage.source = ""
                } else {
                    const scale = typeof viewScaleFactor !== "undefined" && viewScaleFactor > 0 ? viewScaleFactor : 1
                    root.grabToImage(function(result) {
                        dragImage.source = result.url
                    }, Qt.size(dragImage.width * scale, dragImage.height * scale))
                }
                dragImage.visible = true
            } else if (mouse.button === Qt.RightButton && root.qComponentUI && !root.qComponentUI.selected) {
                root.rackModel.setComponentSelection(root.qComponentUI, ctrl, shift)
            }
        }

        onPositionChanged: {
            if (!(mouse.buttons & Qt.LeftButton) || !root.canBeDragged)
                return
            moved = true
            if (drag.active && root.rack)
                DragHelper.dimensions = dragImage.mapToItem(root.rack, 0, 0, dragImage.width, dragImage.height)
        }

        drag.onActiveChanged: {
            if (drag.active)
                dragImage.Drag.active = true
            DragHelper.dragging = drag.active
            DragHelper.source = drag.active ? root : null
        }

        onReleased: {
            if (mouse.button === Qt.LeftButton && root.canBeDragged) {
                if (!moved && root.qComponentUI.selected && unselectOnRelease)
                    root.rackModel.setComponentSelection(root.qComponentUI,
                                                         (mouse.modifiers & Qt.ControlModifier) !== 0,
                                                         (mouse.modifiers & Qt.ShiftModifier) !== 0)
                if (typeof editor !== "undefined" && editor)
                    editor.setStandardMouseCursor()
                const outside = root.draggedItemIsOutside
                if (dragImage.Drag.active) {
                    if (outside)
                        dragImage.Drag.cancel()
                    else
                        dragImage.Drag.drop()
                }
                if (outside)
                    root.rackModel.removeSelectedComponents()
                dragImage.visible = false
                dragImage.parent = root
                dragImage.homeX = 0
                dragImage.x = 0
                dragImage.y = 0
                dragImage.source = ""
                DragHelper.dragging = false
            } else if (mouse.button === Qt.RightButton && root.rackModel) {
                root.rackModel.showMenu(root.qComponentUI)
            }
        }

        onWheel: {
            if (typeof editor !== "undefined" && editor)
                editor.startRackScrolling()
            wheel.accepted = false
        }
    }

    // Dims every selected view while the drag means removal.
    Rectangle {
        objectName: "removalDimmer"
        x: -5
        y: -1
        width: root.width + 15
        height: root.height + 2
        color: "#ee121212"
        visible: root.isDraggedOut && root.componentDragging
    }

    ComponentDropHighlight {
        objectName: "beforeHighlight"
        x: -2
        width: root.width + 4
        height: root.dropHighlightThickness
        anchors.bottom: loader.top
        highlighted: visible
        visible: root.draggedItemInsertDirection === QRack.InsertBefore && !root.draggedItemIsOutside
                 && root.componentDragging && !root.rackDragOut
    }

    ComponentDropHighlight {
        objectName: "afterHighlight"
        x: -2
        width: root.width + 4
        height: root.dropHighlightThickness
        anchors.top: loader.bottom
        highlighted: visible
        visible: root.draggedItemInsertDirection === QRack.InsertAfter && !root.draggedItemIsOutside
                 && root.componentDragging && !root.rackDragOut
    }

    ComponentDropHighlight {
        objectName: "overHighlight"
        x: -2
        y: -2
        width: root.width + 4
        height: root.height + 4
        opacity: 1
        highlighted: visible
        visible: root.draggedItemInsertDirection === QRack.Replace && !root.draggedItemIsOutside
                 && root.componentDragging
    }

    // The picture that travels with the drag. While the drag is active it
    // lives in the rack view, so it moves over the whole rack; its x there
    // tells whether the drag means removal.
    Image {
        id: dragImage

        readonly property var draggedQComponentUI: root.qComponentUI
        readonly property alias draggedItemIsOutside: root.draggedItemIsOutside
        readonly property bool dragActive: Drag.active
        property real homeX: 0

        objectName: "dragImage"
        width: root.width
        height: root.height
        visible: false
        opacity: 0.9
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2
        Drag.keys: ["ComponentDrag"]
        Drag.source: dragImage

        onDragActiveChanged: {
            if (dragActive && root.rack) {
                const p = mapToItem(root.rack, 0, 0)
                parent = root.rack
                homeX = p.x
                x = p.x
                y = p.y
            }
        }

        Rectangle {
            objectName: "multipleSelectionPlate"
            anchors.fill: parent
            color: "#888888"
            visible: dragImage.visible && dragImage.dragActive && !!root.rackModel
                     && root.rackModel.multipleComponentsSelected()

            Text {
                anchors.centerIn: parent
                text: qsTr("Multiple components selected")
                color: "black"
                font.family: Fonts.vl_robotoMedium.name
                font.pixelSize: 14
            }
        }

        Rectangle {
            objectName: "dragOutline"
            anchors.fill: parent
            visible: dragImage.dragActive
            color: root.isDraggedOut ? "#cc331212" : "#15ffffff"
            border.color: "#000000"
            border.width: root.isDraggedOut ? 4 : 3

            Rectangle {
                anchors.fill: parent
                color: "transparent"
                border.color: root.isDraggedOut ? "#ff0000" : "#e9a602"
                border.width: root.isDraggedOut ? 3 : 2
            }
        }

        Text {
            objectName: "removeSign"
            anchors.centerIn: parent
            visible: root.isDraggedOut
            text: Glimmar.icons.trash
            color: "#ee1111"
            font.family: Glimmar.icons.fontFamily
            font.pixelSize: 40
        }
    }
}
