// A unit, division and text scale that can be flattened towards a straight
// line (`flatScale` 0: a circular arc, 1: marks on a horizontal line, as on a
// VU meter) and that switches to `scaleColorB` past `colorBAngle`. Every
// radial distance d at angle a becomes d / cos(a * flatScale).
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
        property int fontSize: 8
        property string fontFamily: robotoRegular.name
        property var unitMarks: ["LP", "BP", "HP"]
        property var customUnitsAngles: []
        property real colorBAngle: rangeAngle
        property color scaleColorB: "blue"
        property real textAngle: 0
        property bool hasInnerLine: false
        property real flatScale: 0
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
    readonly property real flatScale: member("flatScale", 0)
    readonly property real colorBAngle: member("colorBAngle", rangeAngle)
    readonly property int arcSegments: 64
    readonly property real perimeter: (width * 0.5 + offset + lineWidth * 0.5) * 6.28318530718

    function colorAt(angle) {
        return angle > colorBAngle ? member("scaleColorB", "blue") : member("scaleColor", "red")
    }

    // The flattened distance of `d` at `angle` degrees (unchanged where the
    // cosine vanishes).
    function flattened(d, angle) {
        var c = Math.cos(angle * 0.0174533 * flatScale)
        return Math.abs(c) > 1e-6 ? d / c : d
    }

    function unitAngle(i) {
        if (useCustomAngles && i < customAngles.length)
            return customAngles[i] * 0.01 * rangeAngle - rangeAngle / 2
        return units > 1 ? rangeAngle / (units - 1) * i - rangeAngle * 0.5 : -rangeAngle * 0.5
    }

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

    function textAngleOf(k) {
        var count = unitMarks.length
        if (useCustomAngles)
            return customAngles[k] * 0.01 * rangeAngle - rangeAngle * 0.5
        return count > 1 ? rangeAngle / (count - 1) * k - rangeAngle * 0.5 : -rangeAngle * 0.5
    }

    function clampUnit(v) {
        return Math.max(-1, Math.min(1, v))
    }

    FontLoader {
        id: robotoRegular

        source: "qrc:///AudioComponentsCommon/resources/fonts/Roboto-Regular.ttf"
    }

    component Mark: Item {
        property real angle: 0
        property real length: 0
        readonly property real distance: root.flattened(root.height / 2 + root.offset, angle)

        anchors.fill: parent
        rotation: angle

        Rectangle {
            x: root.width / 2 - width / 2
            y: root.height / 2 - parent.distance - height
            width: root.dots ? parent.length : root.lineWidth
            height: parent.length
            radius: root.dots ? width / 2 : 0
            color: root.colorAt(parent.angle)
        }
    }

    Repeater {
        model: root.member("hasInnerLine", false) ? root.arcSegments : 0

        GradientRectangle {
            readonly property real angle: root.rangeAngle / root.arcSegments * (index + 0.5) - root.rangeAngle * 0.5
            readonly property real radians: angle * Math.PI / 180
            readonly property real distance: root.flattened((root.width + 2 * root.offset) / 2, angle)

            width: root.perimeter * root.rangeAngle / 360 / root.arcSegments * 2
            height: root.lineWidth
            x: root.width / 2 + distance * Math.sin(radians) - width / 2
            y: root.height / 2 - distance * Math.cos(radians) - height / 2
            rotation: angle - angle * root.flatScale * 0.8
            color: root.colorAt(angle)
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
            readonly property real baseAngle: root.textAngleOf(index)
            readonly property real angle: baseAngle - root.member("textAngle", 0)
            readonly property real radians: baseAngle * Math.PI / 180
            readonly property real distance: root.flattened((root.height + root.offset
                                                             + root.member("textOffset", 18) + 2) / 2, baseAngle)
            readonly property real pushX: (angle > 0 ? 1 : angle < 0 ? -1 : 0)
                                          * Math.sin(Math.acos(root.clampUnit(Math.abs(angle / 90) - 1)))
                                          * contentWidth / 2
            readonly property real pushY: (Math.abs(angle) > 90 ? 1 : Math.abs(angle) < 90 ? -1 : 0)
                                          * Math.sin(Math.acos(root.clampUnit(Math.abs(Math.abs(angle / 90) - 1) - 1)))
                                          * contentHeight / 3

            objectName: "textMark"
            x: root.width / 2 + distance * Math.sin(radians) + pushX - contentWidth / 2
            y: root.height / 2 - distance * Math.cos(radians) + pushY - contentHeight / 2
            rotation: -root.member("textAngle", 0)
            text: modelData
            color: root.colorAt(baseAngle)
            font.pixelSize: root.member("fontSize", 8)
            font.family: root.member("fontFamily", robotoRegular.name)
        }
    }
}
