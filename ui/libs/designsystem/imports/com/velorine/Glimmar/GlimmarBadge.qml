import QtQuick 2.12
import com.velorine.Glimmar 1.0

// A red pill with a count: a 20-pixel circle for one digit, wider for
// more. A count too wide for its label area is drawn smaller, down to
// 10 pixels, never clipped. A count below 0 hides the badge.
Item {
    id: root

    property int count: 0

    implicitHeight: 20
    implicitWidth: Math.max(implicitHeight, Math.ceil(metrics.advanceWidth) + Glimmar.dimensions.padding.medium)
    width: implicitWidth
    height: implicitHeight
    visible: count >= 0

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Glimmar.theme.labelRed
    }

    GlimmarText {
        id: label

        objectName: "BadgeCount"
        anchors.fill: parent
        anchors.margins: Glimmar.dimensions.padding.medium
        text: root.count
        style: Glimmar.TextStyle.BodyB
        emphasis: Glimmar.Emphasis.High
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 10
    }

    // The label's width at its full size (the fitted label's own implicit
    // width would follow the badge's width).
    TextMetrics {
        id: metrics

        font.family: label.font.family
        font.pixelSize: label.font.pixelSize
        font.weight: label.font.weight
        text: label.text
    }
}
