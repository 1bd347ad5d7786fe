import QtQuick 2.15
import QtTest 1.2
import "qrc:/Ampora"

Item {
    id: scene

    width: 500
    height: 400

    MouseArea {
        id: below

        property int wheels: 0

        anchors.fill: parent
        onWheel: wheels += 1
    }

    Component { id: paramMaker; FakeParam { } }
    Component {
        id: panelMaker

        QtObject {
            property var parameters: ({})
        }
    }
    Component { id: selectorMaker; Selector { x: 50; y: 50 } }
    Component { id: radioMaker; RadioButtonGroup { x: 100; y: 100; width: 60; height: 48 } }
    Component { id: modeMaker; ModeButtonGroup { x: 100; y: 100 } }
    Component { id: tempoMaker; TempoSync { x: 200; y: 100 } }
    Component { id: menuMaker; MenuSelector { x: 50; y: 200; width: 80; height: 16 } }

    TestCase {
        name: "Selectors"
        when: windowShown

        function init() {
            editor.wheelForControlsEnabled = true
            below.wheels = 0
        }

        function selectorWith(parameter) {
            var panel = createTemporaryObject(panelMaker, scene)
            var param = paramMaker.createObject(panel, parameter)
            panel.parameters = { "sel": param }
            return createTemporaryObject(selectorMaker, scene, { "qComponentUI": panel, "parameterId": "sel" })
        }

        function test_selectorWraps_data() {
            return [{ tag: "right at maximum", from: 5, caret: "rightCaret", to: 0 },
                    { tag: "left at minimum", from: 0, caret: "leftCaret", to: 5 },
                    { tag: "right", from: 2, caret: "rightCaret", to: 3 },
                    { tag: "left", from: 2, caret: "leftCaret", to: 1 }]
        }

        function test_selectorWraps(data) {
            var selector = selectorWith({ "value": data.from })
            mouseClick(findChild(selector, data.caret))
            compare(selector.param.value, data.to)
        }

        function test_selectorText() {
            var selector = selectorWith({ "value": 0, "valueStr": "" })
            compare(findChild(selector, "value").text, "Empty")
            selector.param.valueStr = "Hall"
            compare(findChild(selector, "value").text, "Hall")
        }

        function test_selectorWithoutParameter() {
            var selector = createTemporaryObject(selectorMaker, scene, { "parameterId": "missing" })
            compare(findChild(selector, "value").text, "Empty")
            mouseClick(findChild(selector, "rightCaret"))
        }

        function radio(entries, parameter, properties) {
            var group = createTemporaryObject(radioMaker, scene, properties || {})
            if (entries !== null)
                group.valueList = entries
            group.param = paramMaker.createObject(group, parameter || {})
            // The entries' grid lays them out before the next frame.
            findChild(group, "entries").forceLayout()
            return group
        }

        function fourEntries() {
            return [{ "displayValue": "A", "value": 0 }, { "displayValue": "B", "value": 1 },
                    { "displayValue": "C", "value": 2 }, { "displayValue": "D", "value": 3 }]
        }

        function test_radioWheelTowardTheUser() {
            var group = radio(fourEntries(), { "normalizedValue": 0.25 })
            mouseWheel(group, 3, 20, 0, -120)
            fuzzyCompare(group.param.normalizedValue, 0.5, 1e-6)
            mouseWheel(group, 3, 20, 0, -120, Qt.NoButton, Qt.ShiftModifier)
            fuzzyCompare(group.param.normalizedValue, 0.55, 1e-6)
        }

        function test_radioDragDown() {
            var group = radio(fourEntries(), { "normalizedValue": 0.25 })
            mousePress(group, 3, 20)
            mouseMove(group, 3, 22, -1, Qt.LeftButton)
            fuzzyCompare(group.param.normalizedValue, 0.25 + 1 / 40, 1e-6)
            mouseRelease(group, 3, 22)
        }

        function test_radioWheelSwitchedOff() {
            editor.wheelForControlsEnabled = false
            var group = radio(fourEntries(), { "normalizedValue": 0.25 })
            mouseWheel(group, 3, 20, 0, -120)
            compare(group.param.normalizedValue, 0.25)
            compare(below.wheels, 1)
        }

        function test_radioOneEntry() {
            var group = radio([{ "displayValue": "On", "value": 1 }], { "value": 0 })
            var dot = findChild(findChild(group, "entry0"), "dot")
            verify(dot.visible)
            verify(!findChild(group, "groove").visible)
        }

        function test_radioGrooveWithEntries() {
            var group = radio(fourEntries(), { "value": 2 })
            verify(findChild(group, "groove").visible)
            verify(!findChild(findChild(group, "entry0"), "dot").visible)
            verify(findChild(findChild(group, "entry2"), "dot").visible)
        }

        function test_radioClicks_data() {
            return [{ tag: "three entries choose", count: 3, from: 0, click: 2, to: 2 },
                    { tag: "chosen entry stays", count: 3, from: 1, click: 1, to: 1 },
                    { tag: "two entries: the other", count: 2, from: false, click: 1, to: true },
                    { tag: "two entries: the chosen", count: 2, from: true, click: 1, to: false }]
        }

        function test_radioClicks(data) {
            var entries = data.count === 2 ? null : fourEntries().slice(0, data.count)
            var group = radio(entries, { "value": data.from })
            var area = findChild(findChild(group, "entry" + data.click), "entryArea")
            mouseClick(area, 5, 3)
            compare(group.param.value, data.to)
        }

        function test_radioCompareValueStrings() {
            var entries = [{ "displayValue": "Low", "value": 0.0, "valueString": "1 - 2" },
                           { "displayValue": "Mid", "value": 0.5, "valueString": "3 - 5" },
                           { "displayValue": "High", "value": 1.0, "valueString": "6 - 9" }]
            var group = radio(entries, { "valueStr": "3 - 5", "value": 7 }, { "compareValueStrings": true })
            verify(findChild(findChild(group, "entry1"), "radioButton").checked)
            verify(!findChild(findChild(group, "entry0"), "radioButton").checked)
            mouseClick(findChild(findChild(group, "entry2"), "entryArea"), 5, 3)
            compare(group.param.normalizedValue, 1)
            compare(group.param.value, 7)
        }

        function test_radioStripOnTheGroove() {
            var group = radio(fourEntries(), { "modulated": true })
            var strip = findChild(group.modulationIndicator, "stripBand")
            var centre = strip.mapToItem(group, strip.width / 2, strip.height / 2)
            fuzzyCompare(centre.x, 4.5, 1e-6)
        }

        function test_modeButtonIndicator() {
            var group = createTemporaryObject(modeMaker, scene)
            var indicator = group.modulationIndicator
            var before = Qt.point(indicator.x, indicator.y)
            group.indicatorX = 77
            group.indicatorY = 66
            compare(Qt.point(indicator.x, indicator.y), before)
            group.modulationIndicatorY = group.height + 12
            compare(indicator.y, before.y + 10)
            compare(indicator.rectangleIndicatorHeight, group.buttonWidth * group.numberOfButtons)
        }

        function test_menuSelectorIndicator() {
            var selector = createTemporaryObject(menuMaker, scene)
            compare(selector.modulationIndicatorX, 28)
            compare(selector.modulationIndicatorY, -12)
            compare(selector.modulationIndicator.height, selector.width - 12)
        }

        function test_tempoSyncStrips() {
            var tempo = createTemporaryObject(tempoMaker, scene)
            tempo.numeratorParam = paramMaker.createObject(tempo, { "modulated": true })
            tempo.denominatorParam = paramMaker.createObject(tempo, { "modulated": true })
            tempo.modeParam = paramMaker.createObject(tempo, { "modulated": true })
            function centreOf(indicator) {
                var strip = findChild(indicator, "stripOutline")
                return strip.mapToItem(tempo, strip.width / 2, strip.height / 2)
            }
            var n = centreOf(tempo.numeratorIndicator)
            fuzzyCompare(n.x, -8, 1e-6)
            fuzzyCompare(n.y, 36.5, 1e-6)
            var d = centreOf(tempo.denominatorIndicator)
            fuzzyCompare(d.x, tempo.width + 7, 1e-6)
            var m = centreOf(tempo.modeIndicator)
            fuzzyCompare(m.x, 45.5, 1e-6)
            fuzzyCompare(m.y, 75, 1e-6)
        }

        function test_tempoSyncWheelSwitchedOff() {
            editor.wheelForControlsEnabled = false
            var tempo = createTemporaryObject(tempoMaker, scene)
            tempo.numeratorParam = paramMaker.createObject(tempo, { "normalizedValue": 0.5, "valueStr": "3" })
            var numerator = findChild(tempo, "numerator")
            mouseWheel(numerator, numerator.width / 2, numerator.height / 2, 0, 120)
            compare(tempo.numeratorParam.normalizedValue, 0.5)
            compare(below.wheels, 1)
        }

        function test_tempoSyncDropTargets() {
            var tempo = createTemporaryObject(tempoMaker, scene)
            compare(tempo.modeDropTarget.y, tempo.height - 15)
            compare(tempo.modeDropTarget.height, 15)
            compare(tempo.modeDropTarget.width, tempo.width)
            compare(tempo.numeratorDropTarget.width, tempo.width / 2)
            compare(tempo.denominatorDropTarget.x, tempo.width / 2)
        }
    }
}
