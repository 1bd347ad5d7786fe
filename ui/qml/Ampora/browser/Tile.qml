import QtQuick 2.15
import QtQuick.Window 2.15
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0
import ComponentColorSchemes 1.0
import ComponentLogos 1.0
import Fonts 1.0

// One component of the component browser: its logo (or its name when it
// has none) on the logo's background colour, an outline that shows
// selection, keyboard focus, press and hover, and a pin button. Pressing
// it prepares a drag that carries the component's name to the rack.
VCTSPanel {
    id: root

    property string componentName: ""
    property color backgroundColor: d.hasLogo && logo.item.logoColorScheme
                                    && logo.item.logoColorScheme.backgroundColor !== undefined
                                    ? logo.item.logoColorScheme.backgroundColor : Glimmar.theme.surface04
    property bool selected: false
    property bool pinned: false
    readonly property bool hasLogo: d.hasLogo
    readonly property bool pointerOver: mouseArea.containsMouse || pinButton.hovered

    signal doubleClicked(int modifiers)
    signal clicked(int modifiers)
    signal dragStarted()
    signal dragFinished()
    signal pin(bool pin)

    padding: 3
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: 120
    implicitHeight: Glimmar.dimensions.size500 + topPadding + bottomPadding

    contentItem: Item {
        id: body

        implicitHeight: Glimmar.dimensions.size500

        Rectangle {
            objectName: "TileOutline"
            anchors.fill: parent
            anchors.margins: -0.5
            radius: Glimmar.dimensions.radius.small
            color: "#000000"

            Rectangle {
                anchors.fill: parent
                anchors.margins: 0.5
                radius: Glimmar.dimensions.radius.small
                color: Qt.lighter(root.backgroundColor, 1.2)

                Rectangle {
                    objectName: "TileBackground"
                    anchors.fill: parent
                    anchors.margins: 0.5
                    radius: Glimmar.dimensions.radius.small
                    color: root.backgroundColor
                }
            }
        }

        Loader {
            id: logo

            objectName: "TileLogo"
            anchors.centerIn: parent
            source: d.logoUrl
            onLoaded: {
                item.centerLogo = true
                item.widthConstraint = Qt.binding(function () { return body.width - 20 })
                item.heightConstraint = Qt.binding(function () { return body.height - 10 })
                item.logoTheme = "componentBrowserTheme"
            }
        }

        Text {
            objectName: "TileName"
            anchors.fill: parent
            anchors.margins: 10
            visible: !d.hasLogo
            text: root.componentName
            textFormat: Text.PlainText
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
            font.family: Fonts.vl_robotoMedium.name
            font.pixelSize: 12
        }

        Image {
            id: dragImage

            objectName: "TileDragImage"
            width: body.width
            height: body.height
            visible: false
            Drag.dragType: Drag.Automatic
            Drag.supportedActions: Qt.MoveAction | Qt.CopyAction
            Drag.hotSpot.x: width / 2
            Drag.hotSpot.y: height / 2
            Drag.mimeData: ({ "application/x-component-name": root.componentName })
            Drag.onDragStarted: root.dragStarted()
            Drag.onDragFinished: {
                dragImage.visible = false
                dragImage.parent = body
                dragImage.x = 0
                dragImage.y = 0
                root.dragFinished()
            }
        }

        MouseArea {
            id: mouseArea

            objectName: "TileMouseArea"
            anchors.fill: parent
            hoverEnabled: true
            drag.target: dragImage
            onPressed: {
                body.grabToImage(function (result) { dragImage.source = result.url })
            }
            onClicked: {
                root.forceActiveFocus(Qt.MouseFocusReason)
                root.clicked(mouse.modifiers)
            }
            onDoubleClicked: root.doubleClicked(mouse.modifiers)
            drag.onActiveChanged: {
                if (!drag.active)
                    return
                var window = root.Window.window
                if (window && window.contentItem) {
                    var position = body.mapToItem(window.contentItem, 0, 0)
                    dragImage.parent = window.contentItem
                    dragImage.x = position.x
                    dragImage.y = position.y
                }
                dragImage.visible = true
                dragImage.Drag.active = true
            }
        }

        Rectangle {
            objectName: "TileFrame"
            anchors.fill: parent
            color: "transparent"
            radius: 4
            border.width: 1
            border.color: d.frameColor
        }

        GlimmarButton {
            id: pinButton

            objectName: "TilePin"
            anchors.left: parent.left
            anchors.top: parent.top
            visible: root.pointerOver || root.pinned
            focusPolicy: Qt.NoFocus
            icon.name: root.pinned ? Glimmar.icons.pin : Glimmar.icons.pinOff
            onClicked: root.pin(!root.pinned)
        }
    }

    QtObject {
        id: d

        readonly property var logoEntry: root.componentName.length > 0 ? ComponentLogos.urls[root.componentName] : undefined
        readonly property string logoUrl: logoEntry && logoEntry.url ? logoEntry.url : ""
        readonly property var logoParts: logo.item ? (logo.item.parts !== undefined ? logo.item.parts
                                                      : logo.item.logoColorScheme ? logo.item.logoColorScheme.logoData
                                                                                  : []) : []
        readonly property bool hasLogo: logoUrl !== "" && logo.status === Loader.Ready && logoParts
                                        && logoParts.length > 0 && !!logoParts[0].source
        readonly property var scheme: ComponentColorSchemes.defaultTheme.componentBrowser
        readonly property color frameColor: root.selected ? scheme.tileOutlineSelected
                                            : root.visualFocus
                                              ? scheme.tileOutlineVisualFocus
                                              : mouseArea.pressed ? scheme.tileOutlineSelected
                                                                  : root.pointerOver ? scheme.tileOutlineHovered
                                                                                 : "transparent"
    }
}
