import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0
import Fonts 1.0
import "../controls"

// A short status text from the editor that closes itself one second after
// the text last changed to something not empty; with a progress bar for
// long jobs.
DialogPanel {
    id: root

    signal closed()

    // While true, text changes do not start the closing timer.
    property bool keepOpen: false
    property bool displayProgressIndicator: false
    readonly property var editorObject: typeof editor !== "undefined" ? editor : null
    readonly property string statusText: editorObject && editorObject.statusText !== undefined
                                         ? editorObject.statusText : ""
    readonly property alias closeTimer: closeTimer

    function restartKeepOpenTimer() {
        closeTimer.restart()
    }

    anchors.centerIn: parent
    implicitWidth: column.implicitWidth + column.spacing * (displayProgressIndicator ? 3 : 2)

    onStatusTextChanged: {
        if (visible && statusText !== "" && !keepOpen)
            restartKeepOpenTimer()
    }
    onVisibleChanged: {
        // A status opened with its text already set closes a second later.
        if (visible && statusText !== "" && !keepOpen)
            restartKeepOpenTimer()
        if (!visible)
            closeTimer.stop()
    }

    contentItem: ColumnLayout {
        id: column

        spacing: Glimmar.dimensions.padding.large

        Text {
            objectName: "statusText"

            // Centred text; the block sits at the column's left beside a
            // progress bar and in its middle otherwise.
            Layout.fillWidth: !root.displayProgressIndicator
            Layout.maximumWidth: column.width
            Layout.alignment: root.displayProgressIndicator ? Qt.AlignLeft : Qt.AlignHCenter
            text: root.statusText
            font.family: Fonts.vl_robotoMedium.name
            font.pixelSize: 13
            color: Glimmar.theme.surface08
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        ProgressBar {
            objectName: "statusProgress"

            Layout.fillWidth: true
            Layout.preferredHeight: 6
            value: root.editorObject && root.editorObject.importProgress !== undefined
                   ? root.editorObject.importProgress : 0
            visible: root.displayProgressIndicator
        }
    }

    Timer {
        id: closeTimer

        interval: 1000
        repeat: false
        onTriggered: root.closed()
    }
}
