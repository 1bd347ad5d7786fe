// A scale of unit marks, division marks between them and text labels. Unit
// i lies at rangeAngle / (units - 1) * i - rangeAngle / 2, or at its entry
// of `customUnitsAngles` (percent of the range) when that list has one
// entry per label. The labels stand upright, pushed outward so they do not
// cover the marks; a parameters object without `textAngleFactor` spreads
// them over the range, the built-in one (factor 0) puts them all at the top.
import QtQuick 2.15
import VLQuick.Shapes 0.1

Item {
    id: root

    property QtObject scaleParameters: QtObject {
        property bool dots: true
        property real rangeAngle: 270
        property color scaleColor: "red"
        property int units: 3
        property int divisions: 4
        property real unitsLength: 4
        property real divisionsLength: 2
        property real offset: 3
        property real lineWidth: 0.5
        property bool textVisible: true
        property real textOffset: 18
        property real textAngleFactor: 0
        property int fontSize: 8
        property string fontFamily: robotoRegular.name
        property var unitMarks: ["LP", "BP", "HP"]
        property var customUnitsAngles: []
    }

    function member(name, fallback) {
        var p = scaleParameters
        var v = (p && p[name] !== undefined && p[name] !== null) ? p[name] : fallback
        return (typeof v === "number" && !isFinite(v)) ? fallback : v
    }

    function listOf(name) {
        var v = member(name, [])
        var out = []
        if (v && v.length !== undefined)
            for (var i = 0; i < Math.min(v.length, 256); ++i)
                out.push(v[i])
        return out
    }

    readonly property real rangeAngle: member("rangeAngle", 270)
    readonly property int units: Math.max(0, Math.min(256, Math.floor(member("units", 3))))
    readonly property int divisions: Math.max(0, Math.min(256, Math.floor(member("divisions", 4))))
    readonly property int segments: units + divisions * Math.max(0, units - 1)
    readonly property var unitMarks: listOf("unitMarks")
    readonly property var customAngles: listOf("customUnitsAngles")
    readonly property bool useCustomAngles: customAngles.length > 0 && customAngles.length === unitMarks.length
    readonly property real offset: member("offset", 3)
    readonly property real lineWidth: member("lineWidth", 0.5)
    readonly property bool dots: member("dots", true)
    readonly property color scaleColor: member("scaleColor", "red")
    readonly property real textAngleFactor: {
        var p = scaleParameters
        var f = (p && p.textAngleFactor !== undefined && p.textAngleFactor !== null) ? p.textAngleFactor : 1
        return isFinite(f) ? f : 1
    }

    function unitAngle(i) {
        if (useCustomAngles && i < customAngles.length)
            return customAngles[i] * 0.01 * rangeAngle - rangeAngle / 2
        return units > 1 ? rangeAngle / (units - 1) * i - rangeAngle * 0.5 : -rangeAngle * 0.5
    }

    // The angles of the unit marks and of the division marks, in degrees.
    readonly property var unitAngles: {
        var out = []
        for (var i = 0; i < units; ++i)
            out.push(unitAngle(i))
        return out
    }
    readonly property var divisionAngles: {
        var out = []
        for (var i = 0; i + 1 < units; ++i) {
            var a = unitAngles[i]
            if (!(a < rangeAngle / 2))
                continue
            var next = unitAngles[i + 1]
            for (var j = 0; j < divisions; ++j)
                out.push(a + (next - a) / (divisions + 1) * (j + 1))
        }
        return out
    }

    function textAngle(k) {
        var count = unitMarks.length
        var base = useCustomAngles ? customAngles[k] * 0.01 * rangeAngle - rangeAngle * 0.5
                                   : (count > 1 ? rangeAngle / (count - 1) * k - rangeAngle * 0.5 : -rangeAngle * 0.5)
        return textAngleFactor * base
    }

    function clampUnit(v) {
        return Math.max(-1, Math.min(1, v))
    }

    FontLoader {
        id: robotoRegular

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Regular.ttf"
    }

    component Mark: Item {
        id: mark

        property real angle: 0
        property real length: 0

        anchors.fill: parent
        transform: Rotation {
            origin.x: root.width / 2 - 0.5
            origin.y: root.height / 2 - 0.5
            angle: mark.angle
        }

        GradientRectangle {
            visible: !root.dots
            x: root.width / 2 - width / 2
            y: root.height / 2 - root.height / 2 - root.offset - height
            width: root.lineWidth
            height: mark.length
            color: root.scaleColor
        }

        Rectangle {
            visible: root.dots
            x: root.width / 2 - width / 2
            y: root.height / 2 - root.height / 2 - root.offset - height
            width: mark.length
            height: mark.length
            radius: width / 2
            color: root.scaleColor
        }
    }

    Repeater {
        model: root.unitAngles

        Mark {
            objectName: "unitMark"
            angle: modelData
            length: root.member("unitsLength", 4)
        }
    }

    Repeater {
        model: root.divisionAngles

        Mark {
            objectName: "divisionMark"
            angle: modelData
            length: root.member("divisionsLength", 2)
        }
    }

    Repeater {
        model: root.member("textVisible", true) ? root.unitMarks : []

        Text {
            readonly property real angle: root.textAngle(index)
            readonly property real radians: angle * Math.PI / 180
            readonly property real distance: (root.height + root.offset + root.member("textOffset", 18) + 2) / 2
            readonly property real pushX: (angle > 0 ? 1 : angle < 0 ? -1 : 0)
                                          * Math.sin(Math.acos(root.clampUnit(Math.abs(angle / 90) - 1)))
                                          * contentWidth / 2
            readonly property real pushY: (Math.abs(angle) > 90 ? 1 : Math.abs(angle) < 90 ? -1 : 0)
                                          * Math.sin(Math.acos(root.clampUnit(Math.abs(Math.abs(angle / 90) - 1) - 1)))
                                          * contentHeight / 3

            objectName: "textMark"
            x: root.width / 2 + distance * Math.sin(radians) + pushX - contentWidth / 2
            y: root.height / 2 - distance * Math.cos(radians) + pushY - contentHeight / 2
            text: modelData
            color: root.scaleColor
            font.pixelSize: root.member("fontSize", 8)
            font.family: root.member("fontFamily", robotoRegular.name)
        }
    }
}
