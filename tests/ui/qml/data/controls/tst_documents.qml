import QtQuick 2.15
import QtTest 1.2

Item {
    id: scene

    width: 400
    height: 300

    Component { id: paramMaker; FakeParam { } }

    Component {
        id: panelMaker

        QtObject {
            property var parameters: ({})
        }
    }

    TestCase {
        name: "Documents"
        when: windowShown

        function test_createsWithoutParameter_data() {
            var names = ["Knob", "KnobFlat", "KnobDynamics", "KnobFilterMix", "KnobFlatFilled", "KnobJazz",
                         "KnobDecklane", "KnobWah", "KnobChickenHead", "KnobNotchedChickenHead", "KnobRoundGloss",
                         "KnobSevenNotches", "KnobSevenStar", "KnobTwang", "KnobScaleArcLines", "KnobScaleBigFuzz",
                         "controls/KnobScaleMixOpaque", "PushButton", "PushButtonSidechain", "PushButtonTempoSync",
                         "controls/LearnButton", "TextButton", "TextToggleButton", "controls/CurvedEdgeButton",
                         "controls/InputChannelButton", "controls/PowerButton", "ModulationTriggerButtons",
                         "Slider", "TextSlider", "controls/HoverIcon", "TextSliderWithUnits", "LevelMeter",
                         "GainReductionMeter", "GainReductionMeterVertical", "LampIndicator",
                         "controls/StackedStereoLevelMetersAndSlider", "controls/ProgressBar", "Selector",
                         "MenuSelector", "RadioButtonGroup", "ComponentRadioButton", "ModeButtonGroup", "TempoSync",
                         "KnobModulationIndicator", "SliderModulationIndicator", "PushButtonModulationIndicator",
                         "ContinuousModulationIndicator", "ModulationDropTarget"]
            var rows = []
            for (var i = 0; i < names.length; ++i)
                rows.push({ tag: names[i], url: "qrc:/Ampora/" + names[i] + ".qml" })
            return rows
        }

        // Every shared control builds without a parameter (the inert
        // object), and again with a parameter whose values are out of range.
        function test_createsWithoutParameter(data) {
            var component = Qt.createComponent(data.url)
            compare(component.status, Component.Ready, component.errorString())
            var control = createTemporaryObject(component, scene, { "x": 100, "y": 100 })
            verify(control)
            // The selector finds its parameter through its panel object.
            if (control.param !== undefined && data.tag !== "Selector") {
                control.param = paramMaker.createObject(control, {
                    "normalizedValue": 3, "value": Number.NaN, "modulated": true,
                    "normalizedModulatedValue": -2, "valueStr": new Array(201).join("y")
                })
            }
        }

        function test_triggerKeyIsMomentary() {
            var panel = createTemporaryObject(panelMaker, scene)
            var trigger = paramMaker.createObject(panel, { "value": false })
            var auto = paramMaker.createObject(panel, { "value": 0 })
            panel.parameters = { "tR": trigger, "at": auto, "S": paramMaker.createObject(panel, { "value": 0 }) }
            var keys = createTemporaryObject(Qt.createComponent("qrc:/Ampora/ModulationTriggerButtons.qml"), scene,
                                             { "qComponentUI": panel })
            var key = findChild(keys, "trigger")
            mousePress(key, 5, 5)
            compare(trigger.value, true)
            mouseRelease(key, 5, 5)
            compare(trigger.value, false)
            mouseClick(findChild(keys, "auto"), 5, 5)
            compare(auto.value, 1)
            compare(keys.triggerSCButtonHeight, 17)
        }
    }
}
