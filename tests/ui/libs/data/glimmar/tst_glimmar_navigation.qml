import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's accordion, tabs, navigation buttons, slider, scroll
// bars, scroll view and split view: animations and their timing, emphasis
// by state, fills and sizes.
Item {
    id: root

    width: 600
    height: 500

    GlimmarAccordion {
        id: accordion

        width: 200
        text: "Amplifier"
        body: Rectangle {
            objectName: "Body"
            height: 100
            color: "steelblue"
        }
    }

    GlimmarAccordion {
        id: smallAccordion

        y: 160
        width: 200
        text: "Small"
        header: GlimmarAccordionHeaderSmall {}
    }

    GlimmarTabBar {
        id: tabs

        x: 220
        y: 10

        GlimmarTab {
            id: firstTab

            text: "Rack"
        }

        GlimmarTab {
            id: secondTab

            text: "Browser"
        }
    }

    GlimmarNavigationButton {
        id: navigation

        x: 220
        y: 60
        text: "Presets"
        icon.name: Glimmar.icons.search18
    }

    GlimmarSlider {
        id: slider

        x: 220
        y: 130
        width: 120
    }

    GlimmarSlider {
        id: verticalSlider

        x: 360
        y: 130
        height: 120
        orientation: Qt.Vertical
        value: 0.5
    }

    Flickable {
        id: flickable

        x: 400
        y: 10
        width: 100
        height: 100
        contentHeight: 1000
        clip: true

        T.ScrollBar.vertical: GlimmarScrollBar {
            id: scrollBar
        }
    }

    GlimmarScrollBar {
        id: looseBar

        x: 560
        y: 10
        width: 16
        height: 200
        size: 0.1
    }

    GlimmarScrollView {
        id: scrollView

        x: 400
        y: 260
        width: 100
        height: 100
        smallScrollBars: true

        Item {
            width: 300
            height: 300
        }
    }

    GlimmarSplitView {
        id: split

        x: 10
        y: 300
        width: 300
        height: 100

        Rectangle {
            implicitWidth: 100
            color: "black"
        }

        Rectangle {
            implicitWidth: 100
            color: "black"
        }
    }

    Component {
        id: accordionComponent

        GlimmarAccordion {
            width: 200
        }
    }

    function near(actual, expected, tolerance) {
        var a = Qt.tint(actual, "transparent"), e = Qt.tint(expected, "transparent")
        return Math.abs(a.r - e.r) <= tolerance && Math.abs(a.g - e.g) <= tolerance
                && Math.abs(a.b - e.b) <= tolerance && Math.abs(a.a - e.a) <= tolerance
    }

    TestCase {
        name: "GlimmarAccordionAndTabs"
        when: windowShown

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 1.5 / 255), what + ": " + actual + " is not " + expected)
        }

        function glyphOf(control) {
            return findChild(control.header, "AccordionGlyph")
        }

        function init() {
            accordion.open = false
            accordion.enabled = true
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_openingFadesAndGrowsTheBody() {
            var body = accordion.body
            var container = findChild(accordion, "ContentContainer")
            tryCompare(container, "visible", false)
            compare(body.opacity, 0)
            checkColor(glyphOf(accordion).color, Qt.rgba(1, 1, 1, 0.5), "closed glyph at Low")

            // Values seen between the ends (frames, not wall-clock time, so
            // that a loaded machine cannot fail it).
            var opacities = [], heights = [], alphas = []
            var onOpacity = function () { opacities.push(body.opacity) }
            var onHeight = function () { heights.push(container.height) }
            var onGlyph = function () { alphas.push(Qt.tint(glyphOf(accordion).color, "transparent").a) }
            body.opacityChanged.connect(onOpacity)
            container.heightChanged.connect(onHeight)
            glyphOf(accordion).colorChanged.connect(onGlyph)
            accordion.open = true
            verify(container.visible, "shown first")
            tryCompare(body, "opacity", 1, 1000)
            tryCompare(container, "height", 100, 1000)
            tryVerify(function () { return root.near(glyphOf(accordion).color, Qt.rgba(1, 1, 1, 0.92), 1.5 / 255) })
            body.opacityChanged.disconnect(onOpacity)
            container.heightChanged.disconnect(onHeight)
            glyphOf(accordion).colorChanged.disconnect(onGlyph)
            verify(opacities.some(function (v) { return v > 0 && v < 1 }), "faded in: " + opacities)
            verify(heights.some(function (v) { return v > 0 && v < 100 }), "grown: " + heights)
            verify(alphas.some(function (v) { return v > 0.5 && v < 0.92 }), "glyph eased to High: " + alphas)
            // The animation's own timing.
            var opening = accordion.transitions[0].animations[0].animations[1]
            compare(opening.duration, 96)
            compare(opening.easing.type, Easing.OutSine)
            checkColor(glyphOf(accordion).color, Qt.rgba(1, 1, 1, 0.92), "open glyph at High")
            compare(container.clip, false, "unclipped at the end")

            accordion.open = false
            compare(container.clip, true, "clipped first")
            verify(container.visible, "still shown while it shrinks")
            tryCompare(container, "visible", false, 1000)
            compare(body.opacity, 0)
            compare(accordion.height, accordion.header.height)
        }

        function test_disabledHeaderIsSubBothWays() {
            accordion.enabled = false
            var title = accordion.header.children[1].children[0]
            tryVerify(function () { return root.near(glyphOf(accordion).color, Qt.rgba(1, 1, 1, 0.24), 1.5 / 255) })
            compare(title.emphasis, Glimmar.Emphasis.Sub)
            accordion.open = true
            wait(150)
            checkColor(glyphOf(accordion).color, Qt.rgba(1, 1, 1, 0.24), "open and disabled")
            compare(title.emphasis, Glimmar.Emphasis.Sub)
        }

        function test_longTitleElidesAtTwoThirds() {
            accordion.text = "A title far too long for two thirds of the two hundred pixels of this header"
            var row = accordion.header.children[1]
            var title = row.children[0]
            tryVerify(function () { return title.width <= row.width * 0.666 + 0.5 && title.width > 0 })
            verify(title.children[0].truncated)
            accordion.text = "Amplifier"
        }

        function test_headers() {
            compare(accordion.header.height, 32)
            compare(smallAccordion.header.height, 24)
            compare(glyphOf(smallAccordion).text, Glimmar.icons.caretDown)
            smallAccordion.open = true
            compare(glyphOf(smallAccordion).text, Glimmar.icons.caretUp)
            smallAccordion.open = false
            // An accordion without a body opens and closes without errors.
            var bare = createTemporaryObject(accordionComponent, root)
            bare.open = true
            wait(150)
            bare.open = false
            wait(150)
        }

        function test_tabUnderline_data() {
            return [
                { tag: "plain", checked: false, hover: false, shown: false, emphasis: Glimmar.Emphasis.Low },
                { tag: "hovered", checked: false, hover: true, shown: true, alpha: 0.36,
                  emphasis: Glimmar.Emphasis.Medium },
                { tag: "checked", checked: true, hover: false, shown: true, alpha: 0.92,
                  emphasis: Glimmar.Emphasis.High },
                { tag: "checked and hovered", checked: true, hover: true, shown: true, alpha: 0.92,
                  emphasis: Glimmar.Emphasis.High }
            ]
        }

        function test_tabUnderline(data) {
            secondTab.checked = data.checked
            if (!data.checked)
                firstTab.checked = true
            if (data.hover)
                mouseMove(secondTab, secondTab.width / 2, secondTab.height / 2)
            var underline = findChild(secondTab, "Underline")
            compare(underline.visible, data.shown)
            if (data.shown)
                checkColor(underline.color, Qt.rgba(1, 1, 1, data.alpha), "underline")
            compare(secondTab.contentItem.emphasis, data.emphasis)
            compare(secondTab.height, 24)
            compare(secondTab.width, secondTab.implicitWidth)
        }

        function test_navigationButtonHeights() {
            compare(navigation.height, 32)
            compare(navigation.leftPadding, 4)
            compare(navigation.rightPadding, 8)
            navigation.display = VCTSButton.TextUnderIcon
            compare(navigation.height, 48)
            compare(navigation.leftPadding, 8)
            navigation.display = VCTSButton.IconOnly
            compare(navigation.height, 32)
            compare(navigation.rightPadding, 4)
            navigation.display = VCTSButton.TextBesideIcon
            compare(tabs.spacing, 2)
        }
    }

    TestCase {
        name: "GlimmarSliderAndScrolling"
        when: windowShown

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 1.5 / 255), what + ": " + actual + " is not " + expected)
        }

        function filled(control) {
            return findChild(control, "FilledPart")
        }

        function test_sliderFill_data() {
            return [
                { tag: "minimum", value: 0, fill: 0 },
                { tag: "half", value: 0.5, fill: 0.5 },
                { tag: "maximum", value: 1, fill: 1 }
            ]
        }

        function test_sliderFill(data) {
            slider.value = data.value
            var length = slider.availableWidth
            compare(length, 120 - 8, "the caret's centre reaches both ends")
            fuzzyCompare(filled(slider).width, data.fill * length, 0.01)
            fuzzyCompare(slider.handle.x + slider.handle.width / 2, slider.leftPadding + data.fill * length, 0.01)
            compare(slider.handle.y, slider.topPadding + slider.barY + 2, "under the track")
            waitForRendering(slider)
            var image = grabImage(slider)
            var y = Math.round(slider.topPadding + slider.barY)
            var start = image.pixel(slider.leftPadding + 2, y)
            var end = image.pixel(slider.leftPadding + length - 2, y)
            if (data.fill === 0)
                verify(Qt.tint(start, "transparent").r < 0.3, "no fill at the minimum: " + start)
            if (data.fill === 1)
                verify(Qt.tint(end, "transparent").r > 0.8, "filled to the end: " + end)
        }

        function test_verticalSliderFillsTheLowerHalf() {
            var part = filled(verticalSlider)
            var length = verticalSlider.availableHeight
            fuzzyCompare(part.y, length / 2, 0.01)
            fuzzyCompare(part.y + part.height, length, 0.01)
            fuzzyCompare(verticalSlider.handle.y + verticalSlider.handle.height / 2,
                         verticalSlider.topPadding + length / 2, 0.01)
            compare(verticalSlider.handle.x, verticalSlider.leftPadding + verticalSlider.barX + 2, "right of the track")
        }

        function test_disabledSliderIsSub() {
            slider.value = 0.5
            slider.enabled = false
            checkColor(filled(slider).color, Qt.rgba(1, 1, 1, 0.24), "fill")
            compare(slider.handle.emphasis, Glimmar.Emphasis.Sub)
            slider.enabled = true
            checkColor(filled(slider).color, Qt.rgba(1, 1, 1, 0.92), "fill")
        }

        function test_sliderValuesOutOfRange() {
            slider.value = 0.25
            var before = filled(slider).width
            slider.value = NaN
            compare(filled(slider).width, before, "no number changes nothing")
            slider.from = 1
            slider.to = 0
            slider.value = 0.25
            verify(filled(slider).width >= 0 && filled(slider).width <= slider.availableWidth)
            slider.from = 0
            slider.to = 1
        }

        function test_sliderFocusFrameOnTabOnly() {
            slider.forceActiveFocus(Qt.TabFocusReason)
            verify(slider.background.visible)
            root.forceActiveFocus()
            mouseClick(slider, 10, 10)
            verify(!slider.background.visible)
        }

        function test_scrollBarFadesAfterScrolling() {
            var thumb = scrollBar.contentItem
            compare(thumb.opacity, 0)
            flickable.flick(0, -2000)
            tryCompare(thumb, "opacity", 0.5, 1000)
            tryCompare(flickable, "moving", false, 5000)
            var stopped = Date.now()
            compare(thumb.opacity, 0.5, "held")
            // Only a lower bound of real time: a loaded machine delays
            // frames, never hastens them.
            tryVerify(function () { return thumb.opacity < 0.5 }, 2000)
            var fading = Date.now() - stopped
            verify(fading >= 440, "not before 450 ms: " + fading)
            tryCompare(thumb, "opacity", 0, 2000)
            // The animation's own timing: 450 ms held, 160 ms of fading.
            var steps = scrollBar.transitions[0].animations[0].animations
            compare(steps[0].duration, 450)
            compare(steps[1].duration, 160)
        }

        function test_scrollBarSizes() {
            compare(looseBar.width, 16)
            fuzzyCompare(looseBar.minimumSize, 0.16, 1e-9)
            fuzzyCompare(looseBar.visualSize * looseBar.height, 32, 0.01)
            compare(looseBar.contentItem.implicitWidth, 8)
            compare(looseBar.contentItem.radius, 4)
            var small = scrollView.verticalScrollBar
            compare(small.small, true)
            compare(small.contentItem.implicitWidth, 4)
            compare(small.contentItem.radius, 2)
            compare(scrollView.clip, true)
        }

        function test_fittingContentKeepsTheBarHidden() {
            looseBar.size = 1
            looseBar.active = true
            compare(looseBar.contentItem.opacity, 0)
            looseBar.policy = T.ScrollBar.AlwaysOn
            compare(looseBar.contentItem.opacity, 0.5)
            looseBar.policy = T.ScrollBar.AsNeeded
            looseBar.active = false
            looseBar.size = 0.1
        }

        function test_splitDivider() {
            var line = null
            tryVerify(function () {
                line = findChild(split, "SplitViewLine")
                return line !== null
            })
            compare(line.width, 2)
            checkColor(line.color, "#323232", "at rest")
            var centre = line.mapToItem(root, 1, line.height / 2)
            mouseMove(root, centre.x, centre.y)
            tryCompare(line, "width", 6)
            tryVerify(function () { return root.near(line.color, "#D8D8D8", 1.5 / 255) }, 1000, "light grey")
            mousePress(root, centre.x, centre.y)
            tryVerify(function () { return root.near(line.color, "#1ACAFA", 1.5 / 255) }, 1000, "cyan")
            mouseRelease(root, centre.x, centre.y)
            // Away from the divider, over a pane.
            var colours = []
            var onColour = function () { colours.push(Qt.tint(line.color, "transparent")) }
            line.colorChanged.connect(onColour)
            mouseMove(split, 20, split.height / 2)
            tryVerify(function () { return root.near(line.color, "#323232", 1.5 / 255) }, 1000, "back at rest")
            line.colorChanged.disconnect(onColour)
            verify(colours.length > 2, "faded back over several frames: " + colours.length)
            compare(line.width, 2)
        }
    }
}
