import QtQuick 2.15
import VLQuick.Shapes 0.1
import "qrc:/AudioComponentsCommon" as ACC

// A row of lamps, each with its number under it, lit from the right end by
// the amount of reduction (`value`, 0 to 1). The unlit lamps and numbers
// are drawn into the static layer; the lit lamps and the caption are live.
Item {
    id: root

    property var meterLabels: [40, 30, 25, 20, 15, 10, 6, 5, 4, 3, 2, 1]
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
    property bool useStaticHierarchy: !!(parent && parent.useStaticHierarchy === true)
    readonly property var staticItemParent: useStaticHierarchy && parent && parent.staticItem ? parent.staticItem : null
    readonly property alias staticItem: staticLayer
    readonly property var labels: Array.isArray(meterLabels) ? meterLabels : []
    readonly property int count: labels.length
    property real indicatorSpacing: count > 1 ? (width - indicatorWidth * count) / (count - 1) : 0
    readonly property real selectedIndex: {
        var v = isFinite(value) ? Math.min(1, Math.max(0, value)) : 0
        return Math.floor((1 - v) * count + 0.5)
    }
    readonly property int litCount: Math.max(0, count - selectedIndex)

    onCenterXChanged: x = centerX - width / 2
    onCenterYChanged: y = centerY - height / 2

    component Cell: Column {
        property bool lamp: false
        property int cellIndex: 0

        width: root.indicatorWidth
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
            visible: !lamp
            width: root.indicatorWidth
            height: font.pixelSize + 2
            horizontalAlignment: Text.AlignHCenter
            text: String(root.labels[cellIndex])
            color: caption.color
            font.family: root.fontFamily
            font.pixelSize: 8
        }
    }

    ACC.StaticItem {
        id: staticLayer

        objectParent: root

        Row {
            spacing: root.indicatorSpacing

            Repeater {
                model: root.count

                Cell {
                    cellIndex: index
                }
            }
        }
    }

    Row {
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
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignBottom
        font.family: root.fontFamily
        font.pixelSize: Math.max(1, root.labelFontSize)
    }
}
