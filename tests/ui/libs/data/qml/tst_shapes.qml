import QtQuick 2.15
import QtTest 1.15
import VLQuick.Shapes 0.1
import VLQuick.Support 0.1
import VLQuick.QAbstractPlotter 0.1

Item {
    id: root

    width: 200
    height: 120

    Rectangle {
        id: background

        anchors.fill: parent
        color: "black"
    }

    Circle {
        id: circle

        x: 0
        y: 0
        width: 40
        height: 40
        color: "#ff0000"
    }

    GradientRectangle {
        id: rectangle

        x: 50
        y: 0
        width: 40
        height: 40
        color: "#0000ff"
        gradientColor: "#00ff00"
        gradient: "linear"
        gradientAngle: 90
    }

    SimpleShadow {
        id: shadow

        x: 110
        y: 10
        width: 20
        height: 20
        radius: 4
        blurRadius: 0
        color: "#ffffff"
    }

    QAbstractPlotter {
        id: plotter

        x: 0
        y: 60
        width: 200
        height: 60
        color: "#ffff00"
        lineWidth: 4
    }

    MouseArea {
        id: dragArea

        property bool frozen: false

        x: 150
        y: 0
        width: 40
        height: 40
        onPressed: frozen = MouseCursorHelper.freezeAndHideMousePointerWhilePressed(dragArea)
    }

    SignalSpy {
        id: colorSpy

        target: circle
        signalName: "colorChanged"
    }

    TestCase {
        name: "Shapes"
        when: windowShown

        function test_defaults() {
            compare(circle.blendMode, "alpha")
            compare(circle.gradient, "none")
            compare(circle.gradientMapping, "linear")
            compare(circle.gradientPoint, Qt.point(0.5, 0.5))
            compare(circle.gradientScale, 1)
            compare(circle.gradientOuterRadius, 1)
            compare(circle.oversamplingFactor, 1)
            compare(shadow.blurRadius, 0)
            compare(plotter.oversampling, 8)
            compare(plotter.scaleX, "lin")
            var mesh = Qt.createQmlObject("import VLQuick.Shapes 0.1; FlatMesh {}", root)
            compare(mesh.source, "")
            compare(mesh.gradient, "none")
            mesh.destroy()
        }

        function test_writesThatChangeNothing() {
            colorSpy.clear()
            circle.color = "#ff0000"
            compare(colorSpy.count, 0)
            circle.gradientScale = NaN
            compare(circle.gradientScale, 1)
            circle.color = "#fe0000"
            compare(colorSpy.count, 1)
            circle.color = "#ff0000"
        }

        function test_drawing() {
            waitForRendering(root)
            var image = grabImage(root)
            // The circle's centre and the corner outside it.
            verify(Qt.colorEqual(image.pixel(20, 20), "#ff0000"), image.pixel(20, 20))
            verify(Qt.colorEqual(image.pixel(1, 1), "black"))
            // Gradient angle 90: the ramp runs down the rectangle.
            var top = image.pixel(70, 1)
            var bottom = image.pixel(70, 38)
            verify(top.b > 0.9 && top.g < 0.1, top)
            verify(bottom.g > 0.9 && bottom.b < 0.1, bottom)
            verify(Qt.colorEqual(image.pixel(120, 20), "#ffffff"))
            // The plot's line at the curve's maximum, 2 pixels below the
            // plot's top edge.
            var line = image.pixel(1, 62)
            verify(line.r > 0.9 && line.g > 0.9 && line.b < 0.1, line)
        }

        function test_pointerFreeze() {
            // Nothing would report the release of these: nothing is hidden.
            compare(MouseCursorHelper.freezeAndHideMousePointerWhilePressed(background), false)
            compare(MouseCursorHelper.freezeAndHideMousePointerWhilePressed(colorSpy), false)
            compare(MouseCursorHelper.freezeAndHideMousePointerWhilePressed(null), false)
            compare(MouseCursorHelper.freezeAndHideMousePointerWhilePressed("area"), false)
            mousePress(dragArea, 20, 20)
            verify(dragArea.frozen)
            var offset = MouseCursorHelper.returnMousePointerToFrozenPosition(dragArea)
            compare(typeof offset.x, "number")
            mouseRelease(dragArea, 20, 20)
        }
    }
}
