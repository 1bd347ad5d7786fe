import QtQuick 2.12
import com.velorine.ampora.Types 1.0
import "OverlayState.js" as OverlayState

// The confirmation overlay: the editor's message box.
Item {
    id: root

    readonly property var visibleOverlay: typeof qVisibleOverlay !== "undefined" ? qVisibleOverlay : null

    function close() {
        if (visibleOverlay)
            visibleOverlay.confirmationOverlay = QVisibleOverlay.NoConfirmationOverlay
    }

    function toggleKeyboardHandler(visible) {
        OverlayState.updateKeyboardHandler(visibleOverlay, typeof qKeyboardHandler !== "undefined" ? qKeyboardHandler
                                                                                                   : null)
    }

    MessageBoxOverlay {
        objectName: "messageBox"

        visible: OverlayState.confirmation(root.visibleOverlay) === QVisibleOverlay.MessageBoxOverlay
        onClosed: root.close()
        onVisibleChanged: root.toggleKeyboardHandler(visible)
    }
}
