import QtQuick 2.15
import QtTest 1.2
import "qrc:/Ampora"
import "qrc:/Ampora/controls"
import com.velorine.ampora.Types 1.0

Item {
    id: scene

    width: 400
    height: 300

    MouseArea {
        id: below

        property int wheels: 0

        anchors.fill: parent
        onWheel: wheels += 1
    }

    QtObject {
        id: stateColors

        property color active: "#ff0000"
        property color activeHovered: "#00ff00"
        property color inactive: "#0000ff"
        property color inactiveHovered: "#ffff00"
    }

    Component { id: paramMaker; FakeParam { value: 0 } }
    Component { id: pushMaker; PushButton { x: 100; y: 100; colorScheme: stateColors } }
    Component { id: textMaker; TextButton { x: 100; y: 100; colorScheme: stateColors } }
    Component { id: toggleMaker; TextToggleButton { x: 100; y: 100; colorScheme: stateColors } }
    Component { id: curvedMaker; CurvedEdgeButton { x: 100; y: 100; colorScheme: stateColors } }
    Component { id: learnMaker; LearnButton { x: 100; y: 100 } }
    Component { id: channelMaker; InputChannelButton { x: 100; y: 100 } }
    Component { id: powerMaker; PowerButton { x: 100; y: 100; width: 16; height: 16 } }

    TestCase {
        name: "Buttons"
        when: windowShown

        function init() {
            below.wheels = 0
            mouseMove(scene, 5, 5)
        }

        function make(maker, properties, parameter) {
            var button = createTemporaryObject(maker, scene, properties || {})
            verify(button)
            button.param = paramMaker.createObject(button, parameter || {})
            return button
        }

        function test_pushButtonStateColours() {
            var button = make(pushMaker)
            var mesh = findChild(button, "onMesh")
            compare(String(mesh.color), "#0000ff")
            mouseMove(button, button.width / 2, button.height / 2)
            compare(String(mesh.color), "#ffff00")
            button.param.value = 1
            compare(String(mesh.color), "#00ff00")
            compare(String(findChild(button, "offMesh").color), "#00ff00")
            mouseMove(scene, 5, 5)
            compare(String(mesh.color), "#ff0000")
        }

        function test_pushButtonLabel() {
            var button = make(pushMaker, {}, { "name": "Bright" })
            var label = findChild(button, "nameText")
            compare(label.text, "Bright")
            compare(label.y - button.height / 2, 23)
            verify(!findChild(button, "valueText").visible)
        }

        function test_pressToggles_data() {
            return [{ tag: "PushButton", maker: pushMaker }, { tag: "TextButton", maker: textMaker },
                    { tag: "CurvedEdgeButton", maker: curvedMaker }]
        }

        function test_pressToggles(data) {
            var button = make(data.maker)
            mouseClick(button, 2, 2)
            compare(button.param.value, 1)
            mouseClick(button, 2, 2)
            compare(button.param.value, 0)
        }

        function test_ctrlPressResets_data() {
            return test_pressToggles_data().concat([{ tag: "TextToggleButton", maker: toggleMaker }])
        }

        function test_ctrlPressResets(data) {
            var button = make(data.maker, {}, { "value": 1 })
            mouseClick(button, button.width - 2, button.height - 2, Qt.LeftButton, Qt.ControlModifier)
            compare(button.param.defaultCalls, 1)
            compare(button.param.value, 1)
        }

        function test_wheelPassesBelow_data() {
            return test_ctrlPressResets_data()
        }

        function test_wheelPassesBelow(data) {
            var button = make(data.maker, {}, { "value": 1 })
            mouseWheel(button, 3, 3, 0, 120)
            compare(button.param.value, 1)
            compare(below.wheels, 1)
        }

        function test_textToggleThreeEntriesChoose() {
            var button = make(toggleMaker, {
                "height": 36,
                "valueList": [{ "displayValue": "A", "value": 0 }, { "displayValue": "B", "value": 1 },
                              { "displayValue": "C", "value": 2 }]
            })
            var b = findChild(button, "entry1")
            mouseClick(b, 2, 2)
            compare(button.param.value, 1)
            compare(String(b.color), String(button.pushButtonOnColor))
            mouseClick(b, 2, 2)
            compare(button.param.value, 1)
            mouseClick(findChild(button, "entry2"), 2, 2)
            compare(button.param.value, 2)
        }

        function test_textToggleTwoEntriesSwitch_data() {
            return [{ tag: "chosen entry", entry: "entry0" }, { tag: "other entry", entry: "entry1" }]
        }

        function test_textToggleTwoEntriesSwitch(data) {
            var button = make(toggleMaker)
            mouseClick(findChild(button, data.entry), 2, 2)
            compare(button.param.value, 1)
            mouseClick(findChild(button, data.entry), 2, 2)
            compare(button.param.value, 0)
        }

        function test_textButtonColours() {
            var button = make(textMaker, { "borderWidth": 1 }, { "name": "Play" })
            compare(findChild(button, "text").text, "Play")
            var background = findChild(button, "background")
            compare(String(background.color), "#0000ff")
            compare(String(background.border.color), "#0000ff")
            // The colour-state object has no text colour: the state colour.
            compare(String(button.textColor), "#0000ff")
            button.borderColor = "#123456"
            compare(String(background.border.color), "#123456")
        }

        function test_modulatedSwitchStrip_data() {
            return [{ tag: "0.5", value: 0.5, lit: false }, { tag: "0.51", value: 0.51, lit: true },
                    { tag: "1", value: 1, lit: true }, { tag: "NaN", value: Number.NaN, lit: false }]
        }

        function test_modulatedSwitchStrip(data) {
            var button = make(pushMaker, {}, { "modulated": true, "normalizedModulatedValue": data.value })
            var strip = button.modulationIndicator.strip
            verify(button.modulationIndicator.visible)
            compare(String(strip.color), data.lit ? "#2a96ea" : "#0d0d0d")
            compare(strip.x, button.width + 3)
            compare(strip.width, 5)
        }

        function test_learnButtonTurnsWhileChecked() {
            var button = make(learnMaker)
            var spinner = findChild(button, "learnAnimation")
            verify(!spinner.visible)
            button.param.value = 1
            verify(spinner.visible)
            var spin = findChild(spinner, "learnSpin")
            verify(spin.running)
            button.param.value = 0
            verify(!spinner.visible)
            verify(!spin.running)
        }

        function test_inputChannelButton() {
            qTitleBar.inputChannels = QTitleBar.Right
            var button = createTemporaryObject(channelMaker, scene, { "channel": QTitleBar.Left })
            verify(!button.checked)
            var toggles = qTitleBar.toggles
            mouseClick(button, 3, 3)
            compare(qTitleBar.toggles, toggles + 1)
            compare(qTitleBar.toggledChannel, QTitleBar.Left)
            verify(!button.checked)
            qTitleBar.inputChannels = QTitleBar.Left
            verify(button.checked)
        }

        function test_powerButton_data() {
            return [{ tag: "Off", state: "Off", color: "#d3d3d3" }, { tag: "On", state: "On", color: "#ffa500" },
                    { tag: "HighCPULoad", state: "HighCPULoad", color: "#8b0000" }]
        }

        function test_powerButton(data) {
            var button = createTemporaryObject(powerMaker, scene)
            qTitleBar.powerButtonState = "Unknown"
            var defaultColor = String(findChild(button, "powerMesh").color)
            qTitleBar.powerButtonState = data.state
            compare(String(findChild(button, "powerMesh").color), data.color)
            qTitleBar.powerButtonState = "Unknown"
            compare(String(findChild(button, "powerMesh").color), defaultColor)
            var clicks = qTitleBar.powerClicks
            mouseClick(button, 8, 8)
            compare(qTitleBar.powerClicks, clicks + 1)
            qTitleBar.powerButtonState = "Off"
        }

        function test_buttonsWithoutParameter_data() {
            return test_ctrlPressResets_data()
        }

        function test_buttonsWithoutParameter(data) {
            var button = createTemporaryObject(data.maker, scene)
            verify(button)
            verify(!button.checked)
            mouseClick(button, 2, 2)
        }
    }
}
