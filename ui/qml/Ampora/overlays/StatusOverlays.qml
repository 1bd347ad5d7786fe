import QtQuick 2.12
import com.velorine.ampora.Types 1.0
import "OverlayState.js" as OverlayState

// The status overlays: a short status message and the library scan's
// progress.
Item {
    id: root

    readonly property var visibleOverlay: typeof qVisibleOverlay !== "undefined" ? qVisibleOverlay : null

    function close() {
        if (visibleOverlay)
            visibleOverlay.statusOverlay = QVisibleOverlay.NoStatusOverlay
    }

    function toggleKeyboardHandler(visible) {
        OverlayState.updateKeyboardHandler(visibleOverlay, typeof qKeyboardHandler !== "undefined" ? qKeyboardHandler
                                                                                                   : null)
    }

    StatusOverlay {
        objectName: "statusOverlay"

        width: 220
        height: 60
        visible: OverlayState.status(root.visibleOverlay) === QVisibleOverlay.StatusOverlay
        onClosed: root.close()
        onVisibleChanged: root.toggleKeyboardHandler(visible)
    }

    BrowserScanningStatusOverlay {
        objectName: "browserScanningStatusOverlay"

        width: 250
        height: 75
        onClosed: root.close()
        onVisibleChanged: root.toggleKeyboardHandler(visible)
    }
}
