import QtQuick 2.15
import QtTest 1.2
import Fonts 1.0
import "qrc:/Ampora"

Item {
    id: scene

    width: 600
    height: 600

    // Wheel events that no control takes end up here.
    MouseArea {
        id: below

        property int wheels: 0

        anchors.fill: parent
        onWheel: wheels += 1
    }

    Component {
        id: paramMaker

        FakeParam { }
    }

    Component {
        id: knobMaker

        Knob {
            x: 280
            y: 280
        }
    }

    Component {
        id: chickenMaker

        KnobChickenHead {
            x: 280
            y: 280
        }
    }

    Component {
        id: sevenStarMaker

        KnobSevenStar {
            x: 280
            y: 280
        }
    }

    Component {
        id: roundGlossMaker

        KnobRoundGloss {
            x: 280
            y: 280
        }
    }

    Component {
        id: twangMaker

        KnobTwang {
            x: 280
            y: 280
        }
    }

    Component {
        id: flatMaker

        KnobFlat {
            x: 280
            y: 280
        }
    }

    TestCase {
        name: "Knobs"
        when: windowShown

        function init() {
            editor.wheelForControlsEnabled = true
            below.wheels = 0
        }

        // The parameter is the knob's child, so that it outlives the knob's
        // bindings as a panel's parameter objects do.
        function make(maker, properties) {
            var knob = createTemporaryObject(maker, scene)
            verify(knob)
            knob.param = paramMaker.createObject(knob, properties || {})
            return knob
        }

        // Drags up in 10-pixel moves, then `back` pixels down.
        function drag(knob, up, back, modifiers) {
            var cx = knob.width / 2
            var cy = knob.height / 2
            mousePress(knob, cx, cy, Qt.LeftButton, modifiers)
            var y = cy
            for (var moved = 0; moved < up; moved += 10) {
                y -= 10
                mouseMove(knob, cx, y, -1, Qt.LeftButton, modifiers)
            }
            if (back > 0)
                mouseMove(knob, cx, y + back, -1, Qt.LeftButton, modifiers)
        }

        function test_dragSweepsTheRange_data() {
            return [{ tag: "Knob", maker: knobMaker }, { tag: "KnobFlat", maker: flatMaker },
                    { tag: "KnobChickenHead", maker: chickenMaker }]
        }

        function test_dragSweepsTheRange(data) {
            var knob = make(data.maker)
            drag(knob, 400, 0)
            compare(knob.param.normalizedValue, 1)
            verify(knob.param.touched)
            mouseMove(knob, knob.width / 2, knob.height / 2 - 440)
            mouseMove(knob, knob.width / 2, knob.height / 2 - 438)
            fuzzyCompare(knob.param.normalizedValue, 0.995, 1e-6)
            mouseRelease(knob, knob.width / 2, knob.height / 2 - 438)
            verify(!knob.param.touched)
        }

        function test_ctrlPressResets() {
            var knob = make(knobMaker, { "normalizedValue": 0.8 })
            mousePress(knob, knob.width / 2, knob.height / 2, Qt.LeftButton, Qt.ControlModifier)
            mouseRelease(knob, knob.width / 2, knob.height / 2, Qt.LeftButton, Qt.ControlModifier)
            compare(knob.param.defaultCalls, 1)
            compare(knob.param.normalizedValue, 0.5)
        }

        function test_wheel_data() {
            return [{ tag: "notch", modifiers: Qt.NoModifier, step: 0.025 },
                    { tag: "shift", modifiers: Qt.ShiftModifier, step: 0.005 }]
        }

        function test_wheel(data) {
            var knob = make(knobMaker, { "normalizedValue": 0.5 })
            mouseWheel(knob, knob.width / 2, knob.height / 2, 0, 120, Qt.NoButton, data.modifiers)
            fuzzyCompare(knob.param.normalizedValue, 0.5 + data.step, 1e-6)
            compare(below.wheels, 0)
        }

        function test_wheelSwitchedOffReachesTheItemBelow() {
            editor.wheelForControlsEnabled = false
            var knob = make(knobMaker, { "normalizedValue": 0.5 })
            mouseWheel(knob, knob.width / 2, knob.height / 2, 0, 120)
            compare(knob.param.normalizedValue, 0.5)
            compare(below.wheels, 1)
        }

        function test_sizesAndLabelPlace() {
            var knob = make(knobMaker)
            compare(knob.width, 28)
            compare(knob.knobM, 42)
            var label = findChild(knob, "label")
            compare(label.y - knob.height / 2, 23)
            var flat = make(flatMaker)
            compare(flat.width, 21)
            compare(findChild(flat, "label").y - flat.height / 2, 23)
        }

        function test_labelFace_data() {
            return [
                { tag: "10 characters", name: "ABCDEFGHIJ", value: "1", hover: false, condensed: false },
                { tag: "11 characters", name: "ABCDEFGHIJK", value: "1", hover: false, condensed: true },
                { tag: "hovered long value", name: "Gain", value: "12.5 dB (x2)", hover: true, condensed: true },
                { tag: "hovered short value", name: "ABCDEFGHIJK", value: "1 dB", hover: true, condensed: false },
                { tag: "empty", name: "", value: "", hover: false, condensed: false },
                { tag: "200 characters", name: new Array(201).join("x"), value: "", hover: false, condensed: true }
            ]
        }

        function test_labelFace(data) {
            var knob = make(knobMaker, { "name": data.name, "valueStr": data.value })
            if (data.hover)
                mouseMove(knob, knob.width / 2, knob.height / 2)
            var label = findChild(knob, "label")
            tryCompare(label, "text", data.hover ? data.value : data.name)
            compare(label.font.family, data.condensed ? Fonts.vl_robotoCondensedRegular.name : Fonts.vl_robotoMedium.name)
            compare(label.font.weight, data.condensed ? Font.DemiBold : Font.Normal)
            mouseMove(scene, 5, 5)
        }

        function test_scaleWhileModulated_data() {
            return [
                { tag: "Knob", maker: knobMaker, keeps: false },
                { tag: "KnobChickenHead", maker: chickenMaker, keeps: false },
                { tag: "KnobSevenStar", maker: sevenStarMaker, keeps: false },
                { tag: "KnobRoundGloss", maker: roundGlossMaker, keeps: true },
                { tag: "KnobTwang", maker: twangMaker, keeps: true }
            ]
        }

        function test_scaleWhileModulated(data) {
            var knob = make(data.maker)
            verify(knob.scaleVisible)
            verify(!knob.modulationIndicator.visible)
            knob.param.modulated = true
            compare(knob.scaleVisible, data.keeps)
            if (knob.scaleLoader !== undefined)
                compare(knob.scaleLoader.visible, data.keeps)
            verify(knob.modulationIndicator.visible)
        }

        function test_chickenHeadReflections_data() {
            return [{ tag: "#000000", cap: "#000000" }, { tag: "#ff000000", cap: "#ff000000" },
                    { tag: "black", cap: "black" }]
        }

        function test_chickenHeadReflections(data) {
            var knob = make(chickenMaker, { "normalizedValue": 0.25 })
            knob.knobColorScheme = { "layer3GradientColor": data.cap }
            compare(String(knob.reflectionA.color), "#bfbfbf")
            // Mix 0.9: a tenth of white.
            compare(String(knob.reflectionB.color), "#191919")
            compare(knob.getReflectionColor(0), "#999999")
            compare(knob.getReflectionColor(0.5), "#727272")
            compare(knob.getReflectionColor(Number.NaN), "#999999")
        }

        function test_chickenHeadGripGrowsWithTheHead() {
            var knob = make(chickenMaker)
            var area = findChild(knob, "dragArea")
            fuzzyCompare(area.width, knob.width * 1.4, 1e-6)
            mouseWheel(knob, -3, knob.height / 2, 0, 120)
            fuzzyCompare(knob.param.normalizedValue, 0.025, 1e-6)
        }

        function test_twangNumberAtTheTop_data() {
            return [{ tag: "0", value: 0, top: "1" }, { tag: "1", value: 1, top: "10" },
                    { tag: "4/9", value: 4 / 9, top: "5" }]
        }

        function test_twangNumberAtTheTop(data) {
            var knob = make(twangMaker, { "normalizedValue": data.value })
            var top = []
            for (var i = 1; i <= 10; ++i) {
                var item = findChild(knob, "number" + i)
                var turn = ((item.rotation % 360) + 360) % 360
                if (turn < 1e-3 || turn > 360 - 1e-3)
                    top.push(item.number)
            }
            compare(top, [data.top])
        }

        function test_ringMarker_data() {
            return [{ tag: "0", value: 0, angle: -136 }, { tag: "1", value: 1, angle: 136 },
                    { tag: "0.5", value: 0.5, angle: 0 }, { tag: "above 1", value: 7, angle: 136 },
                    { tag: "NaN", value: Number.NaN, angle: -136 }]
        }

        function test_ringMarker(data) {
            var knob = make(knobMaker, { "modulated": true, "normalizedModulatedValue": data.value })
            var marker = knob.modulationIndicator.marker
            verify(marker.visible)
            fuzzyCompare(marker.rotation + 90, data.angle, 1e-4)
            compare(knob.modulationIndicator.rangeAngle, 276)
        }

        function test_badParameters_data() {
            return [
                { tag: "none", properties: {} },
                { tag: "NaN", properties: { "normalizedValue": Number.NaN } },
                { tag: "above range", properties: { "normalizedValue": 1.5 } },
                { tag: "below range", properties: { "normalizedValue": -3 } }
            ]
        }

        function test_badParameters(data) {
            var makers = [knobMaker, flatMaker, chickenMaker, sevenStarMaker, roundGlossMaker, twangMaker]
            for (var i = 0; i < makers.length; ++i) {
                var knob
                if (data.tag === "none") {
                    knob = createTemporaryObject(makers[i], scene)
                    verify(knob)
                    compare(knob.normalizedValue, 0)
                    continue
                }
                knob = createTemporaryObject(makers[i], scene)
                var param = paramMaker.createObject(knob, data.properties)
                knob.param = param
                var expected = isFinite(data.properties.normalizedValue)
                    ? Math.min(1, Math.max(0, data.properties.normalizedValue)) : 0
                compare(knob.normalizedValue, expected)
                // Nothing is written back that the user did not move.
                if (isNaN(data.properties.normalizedValue))
                    verify(isNaN(param.normalizedValue))
                else
                    compare(param.normalizedValue, data.properties.normalizedValue)
            }
        }

        function test_unknownColourScheme() {
            var makers = [knobMaker, flatMaker, chickenMaker, sevenStarMaker, roundGlossMaker, twangMaker]
            for (var i = 0; i < makers.length; ++i) {
                var knob = createTemporaryObject(makers[i], scene, { "colorScheme": "noSuchScheme" })
                verify(knob)
                compare(knob.knobColorScheme, undefined)
            }
            var chicken = createTemporaryObject(chickenMaker, scene, { "colorScheme": "noSuchScheme" })
            compare(chicken.getReflectionColor(0.25), "#bfbfbf")
        }

        function test_parameterWithoutMembers() {
            var knob = createTemporaryObject(knobMaker, scene)
            knob.param = Qt.createQmlObject("import QtQuick 2.15; QtObject { }", knob)
            verify(knob.scaleVisible)
            verify(!knob.modulationIndicator.visible)
            compare(knob.normalizedValue, 0)
        }
    }
}
