import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// The gain reduction meter upright: lamps in a column, each number to the
// right of its lamp, filled from the bottom.
Item {
    id: root

    property var meterLabels: [20, 14, 10, 6, 3]
    property real value: 0
    property string fontFamily: ""
    property alias labelColor: caption.color
    property int labelFontSize: 0
    property alias labelParameterName: caption.text
    property color indicatorOnColor: "red"
    property color indicatorPeakColor: "white"
    property color indicatorOffColor: "#212121"
    property real indicatorWidth: 9
    property int peakIndex: 0
    property real centerX: 0
    property real centerY: 0
    property bool showLabels: true
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    readonly property var labels: Array.isArray(meterLabels) ? meterLabels : []
    readonly property int count: labels.length
    property real indicatorSpacing: count > 1 ? (height - indicatorWidth * count) / (count - 1) : 0
    readonly property real selectedIndex: {
        var v = isFinite(value) ? Math.min(1, Math.max(0, value)) : 0
        return Math.floor((1 - v) * count + 0.5)
    }

    onCenterXChanged: x = centerX - width / 2
    onCenterYChanged: y = centerY - height / 2

    component Cell: Row {
        property bool lamp: false
        property int cellIndex: 0

        height: root.indicatorWidth
        spacing: 3

        Item {
            width: root.indicatorWidth
            height: root.indicatorWidth

            Circle {
                visible: !lamp
                anchors.fill: parent
                color: root.indicatorOffColor
            }

            Circle {
                objectName: "lamp" + cellIndex
                visible: lamp && cellIndex >= root.selectedIndex
                anchors.centerIn: parent
                width: root.indicatorWidth - 1
                height: width
                color: cellIndex < root.peakIndex ? root.indicatorPeakColor : root.indicatorOnColor
            }
        }

        Text {
            visible: !lamp && root.showLabels
            width: font.pixelSize + 2
            height: root.indicatorWidth
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: String(root.labels[cellIndex])
            color: caption.color
            font.family: root.fontFamily
            font.pixelSize: 8
        }
    }

    ACC.StaticItem {
        id: staticLayer

        objectParent: root

        Column {
            spacing: root.indicatorSpacing

            Repeater {
                model: root.count

                Cell {
                    cellIndex: index
                }
            }
        }
    }

    Column {
        spacing: root.indicatorSpacing

        Repeater {
            model: root.count

            Cell {
                lamp: true
                cellIndex: index
            }
        }
    }

    Text {
        id: caption

        objectName: "caption"
        anchors.fill: parent
        horizontalAlignment: Text.AlignRight
        verticalAlignment: Text.AlignVCenter
        font.family: root.fontFamily
        font.pixelSize: Math.max(1, root.labelFontSize)
    }
}
