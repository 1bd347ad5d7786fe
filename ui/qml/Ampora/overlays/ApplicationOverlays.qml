import QtQuick 2.12
import com.velorine.ampora.Types 1.0
import "OverlayState.js" as OverlayState

// The application overlay (the about screen); hidden while a message box
// is open.
Item {
    id: root

    readonly property var visibleOverlay: typeof qVisibleOverlay !== "undefined" ? qVisibleOverlay : null
    readonly property alias aboutScreen: aboutScreen

    function close() {
        if (visibleOverlay)
            visibleOverlay.applicationOverlay = QVisibleOverlay.NoApplicationOverlay
    }

    function toggleKeyboardHandler(visible) {
        OverlayState.updateKeyboardHandler(visibleOverlay, typeof qKeyboardHandler !== "undefined" ? qKeyboardHandler
                                                                                                   : null)
    }

    visible: OverlayState.confirmation(visibleOverlay) === QVisibleOverlay.NoConfirmationOverlay

    AboutScreen {
        id: aboutScreen
        objectName: "aboutScreen"

        width: 640
        height: 390
        visible: OverlayState.application(root.visibleOverlay) === QVisibleOverlay.AboutScreen
        onClosed: root.close()
        onVisibleChanged: root.toggleKeyboardHandler(visible)
    }
}
