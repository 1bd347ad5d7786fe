import QtQuick 2.12
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0
import com.velorine.Glimmar.Themes 1.0

// The design system's theme functions and constants, its state, label and
// text primitives, its shadows and surfaces, with values out of range.
Item {
    id: root

    width: 400
    height: 300

    GlimmarStateContainer {
        id: stateContainer

        width: 40
        height: 20
    }

    GlimmarIconLabel {
        id: iconLabel

        icon: Glimmar.icons.search18
        text: "Search"
    }

    GlimmarLabel {
        id: label

        text: "Label"
    }

    GlimmarParagraph {
        id: paragraph

        width: 200
        text: "<a href=\"https://example.invalid\">link</a>"
    }

    Rectangle {
        id: box

        x: 100
        y: 100
        width: 100
        height: 60
        radius: 2
    }

    GlimmarElevationEffect {
        id: effect

        x: 100
        y: 100
        width: 100
        height: 60
        source: ShaderEffectSource {
            sourceItem: box
            hideSource: false
        }
    }

    GlimmarRoundedPanel {
        id: roundedPanel
    }

    GlimmarPopup {
        id: popup
    }

    Component {
        id: looseToolTip

        GlimmarToolTipPopup {
            text: "no owner"
        }
    }

    // Channel-wise closeness of two colours (given as colours or texts).
    function near(actual, expected, tolerance) {
        var a = Qt.tint(actual, "transparent"), e = Qt.tint(expected, "transparent")
        return Math.abs(a.r - e.r) <= tolerance && Math.abs(a.g - e.g) <= tolerance
                && Math.abs(a.b - e.b) <= tolerance && Math.abs(a.a - e.a) <= tolerance
    }

    TestCase {
        name: "GlimmarTheme"

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 0.6 / 255), what + ": " + actual + " is not " + expected)
        }

        function test_overlayColor_data() {
            return [
                { tag: "0.06", alpha: 0.06, expected: "#3E3E3E" },
                { tag: "0", alpha: 0, expected: "#323232" },
                { tag: "1", alpha: 1, expected: "white" },
                { tag: "pressed", alpha: 0.24, expected: "#636363" },
                { tag: "below 0", alpha: -0.5, expected: "#323232" },
                { tag: "above 1", alpha: 7, expected: "white" },
                { tag: "no number", alpha: NaN, expected: "#323232" }
            ]
        }

        function test_overlayColor(data) {
            checkColor(Glimmar.overlayColor("#323232", "white", data.alpha), data.expected, data.tag)
        }

        function test_overlayColorKeepsOrDropsAlpha() {
            compare(Glimmar.overlayColor(Qt.rgba(1, 0, 0, 0.5), "white", 0).a, 0.5)
            compare(Glimmar.overlayColor(Qt.rgba(1, 0, 0, 0.5), "white", 0.5).a, 1)
        }

        function test_fadeColorReplacesTheAlpha() {
            var faded = Glimmar.fadeColor(Qt.rgba(1, 0.5, 0, 0.5), 0.5)
            checkColor(faded, Qt.rgba(1, 0.5, 0, 0.5), "the colour's own alpha is dropped")
            checkColor(Glimmar.fadeColor("#808080", 0.25), Qt.rgba(0.5, 0.5, 0.5, 0.25), "grey")
        }

        function test_emphasisColours_data() {
            return [
                { tag: "Sub", emphasis: Glimmar.Emphasis.Sub, content: 0.24, stroke: 0.08, linework: 0.04 },
                { tag: "Low", emphasis: Glimmar.Emphasis.Low, content: 0.50, stroke: 0.16, linework: 0.08 },
                { tag: "Medium", emphasis: Glimmar.Emphasis.Medium, content: 0.64, stroke: 0.36, linework: 0.16 },
                { tag: "High", emphasis: Glimmar.Emphasis.High, content: 0.92, stroke: 0.92, linework: 0.24 },
                { tag: "below Sub", emphasis: -1, content: 0.24, stroke: 0.08, linework: 0.04 },
                { tag: "above High", emphasis: 9, content: 0.92, stroke: 0.92, linework: 0.24 }
            ]
        }

        function test_emphasisColours(data) {
            var neutral = Glimmar.theme.content.brandNeutral
            checkColor(Glimmar.emphasizeColor(neutral, data.emphasis), Qt.rgba(1, 1, 1, data.content), "content")
            checkColor(Glimmar.strokeColor(data.emphasis), Qt.rgba(1, 1, 1, data.stroke), "stroke")
            checkColor(Glimmar.lineworkColor(data.emphasis), Qt.rgba(1, 1, 1, data.linework), "linework")
        }

        function test_textStyles_data() {
            return [
                { tag: "BodyA", style: Glimmar.TextStyle.BodyA, size: 14, weight: Font.Medium },
                { tag: "BodyB", style: Glimmar.TextStyle.BodyB, size: 12, weight: Font.Medium },
                { tag: "BodyC", style: Glimmar.TextStyle.BodyC, size: 10, weight: Font.Medium },
                { tag: "Caption", style: Glimmar.TextStyle.Caption, size: 9, weight: Font.Medium },
                { tag: "Subheading", style: Glimmar.TextStyle.Subheading, size: 10, weight: Font.Bold },
                { tag: "Detail", style: Glimmar.TextStyle.Detail, size: 10, weight: Font.Normal },
                { tag: "HeadingA", style: Glimmar.TextStyle.HeadingA, size: 22, weight: Font.Bold },
                { tag: "HeadingB", style: Glimmar.TextStyle.HeadingB, size: 18, weight: Font.Bold },
                { tag: "HeadingC", style: Glimmar.TextStyle.HeadingC, size: 16, weight: Font.Bold },
                { tag: "DisplayA", style: Glimmar.TextStyle.DisplayA, size: 40, weight: Font.Light },
                { tag: "DisplayB", style: Glimmar.TextStyle.DisplayB, size: 32, weight: Font.Light },
                // Out of range: the nearest style.
                { tag: "below BodyA", style: -3, size: 14, weight: Font.Medium },
                { tag: "above DisplayB", style: 42, size: 32, weight: Font.Light }
            ]
        }

        function test_textStyles(data) {
            if (data.style >= 0 && data.style <= 10) {
                compare(Glimmar.textStyle[data.style].size, data.size)
                compare(Glimmar.textStyle[data.style].weight, data.weight)
            }
            label.style = data.style
            var text = label.children[0]
            compare(text.font.pixelSize, data.size)
            compare(text.font.weight, data.weight)
            compare(text.font.family, "Glimmar Roboto")
            label.style = Glimmar.TextStyle.BodyB
        }

        function test_dimensions() {
            compare(GlimmarDimensions.spacing.extraLarge, 32)
            compare(GlimmarDimensions.margin.extraLarge, 24)
            compare(GlimmarDimensions.padding.extraLarge, 16)
            compare(GlimmarDimensions.strokeWidth, 1)
            compare(Glimmar.fonts.sizes.icon, 24)
            var threw = false
            try {
                GlimmarDimensions.spacing.extraLarge = 5
            } catch (e) {
                threw = true
            }
            verify(threw, "constants cannot be written")
            compare(GlimmarDimensions.spacing.extraLarge, 32)
        }
    }

    TestCase {
        name: "GlimmarPrimitives"
        when: windowShown

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 0.6 / 255), what + ": " + actual + " is not " + expected)
        }

        function test_stateContainer_data() {
            return [
                { tag: "pressed over #323232", color: "#323232", state: "pressed", expected: "#636363" },
                { tag: "hovered over #323232", color: "#323232", state: "hovered", expected: "#3E3E3E" },
                { tag: "enabled over #323232", color: "#323232", state: "enabled", expected: "#323232" },
                { tag: "pressed alone", color: "transparent", state: "pressed", expected: Qt.rgba(1, 1, 1, 0.24) },
                { tag: "activeHovered alone", color: "transparent", state: "activeHovered",
                  expected: Qt.rgba(1, 1, 1, 0.18) },
                { tag: "disabled alone", color: "transparent", state: "disabled", expected: Qt.rgba(1, 1, 1, 0) },
                // A state name of no state: the base state, no tint.
                { tag: "unknown state", color: "#323232", state: "bogus", expected: "#323232" }
            ]
        }

        function test_stateContainer(data) {
            stateContainer.color = data.color
            stateContainer.state = data.state
            checkColor(stateContainer.children[0].color, data.expected, data.tag)
            stateContainer.state = "enabled"
        }

        function test_iconLabelLayouts() {
            var grid = iconLabel.children[0]
            var icon = grid.children[0], text = grid.children[1]

            iconLabel.display = VCTSButton.TextUnderIcon
            verify(iconLabel.vertical && iconLabel.iconAndText)
            iconLabel.width = iconLabel.implicitWidth
            iconLabel.height = iconLabel.implicitHeight
            waitForRendering(iconLabel)
            verify(icon.visible && text.visible)
            compare(text.y - (icon.y + icon.height), 4, "the icon over the text, 4 pixels between")
            fuzzyCompare(icon.x + icon.width / 2, iconLabel.width / 2, 1)

            iconLabel.display = VCTSButton.TextBesideIcon
            waitForRendering(iconLabel)
            compare(text.x - (icon.x + icon.width), 4, "side by side")

            iconLabel.display = VCTSButton.IconOnly
            verify(iconLabel.iconOnly && !iconLabel.iconAndText)
            verify(icon.visible && !text.visible)
            compare(grid.rowSpacing, 0)
            compare(grid.columnSpacing, 0)
            tryCompare(iconLabel, "implicitWidth", icon.implicitWidth)

            iconLabel.display = VCTSButton.TextOnly
            verify(iconLabel.textOnly && !icon.visible && text.visible)

            // Neither an icon nor a text: counts as both, shows nothing.
            iconLabel.display = VCTSButton.TextBesideIcon
            iconLabel.icon = ""
            iconLabel.text = ""
            verify(iconLabel.iconAndText && !iconLabel.iconOnly && !iconLabel.textOnly)
            verify(!icon.visible && !text.visible)
            compare(grid.columnSpacing, 4)
            iconLabel.icon = Glimmar.icons.search18
            iconLabel.text = "Search"
        }

        function test_paragraphShowsMarkupLiterallyInPlainText() {
            var text = paragraph.children[0]
            compare(paragraph.textFormat, Text.PlainText)
            compare(text.text, paragraph.text)
            compare(text.linkAt(5, 5), "")
            paragraph.textFormat = Text.RichText
            verify(text.text.indexOf("<style>a { color: ") === 0, text.text)
            paragraph.textFormat = Text.PlainText
        }

        function shadow(index) {
            var found = findChild(effect, "shadow" + index)
            verify(found, "shadow " + index)
            return found
        }

        function checkShadows(rows) {
            for (var i = 0; i < 3; ++i) {
                tryCompare(shadow(i), "offsetY", rows[i][0], 1000, "offset of shadow " + i)
                tryCompare(shadow(i), "blurRadius", rows[i][1], 1000, "blur of shadow " + i)
                tryCompare(shadow(i), "spreadRadius", rows[i][2], 1000, "spread of shadow " + i)
            }
        }

        function test_elevationLevelsAreClamped() {
            effect.elevation = 7
            checkShadows([[5, 5, -3], [8, 10, 1], [3, 14, 2]])
            compare(shadow(0).width, box.width - 6, "spread -3 narrows the shadow")
            compare(shadow(0).height, box.height - 6)
            effect.elevation = -1
            checkShadows([[0, 0, 0], [0, 0, 0], [0, 0, 0]])
            effect.elevation = Glimmar.Elevation.Level0
        }

        function test_shadowCornersFollowTheSource() {
            effect.elevation = Glimmar.Elevation.Level2
            checkShadows([[3, 5, -1], [6, 10, 0], [1, 18, 0]])
            compare(shadow(2).cornerRadius, 20)
            compare(shadow(2).glowRadius, 9)
            compare(shadow(2).spread, 0.05)
            compare(shadow(0).color, Qt.rgba(0, 0, 0, 0.20))

            // Level2 to Level3 moves shadow 2 from offset 6 to 8 over 120 ms.
            effect.elevation = Glimmar.Elevation.Level3
            verify(shadow(1).offsetY < 8, "animated, not at once")
            tryCompare(shadow(1), "offsetY", 8, 1000)
            effect.elevation = Glimmar.Elevation.Level0
        }

        function test_surfaces() {
            compare(roundedPanel.radius, 4)
            var threw = false
            try {
                roundedPanel.radius = 9
            } catch (e) {
                threw = true
            }
            verify(threw, "the radius is read-only")
            compare(roundedPanel.radius, 4)
            checkColor(roundedPanel.color, "#1F1F1F", "panel surface")

            compare(popup.padding, 24)
            checkColor(popup.backgroundColor, "#585858", "popup surface")
            compare(popup.background.radius, 2)
        }

        function test_toolTipPopupWithoutParentSitsAtTheOrigin() {
            var popup = createTemporaryObject(looseToolTip, null)
            verify(popup)
            compare(popup.parent, null)
            compare(popup.x, 0)
            compare(popup.y, 0)
            compare(popup.leftPadding, 8)
            compare(popup.topPadding, 2)
            checkColor(popup.background.color, "#D8D8D8", "tool-tip surface")
            checkColor(popup.contentItem.color, Qt.rgba(0, 0, 0, 0.92), "inverted text")
        }
    }
}
