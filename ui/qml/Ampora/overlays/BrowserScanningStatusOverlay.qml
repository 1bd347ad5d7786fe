import QtQuick 2.12
import com.velorine.ampora.Types 1.0

// The library scan's status: stays open while the scan runs, whatever its
// texts, and closes one second after the scan is reported complete (or
// after a later text change).
StatusOverlay {
    id: root

    property int visibleOverlay: typeof qVisibleOverlay !== "undefined" && qVisibleOverlay
                                 ? qVisibleOverlay.statusOverlay : QVisibleOverlay.NoStatusOverlay

    displayProgressIndicator: true
    visible: visibleOverlay === QVisibleOverlay.BrowserScanningStatusOverlay
             || visibleOverlay === QVisibleOverlay.BrowserScanningStatusCompleteOverlay

    function follow() {
        if (visibleOverlay === QVisibleOverlay.BrowserScanningStatusCompleteOverlay) {
            keepOpen = false
            restartKeepOpenTimer()
        } else {
            keepOpen = true
            closeTimer.stop()
        }
    }

    onVisibleOverlayChanged: follow()
    Component.onCompleted: follow()
}
