import QtQuick 2.15
import Ampora.QComponents 1.0

// A horizontal level bar: full colour from the left edge to `level`, the
// rest dimmed.
Item {
    id: root

    property alias color: meter.color
    property real level: 0

    HorizontalMeter {
        id: meter

        objectName: "meter"
        anchors.fill: parent
        value: isFinite(root.level) ? Math.min(1, Math.max(0, root.level)) : 0
    }
}
