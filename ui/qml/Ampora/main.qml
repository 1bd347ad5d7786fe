import QtQuick 2.12
import QtQuick.Layouts 1.12
import QtQuick.Controls 2.12
import ComponentColorSchemes 1.0
import com.velorine.ampora.Types 1.0
import Fonts 1.0
import com.velorine.Glimmar 1.0
import com.velorine.Utilities 1.0

// The editor's main window: the title bar, the browser column, the rack
// frame with the rack header and the rack, the height grip, a debug line and
// the overlay layer. The content is laid out at its unscaled size and
// scaled by the view scale factor about the top-left corner. While any
// overlay is open the main frame is disabled and veiled.
FocusScope {
    id: root
    objectName: "qmlMain"

    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    readonly property var dimensions: editorObject && editorObject.dimensions ? editorObject.dimensions : null
    readonly property var visibleOverlay: typeof qVisibleOverlay !== "undefined" ? qVisibleOverlay : null
    readonly property var browserModel: typeof qBrowserModel !== "undefined" ? qBrowserModel : null
    readonly property var keyboardHandler: typeof qKeyboardHandler !== "undefined" ? qKeyboardHandler : null
    property real viewScaleFactor: dimensions ? dimensions.viewScaleFactor : 1
    readonly property color backgroundColor: ComponentColorSchemes[editorObject ? editorObject.currentTheme : "defaultTheme"]
                                             .defaultPanelColor
    // True while no overlay of any kind is open.
    readonly property bool noOverlay: !visibleOverlay
                                      || (visibleOverlay.dialogOverlay === QVisibleOverlay.NoDialogOverlay
                                          && visibleOverlay.applicationOverlay === QVisibleOverlay.NoApplicationOverlay
                                          && visibleOverlay.statusOverlay === QVisibleOverlay.NoStatusOverlay
                                          && visibleOverlay.confirmationOverlay
                                             === QVisibleOverlay.NoConfirmationOverlay)
    readonly property alias mainFrame: mainFrame
    readonly property alias rackLoader: rackLoader
    readonly property alias rackFrame: rackFrame

    width: dimensions ? dimensions.width : 1110
    height: dimensions ? dimensions.height : 780
    scale: viewScaleFactor
    transformOrigin: Item.TopLeft

    // The document at `path` (relative to this one) when it can be loaded,
    // else "" with a line in the log: the loader then stays empty and the
    // window keeps working on the background.
    function documentIfPresent(path) {
        const component = Qt.createComponent(path, Component.PreferSynchronous)
        if (component.status === Component.Error) {
            console.info("main window: no document " + path)
            return ""
        }
        return path
    }

    function reloadQml() {
        console.log("reloading qml")
        titleBarLoader.source = ""
        titleBarLoader.source = documentIfPresent("TitleBar.qml")
        rackLoader.source = ""
        rackLoader.source = documentIfPresent("rack/Rack.qml")
        overlayLoader.source = ""
        overlayLoader.source = documentIfPresent("OverlayLayer.qml")
    }

    function saveRackImage(filepath) {
        return rackLoader.item ? rackLoader.item.saveImage(filepath) : false
    }

    function maximizeRack() {
        if (typeof qRack !== "undefined" && qRack)
            qRack.maximizeRack()
    }

    function minimizeRack() {
        if (typeof qRack !== "undefined" && qRack)
            qRack.minimizeRack()
    }

    function grantFocusToRack() {
        rackLoader.focus = true
        if (rackLoader.item)
            rackLoader.item.focus = true
        rackLoader.forceActiveFocus()
        if (keyboardHandler)
            keyboardHandler.enabled = true
    }

    Component.onCompleted: {
        if (editorObject && editorObject.reloadQml)
            editorObject.reloadQml.connect(reloadQml)
    }

    OverlayScaler {
        overlay: root.Overlay.overlay
        scale: root.viewScaleFactor
    }

    FocusScope {
        id: mainFrame
        objectName: "mainFrame"

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: debugLine.visible ? debugLine.top : parent.bottom
        enabled: root.noOverlay
        focus: enabled

        Loader {
            id: titleBarLoader
            objectName: "titleBarLoader"

            anchors.left: parent.left
            anchors.top: parent.top
            width: root.width
            height: 40
            source: "TitleBar.qml"
        }

        // The browser column: the browser document once it exists, else an
        // empty pane in the background colour. It keeps its width while
        // hidden, so the rack frame stays where it is.
        Rectangle {
            id: browser
            objectName: "browserColumn"

            anchors.left: parent.left
            anchors.top: titleBarLoader.bottom
            anchors.topMargin: 2
            anchors.bottom: parent.bottom
            width: (root.dimensions ? root.dimensions.browserWidth : 342) - 2
            color: root.backgroundColor
            visible: root.dimensions ? root.dimensions.browserVisible : true

            Loader {
                id: browserLoader
                objectName: "browserLoader"

                anchors.fill: parent
                source: root.documentIfPresent("browser/BrowserFrame.qml")
                onLoaded: {
                    if (item.model !== undefined)
                        item.model = Qt.binding(function() { return root.browserModel })
                    if (item.color !== undefined)
                        item.color = Qt.binding(function() { return root.backgroundColor })
                    if (item.loadComponent)
                        item.loadComponent.connect(root.loadComponentFromBrowser)
                    if (item.componentPresetDragStarted)
                        item.componentPresetDragStarted.connect(function() {
                            root.grantFocusToRack()
                            root.editorObject.setDragMouseCursor()
                        })
                    if (item.componentPresetDragFinished)
                        item.componentPresetDragFinished.connect(function() {
                            root.editorObject.setStandardMouseCursor()
                        })
                }
            }
        }

        // The rack-preset info panel floats over the rack frame, as far
        // from its top as from its sides.
        Loader {
            id: infoPanelLoader
            objectName: "infoPanelLoader"

            z: 1
            readonly property real sideGap: Math.max(0, (rackFrame.width - width) / 2)
            anchors.horizontalCenter: rackFrame.horizontalCenter
            anchors.top: rackFrame.top
            anchors.topMargin: sideGap
            visible: status === Loader.Ready && root.browserModel !== null && !!root.browserModel.rackPresetInfoVisible
                     && !(root.browserModel.header && root.browserModel.header.showingComponents)
            source: root.documentIfPresent("browser/BrowserInfoPanel.qml")
            onLoaded: {
                if (item.isSoundDesignMode !== undefined)
                    item.isSoundDesignMode = Qt.binding(function() {
                        return root.editorObject && root.editorObject.appInfo
                                ? root.editorObject.appInfo.isSoundDesignMode : false
                    })
                if (item.model !== undefined)
                    item.model = Qt.binding(function() {
                        return root.browserModel ? root.browserModel.infoPanelModel : null
                    })
                if (item.closed)
                    item.closed.connect(function() {
                        if (root.browserModel)
                            root.browserModel.showRackPresetInfo(false)
                    })
            }
        }

        Rectangle {
            id: rackFrame
            objectName: "rackFrame"

            anchors.right: parent.right
            anchors.top: titleBarLoader.bottom
            anchors.topMargin: 2
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -1
            width: root.dimensions ? root.dimensions.rackWidth : 768
            color: root.backgroundColor

            // A right click on the frame that nothing above takes asks for
            // the rack's context menu without a panel.
            MouseArea {
                objectName: "rackMenuArea"
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: if (typeof qRack !== "undefined" && qRack) qRack.showMenu(null)
            }

            Loader {
                id: rackHeaderLoader
                objectName: "rackHeaderLoader"

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 16
                height: 32
                source: root.documentIfPresent("rack/RackHeader.qml")
                onLoaded: {
                    if (item.scrollToTop)
                        item.scrollToTop.connect(rackLoader.scrollToTop)
                    if (item.scrollToBottom)
                        item.scrollToBottom.connect(rackLoader.scrollToBottom)
                }
            }

            Loader {
                id: rackLoader
                objectName: "rackLoader"

                function scrollToTop() {
                    if (item && item.scrollToTop)
                        item.scrollToTop()
                }

                function scrollToBottom() {
                    if (item && item.scrollToBottom)
                        item.scrollToBottom()
                }

                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: rackHeaderLoader.bottom
                anchors.topMargin: 16
                anchors.bottom: parent.bottom
                source: root.documentIfPresent("rack/Rack.qml")
                focus: true
                onItemChanged: {
                    if (item && item.acquireFocus)
                        item.acquireFocus.connect(function() { rackLoader.focus = true })
                }
            }

            // The standalone application's audio status while it has no
            // device to play on (which it waits for, or that there is
            // none); empty, and so hidden, in the plug-in.
            Text {
                id: audioStatus
                objectName: "audioStatus"

                z: 1
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: text !== ""
                text: typeof qAudioSettings !== "undefined" && qAudioSettings ? qAudioSettings.statusText : ""
                color: ComponentColorSchemes[root.editorObject ? root.editorObject.currentTheme
                                                               : "defaultTheme"].defaultTextColor
                font.family: Fonts.vl_robotoMedium.name
                font.pixelSize: 13
            }

            HeightGrip {
                objectName: "heightGrip"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 5
                dimensions: root.dimensions
            }
        }

        Rectangle {
            id: veil
            objectName: "veil"

            z: 2
            anchors.fill: parent
            color: ComponentColorSchemes.overlayLayer
            visible: !mainFrame.enabled
        }
    }

    // A component tile chosen in the browser goes into the rack with its
    // default settings, and the rack scrolls to it.
    function loadComponentFromBrowser(item) {
        if (!root.browserModel || !item)
            return
        const componentId = root.browserModel.componentModel.getComponentId(item.modelData)
        if (rackLoader.item && rackLoader.item.shouldScrollToComponent !== undefined)
            rackLoader.item.shouldScrollToComponent = true
        if (typeof qRack !== "undefined" && qRack)
            qRack.loadComponentPreset(componentId, "", "")
    }

    Loader {
        id: overlayLoader
        objectName: "overlayLoader"

        anchors.fill: parent
        source: "OverlayLayer.qml"
    }

    Item {
        id: debugLine
        objectName: "debugLine"

        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: root.width
        height: 22
        visible: root.editorObject ? !!root.editorObject.debugPanelVisible : false

        Rectangle {
            anchors.fill: parent
            color: root.backgroundColor

            Text {
                anchors.fill: parent
                anchors.leftMargin: 5
                verticalAlignment: Text.AlignVCenter
                text: root.editorObject && root.editorObject.debugPanelText !== undefined
                      ? root.editorObject.debugPanelText : ""
                color: ComponentColorSchemes[root.editorObject ? root.editorObject.currentTheme
                                                               : "defaultTheme"].defaultTextColor
            }
        }
    }
}
