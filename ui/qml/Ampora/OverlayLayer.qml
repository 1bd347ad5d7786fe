import QtQuick 2.12
import "overlays"

// The overlays drawn above the main frame, in four families. Which overlay
// shows is decided by `qVisibleOverlay`'s four kinds: a message box hides
// the about screen and every dialog, and any status or application overlay
// hides the dialogs, whose kind keeps its value so that they come back when
// the other overlay closes.
Item {
    id: root
    objectName: "overlayLayer"

    DialogOverlays {
        objectName: "dialogOverlays"
        anchors.fill: parent
        z: 3
    }

    StatusOverlays {
        objectName: "statusOverlays"
        anchors.fill: parent
        z: 3
    }

    ApplicationOverlays {
        objectName: "applicationOverlays"
        anchors.fill: parent
        z: 3
    }

    ConfirmationOverlays {
        objectName: "confirmationOverlays"
        anchors.fill: parent
        z: 3
    }
}
