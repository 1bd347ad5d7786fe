import QtQuick 2.15
import com.velorine.ampora.Types 1.0

// One segment of the title bar's input channel selector: checked while the
// title bar's input channels are this segment's, and a release asks the
// title bar to toggle this channel.
CurvedEdgeButton {
    id: root

    readonly property var titleBar: typeof qTitleBar !== "undefined" ? qTitleBar : null
    property int channel: QTitleBar.Left
    property var componentColorScheme: null

    width: 18
    height: 16
    labelText.color: componentColorScheme && componentColorScheme.backgroundColor !== undefined
                     ? componentColorScheme.backgroundColor : "black"
    labelFont.pixelSize: 10
    colorScheme: componentColorScheme ? componentColorScheme.buttonColorScheme : null
    defaultMouseAreaHandlingEnabled: false
    param: QtObject {
        property string name: ""
        property string valueStr: ""
        property bool touched: false
        property int automationID: 0
        readonly property int value: root.titleBar && root.titleBar.inputChannels === root.channel ? 1 : 0
    }
    onReleased: {
        if (titleBar)
            titleBar.toggleInputChannel(channel)
    }
}
