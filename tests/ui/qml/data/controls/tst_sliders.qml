import QtQuick 2.15
import QtTest 1.2
import "qrc:/Ampora"

Item {
    id: scene

    width: 500
    height: 300

    Component { id: paramMaker; FakeParam { } }
    Component { id: sliderMaker; Slider { x: 100; y: 100 } }
    Component { id: textSliderMaker; TextSlider { } }
    Component { id: unitsMaker; TextSliderWithUnits { x: 100; y: 100; width: 40 } }

    TestCase {
        name: "Sliders"
        when: windowShown

        function make(maker, parameter, properties) {
            var control = createTemporaryObject(maker, scene, properties || {})
            verify(control)
            control.param = paramMaker.createObject(control, parameter || {})
            return control
        }

        function test_sliderStepsByRelativeDrag_data() {
            return [{ tag: "right", dx: 2, dy: 0 }, { tag: "up", dx: 0, dy: -2 }]
        }

        function test_sliderStepsByRelativeDrag(data) {
            var slider = make(sliderMaker, { "normalizedValue": 0.5 })
            var handle = findChild(slider, "thumb")
            var hx = handle.x + handle.width / 2
            mousePress(slider, hx, 5)
            mouseMove(slider, hx + data.dx, 5 + data.dy, -1, Qt.LeftButton)
            fuzzyCompare(slider.param.normalizedValue, 0.505, 1e-6)
            mouseRelease(slider, hx + data.dx, 5 + data.dy)
        }

        function test_pressOnTheTrackChangesNothing() {
            var slider = make(sliderMaker, { "normalizedValue": 0.5 })
            mousePress(slider, 5, 5)
            compare(slider.param.normalizedValue, 0.5)
            mouseRelease(slider, 5, 5)
            mouseClick(slider, 95, 5)
            compare(slider.param.normalizedValue, 0.5)
        }

        function test_sliderModulationStripUnderTheHandle() {
            var slider = make(sliderMaker, { "modulated": true, "normalizedModulatedValue": 1 })
            var indicator = slider.modulationIndicator
            verify(indicator.visible)
            verify(indicator.z < slider.indicatorZ)
            var marker = findChild(indicator, "modulationMarker")
            compare(marker.x, indicator.bandWidth - 2)
        }

        function test_sliderLabelFace() {
            var slider = make(sliderMaker, { "name": "Long parameter" })
            compare(findChild(slider, "label").font.weight, Font.DemiBold)
        }

        function test_textSliderGrowsToTheRight() {
            var slider = make(textSliderMaker, { "valueStr": "9" })
            slider.centerX = 200
            slider.centerY = 100
            var left = slider.x
            var narrow = slider.width
            var arrows = slider.hoverIcon.x
            slider.param.valueStr = "10 ms"
            verify(slider.width > narrow)
            compare(slider.x, left)
            verify(slider.hoverIcon.x > arrows)
        }

        function test_textSliderArrowsHiddenWhileModulated() {
            var slider = make(textSliderMaker, { "valueStr": "12 dB" }, { "x": 100, "y": 100 })
            mouseMove(slider, 2, 2)
            verify(slider.hoverIcon.visible)
            slider.param.modulated = true
            verify(!slider.hoverIcon.visible)
            mouseMove(scene, 1, 1)
        }

        function test_textSliderStripBesideTheText() {
            var slider = make(textSliderMaker, { "valueStr": "12 dB", "modulated": true }, { "x": 100, "y": 100 })
            var strip = findChild(slider.modulationIndicator, "stripOutline")
            var centre = strip.mapToItem(slider, strip.width / 2, strip.height / 2)
            fuzzyCompare(centre.x, slider.width + 11, 1e-6)
            slider.modulationIndicatorLeft = true
            centre = strip.mapToItem(slider, strip.width / 2, strip.height / 2)
            fuzzyCompare(centre.x, -11, 1e-6)
        }

        function test_unitsSplit_data() {
            return [{ tag: "value and unit", text: "12 ms", value: "12", unit: "ms" },
                    { tag: "no blank", text: "12ms", value: "12ms", unit: "" },
                    { tag: "empty", text: "", value: "", unit: "" }]
        }

        function test_unitsSplit(data) {
            var control = make(unitsMaker, { "valueStr": data.text })
            compare(findChild(control, "valueText").text, data.value)
            compare(findChild(control, "unitsText").text, data.unit)
        }

        function test_unitsStripLeftOfTheControl() {
            var control = make(unitsMaker, { "valueStr": "1 s", "modulated": true })
            var strip = findChild(control.modulationIndicator, "stripOutline")
            var centre = strip.mapToItem(control, strip.width / 2, strip.height / 2)
            fuzzyCompare(centre.x, -7.5, 1e-6)
        }

        function test_wheelSwitch() {
            var slider = make(sliderMaker, { "normalizedValue": 0.5 })
            editor.wheelForControlsEnabled = false
            mouseWheel(slider, 50, 5, 0, 120)
            compare(slider.param.normalizedValue, 0.5)
            editor.wheelForControlsEnabled = true
            mouseWheel(slider, 50, 5, 0, 120)
            fuzzyCompare(slider.param.normalizedValue, 0.525, 1e-6)
        }
    }
}
