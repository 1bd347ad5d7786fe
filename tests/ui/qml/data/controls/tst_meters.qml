import QtQuick 2.15
import QtTest 1.2
import "qrc:/Ampora"
import "qrc:/Ampora/controls"

Item {
    id: scene

    width: 400
    height: 300

    Component { id: paramMaker; FakeParam { } }
    Component { id: reductionMaker; GainReductionMeter { x: 20; y: 20; width: 200; height: 40 } }
    Component { id: verticalMaker; GainReductionMeterVertical { x: 20; y: 20; width: 40; height: 100 } }
    Component { id: lampMaker; LampIndicator { x: 20; y: 20 } }
    Component { id: levelMaker; LevelMeter { x: 20; y: 20; width: 100; height: 6 } }
    Component { id: stereoMaker; StackedStereoLevelMetersAndSlider { x: 100; y: 100; height: 12 } }

    TestCase {
        name: "Meters"
        when: windowShown

        function litLamps(meter) {
            var lit = []
            for (var i = 0; i < meter.count; ++i) {
                var lamps = findLamps(meter, "lamp" + i)
                for (var j = 0; j < lamps.length; ++j)
                    if (lamps[j].visible)
                        lit.push(i)
            }
            return lit
        }

        // Every item of that object name below `item`.
        function findLamps(item, name) {
            var found = []
            if (item.objectName === name)
                found.push(item)
            for (var i = 0; i < item.children.length; ++i)
                found = found.concat(findLamps(item.children[i], name))
            return found
        }

        function test_gainReductionLamps_data() {
            return [
                { tag: "0", value: 0, lit: [] },
                { tag: "0.04", value: 0.04, lit: [] },
                { tag: "0.05", value: 0.05, lit: [11] },
                { tag: "0.5", value: 0.5, lit: [6, 7, 8, 9, 10, 11] },
                { tag: "1", value: 1, lit: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11] },
                { tag: "above 1", value: 3, lit: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11] },
                { tag: "NaN", value: Number.NaN, lit: [] }
            ]
        }

        function test_gainReductionLamps(data) {
            var meter = createTemporaryObject(reductionMaker, scene, { "value": data.value })
            compare(litLamps(meter), data.lit)
        }

        function test_peakLamps() {
            var meter = createTemporaryObject(reductionMaker, scene, { "value": 1, "peakIndex": 2 })
            compare(String(findLamps(meter, "lamp1")[0].color), "#ffffff")
            compare(String(findLamps(meter, "lamp2")[0].color), "#ff0000")
        }

        function test_verticalFillsFromTheBottom() {
            var meter = createTemporaryObject(verticalMaker, scene, { "value": 0.4 })
            compare(litLamps(meter), [3, 4])
        }

        function test_meterWithoutLabels() {
            var meter = createTemporaryObject(reductionMaker, scene, { "meterLabels": [], "value": 1 })
            compare(litLamps(meter), [])
        }

        function test_lamp_data() {
            return [{ tag: "0", value: 0, visible: false, opacity: 0 },
                    { tag: "0.5", value: 0.5, visible: true, opacity: 0.5 },
                    { tag: "1", value: 1, visible: true, opacity: 1 },
                    { tag: "NaN", value: Number.NaN, visible: false, opacity: 0 }]
        }

        function test_lamp(data) {
            var lamp = createTemporaryObject(lampMaker, scene)
            lamp.param = paramMaker.createObject(lamp, { "value": data.value })
            compare(lamp.light.visible, data.visible)
            fuzzyCompare(lamp.light.opacity, data.opacity, 1e-6)
        }

        function test_levelMeterClamps_data() {
            return [{ tag: "0", level: 0, value: 0 }, { tag: "1", level: 1, value: 1 },
                    { tag: "below", level: -2, value: 0 }, { tag: "above", level: 9, value: 1 },
                    { tag: "NaN", level: Number.NaN, value: 0 }]
        }

        function test_levelMeterClamps(data) {
            var meter = createTemporaryObject(levelMaker, scene, { "level": data.level })
            compare(findChild(meter, "meter").value, data.value)
        }

        function test_stereoPeaks_data() {
            return [{ tag: "limit", limit: true, color: "#ffa500" }, { tag: "no limit", limit: false, color: "#ff0000" }]
        }

        function test_stereoPeaks(data) {
            var meters = createTemporaryObject(stereoMaker, scene, { "limitPeak": data.limit })
            var left = findChild(meters, "leftPeak")
            var right = findChild(meters, "rightPeak")
            compare(String(left.color), String(meters.trackColor))
            meters.leftLevelPeak = true
            compare(String(left.color), data.color)
            compare(String(right.color), String(meters.trackColor))
            meters.rightLevelPeak = true
            compare(String(right.color), data.color)
        }

        function test_stereoBars() {
            var meters = createTemporaryObject(stereoMaker, scene, { "leftLevel": 0.5, "rightLevel": 2 })
            compare(findChild(meters, "leftBar").width, 0.5 * meters.meterWidth)
            compare(findChild(meters, "rightBar").width, meters.meterWidth)
        }

        function test_stereoDragAround_data() {
            return [{ tag: "left of the bars", x: -8, y: 6 }, { tag: "above the bars", x: 40, y: -8 },
                    { tag: "below the bars", x: 78, y: 20 }]
        }

        function test_stereoDragAround(data) {
            var meters = createTemporaryObject(stereoMaker, scene)
            meters.param = paramMaker.createObject(meters, { "normalizedValue": 0.5, "value": 0.5 })
            mousePress(meters, data.x, data.y)
            mouseMove(meters, data.x, data.y - 20, -1, Qt.LeftButton)
            mouseRelease(meters, data.x, data.y - 20)
            fuzzyCompare(meters.param.normalizedValue, 0.55, 1e-6)
        }

        function test_stereoPointerFollowsTheVolume() {
            var meters = createTemporaryObject(stereoMaker, scene)
            meters.param = paramMaker.createObject(meters, { "value": 0 })
            var pointer = meters.pointer
            var centre = pointer.mapToItem(meters, pointer.width / 2, pointer.height / 2)
            fuzzyCompare(centre.x, 0, 1e-6)
            verify(centre.y > meters.height / 2 + meters.meterHeight)
            meters.param.value = 1
            centre = pointer.mapToItem(meters, pointer.width / 2, pointer.height / 2)
            fuzzyCompare(centre.x, meters.width - 5, 1e-6)
        }
    }
}
