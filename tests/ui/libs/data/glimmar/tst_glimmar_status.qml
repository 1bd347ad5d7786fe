import QtQuick 2.12
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's busy spinner, badge, tag and colour indicators:
// sizes, animations while shown, the badge's width and fitted count, and
// the checked and focused looks.
Item {
    id: root

    width: 400
    height: 300

    GlimmarBusySpinner {
        id: spinner

        x: 10
        y: 10
    }

    GlimmarBadge {
        id: badge

        x: 100
        y: 10
        count: 7
    }

    GlimmarTag {
        id: tag

        x: 10
        y: 100
        text: "Vintage"
    }

    GlimmarColorIndicatorGroup {
        id: dots

        x: 10
        y: 150

        GlimmarColorIndicator {
            color: "red"
        }

        GlimmarColorIndicator {
            color: "green"
        }
    }

    GlimmarColorIndicatorButtonGroup {
        x: 10
        y: 200

        GlimmarColorIndicatorButton {
            id: colorButton
        }

        GlimmarColorIndicatorButton {
            id: otherColorButton

            color: "#1ACAFA"
        }
    }

    function near(actual, expected, tolerance) {
        var a = Qt.tint(actual, "transparent"), e = Qt.tint(expected, "transparent")
        return Math.abs(a.r - e.r) <= tolerance && Math.abs(a.g - e.g) <= tolerance
                && Math.abs(a.b - e.b) <= tolerance && Math.abs(a.a - e.a) <= tolerance
    }

    TestCase {
        name: "GlimmarBusySpinner"
        when: windowShown

        function ring() {
            return findChild(spinner, "SpinnerRing")
        }

        function init() {
            spinner.visible = true
            spinner.size = GlimmarBusySpinner.Size.Medium
            spinner.speed = GlimmarBusySpinner.Speed.Medium
        }

        function test_sizes_data() {
            return [
                { tag: "ExtraSmall", size: GlimmarBusySpinner.Size.ExtraSmall, side: 16, thickness: 1, radius: 7 },
                { tag: "Small", size: GlimmarBusySpinner.Size.Small, side: 18, thickness: 1, radius: 8 },
                { tag: "Medium", size: GlimmarBusySpinner.Size.Medium, side: 24, thickness: 2, radius: 10 },
                { tag: "Large", size: GlimmarBusySpinner.Size.Large, side: 48, thickness: 3, radius: 21 },
                { tag: "9 counts as Large", size: 9, side: 48, thickness: 3, radius: 21 },
                { tag: "-1 counts as ExtraSmall", size: -1, side: 16, thickness: 1, radius: 7 }
            ]
        }

        function test_sizes(data) {
            spinner.size = data.size
            compare(spinner.width, data.side)
            compare(spinner.height, data.side)
            compare(ring().thickness, data.thickness)
            compare(ring().radius, data.radius)
            compare(ring().x, data.side / 2)
            compare(ring().y, data.side / 2)
        }

        function test_hiddenSpinnerStops() {
            var rotation = findChild(spinner, "RotationAnimation")
            var phase = findChild(spinner, "PhaseAnimation")
            verify(spinner.running && rotation.running && phase.running)
            spinner.visible = false
            verify(!spinner.running)
            verify(!rotation.running && !phase.running)
            spinner.visible = true
            verify(spinner.running && rotation.running && phase.running)
            var start = ring().startAngle
            tryVerify(function () { return ring().startAngle !== start }, 1000, "turning again")
        }

        function test_speedChangesBothPeriods_data() {
            return [
                { tag: "Fast", speed: GlimmarBusySpinner.Speed.Fast, period: 1000 },
                { tag: "Medium", speed: GlimmarBusySpinner.Speed.Medium, period: 1250 },
                { tag: "Slow", speed: GlimmarBusySpinner.Speed.Slow, period: 1500 },
                { tag: "7 counts as Slow", speed: 7, period: 1500 }
            ]
        }

        function test_speedChangesBothPeriods(data) {
            spinner.speed = data.speed
            compare(findChild(spinner, "RotationAnimation").duration, data.period)
            compare(findChild(spinner, "PhaseAnimation").duration, data.period)
            verify(spinner.running)
        }

        function test_arcBreathes() {
            // The sweep is 150 + phase - start: longer than 150 degrees while
            // the phase runs ahead, shorter while the start does.
            var longest = 0, shortest = 360
            for (var i = 0; i < 30; ++i) {
                wait(40)
                longest = Math.max(longest, ring().angle)
                shortest = Math.min(shortest, ring().angle)
            }
            verify(longest > 200, "longest " + longest)
            verify(shortest < 100, "shortest " + shortest)
        }

        function test_drawnArc() {
            spinner.size = GlimmarBusySpinner.Size.Large
            spinner.color = "red"
            waitForRendering(spinner)
            var image = grabImage(spinner)
            var onArc = 0
            for (var a = 0; a < 360; a += 10) {
                var radians = a * Math.PI / 180
                var x = Math.round(24 + 22.5 * Math.cos(radians)), y = Math.round(24 + 22.5 * Math.sin(radians))
                var pixel = Qt.tint(image.pixel(x, y), "transparent")
                if (pixel.r > 0.5 && pixel.g < 0.3)
                    ++onArc
            }
            verify(onArc > 0, "an arc is drawn")
            verify(onArc < 36, "not a full ring")
            verify(!root.near(image.pixel(24, 24), "red", 0.2), "hollow")
            spinner.color = Glimmar.theme.surface04
        }
    }

    TestCase {
        name: "GlimmarBadgeTagAndColours"
        when: windowShown

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 1.5 / 255), what + ": " + actual + " is not " + expected)
        }

        function init() {
            badge.count = 7
            tag.checked = false
            tag.enabled = true
            colorButton.checked = false
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_badgeCounts_data() {
            return [
                { tag: "7", count: 7, wider: false, visible: true },
                { tag: "0", count: 0, wider: false, visible: true },
                { tag: "12345", count: 12345, wider: true, visible: true },
                { tag: "10^9", count: 1000000000, wider: true, visible: true },
                { tag: "-3 hides it", count: -3, wider: false, visible: false }
            ]
        }

        function test_badgeCounts(data) {
            badge.count = data.count
            compare(badge.visible, data.visible)
            compare(badge.height, 20)
            if (data.wider)
                verify(badge.width > 20, "widened: " + badge.width)
            else
                compare(badge.width, 20)
            var label = findChild(badge, "BadgeCount")
            compare(label.text, String(data.count))
            verify(label.fontInfo.pixelSize >= 10 && label.fontInfo.pixelSize <= 12, "size " + label.fontInfo.pixelSize)
            verify(label.contentWidth <= label.width + 0.5, "never clipped: " + label.contentWidth + " > " + label.width)
        }

        function test_badgeIsARedCircle() {
            waitForRendering(badge)
            var image = grabImage(badge)
            checkColor(image.pixel(2, 10), "#FB413E", "the pill's left end")
            verify(!root.near(image.pixel(0, 0), "#FB413E", 0.1), "a round corner")
            compare(badge.children[0].radius, 10)
        }

        function test_tagLooks_data() {
            return [
                { tag: "plain", checked: false, hover: false, chip: "#323232", content: "white",
                  emphasis: Glimmar.Emphasis.Low },
                { tag: "hovered", checked: false, hover: true, chip: "#3E3E3E", content: "white",
                  emphasis: Glimmar.Emphasis.Medium },
                { tag: "checked", checked: true, hover: false, chip: "#D8D8D8", content: "black",
                  emphasis: Glimmar.Emphasis.High },
                { tag: "checked and hovered", checked: true, hover: true, chip: "#D8D8D8", content: "black",
                  emphasis: Glimmar.Emphasis.High }
            ]
        }

        function test_tagLooks(data) {
            tag.checked = data.checked
            if (data.hover)
                mouseMove(tag, tag.width / 2, tag.height / 2)
            var label = tag.contentItem.children[0]
            checkColor(tag.background.color, data.chip, "chip")
            checkColor(label.color, data.content, "content colour")
            compare(label.emphasis, data.emphasis)
            compare(tag.height, 22)
            compare(tag.leftPadding, 8)
        }

        function test_colourButton() {
            compare(colorButton.width, 24)
            compare(colorButton.background.width, 16)
            checkColor(colorButton.color, "#FB477E", "fuchsia by default")
            var ring = findChild(colorButton, "Ring"), focusCircle = findChild(colorButton, "FocusCircle")
            verify(!ring.visible && !focusCircle.visible)
            mouseClick(colorButton)
            verify(colorButton.checked)
            verify(ring.visible, "checked: the ring")
            verify(!focusCircle.visible, "clicked, not tabbed")
            colorButton.forceActiveFocus(Qt.TabFocusReason)
            otherColorButton.forceActiveFocus(Qt.TabFocusReason)
            colorButton.forceActiveFocus(Qt.TabFocusReason)
            verify(focusCircle.visible, "the white focus circle")
            verify(ring.visible)
            compare(colorButton.Accessible.role, Accessible.CheckBox)
            compare(dots.spacing, 4)
            compare(dots.children[0].width, 8)
            compare(dots.children[0].radius, 4)
        }
    }
}
