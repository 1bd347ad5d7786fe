import QtQuick 2.12
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's push button: paddings per display mode, colours and
// emphasis per state and style, the focus border, and values out of range.
Item {
    id: root

    width: 400
    height: 200

    GlimmarButton {
        id: button

        x: 10
        y: 10
        text: "Apply"
    }

    GlimmarButton {
        id: filled

        x: 10
        y: 60
        text: "Filled"
        checkable: true
        style: GlimmarButtonStyleSecondaryFilled {}
    }

    GlimmarButton {
        id: accent

        x: 10
        y: 110
        text: "Accent"
        style: GlimmarButtonStyleSecondaryQuietAccent {}
    }

    GlimmarButton {
        id: outlined

        x: 200
        y: 110
        text: "Outlined"
        style: GlimmarButtonStyleSecondaryOutlined {}
    }

    function near(actual, expected, tolerance) {
        var a = Qt.tint(actual, "transparent"), e = Qt.tint(expected, "transparent")
        return Math.abs(a.r - e.r) <= tolerance && Math.abs(a.g - e.g) <= tolerance
                && Math.abs(a.b - e.b) <= tolerance && Math.abs(a.a - e.a) <= tolerance
    }

    TestCase {
        name: "GlimmarButton"
        when: windowShown

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 1.5 / 255), what + ": " + actual + " is not " + expected)
        }

        function labelOf(control) {
            return control.contentItem.children[0]
        }

        function iconOf(control) {
            return labelOf(control).children[0].children[0]
        }

        function init() {
            filled.enabled = true
            filled.checked = false
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_paddings_data() {
            return [
                { tag: "icon only", icon: Glimmar.icons.search18, text: "", display: VCTSButton.TextBesideIcon,
                  left: 0, right: 0, bottom: 0, glyphWide: true },
                { tag: "icon and text shown as icon only", icon: Glimmar.icons.search18, text: "Find",
                  display: VCTSButton.IconOnly, left: 0, right: 0, bottom: 0, glyphWide: true },
                { tag: "text only", icon: "", text: "Find", display: VCTSButton.TextBesideIcon,
                  left: 16, right: 16, bottom: 0 },
                { tag: "icon beside text", icon: Glimmar.icons.search18, text: "Find",
                  display: VCTSButton.TextBesideIcon, left: 8, right: 16, bottom: 0 },
                { tag: "text under icon", icon: Glimmar.icons.search18, text: "Find",
                  display: VCTSButton.TextUnderIcon, left: 16, right: 16, bottom: 4 },
                { tag: "icon shown as text only", icon: Glimmar.icons.search18, text: "",
                  display: VCTSButton.TextOnly, left: 16, right: 8, bottom: 0 },
                // A display mode of no mode shows icon and text side by side.
                { tag: "display 9", icon: Glimmar.icons.search18, text: "Find", display: 9,
                  left: 8, right: 16, bottom: 0 }
            ]
        }

        function test_paddings(data) {
            button.icon.name = data.icon
            button.text = data.text
            button.display = data.display
            compare(button.leftPadding, data.left, "left")
            compare(button.rightPadding, data.right, "right")
            compare(button.bottomPadding, data.bottom, "bottom")
            compare(button.height, 24)
            if (data.glyphWide) {
                verify(iconOf(button).implicitWidth > 0)
                tryCompare(button, "width", iconOf(button).implicitWidth, 1000, "as wide as the glyph")
            } else {
                tryVerify(function () {
                    return button.width === labelOf(button).implicitWidth + data.left + data.right
                }, 1000, "content and paddings")
            }
            button.icon.name = ""
            button.text = "Apply"
            button.display = VCTSButton.TextBesideIcon
        }

        // The filled style's colours: state order decides (pressed beats
        // checked, disabled beats all).
        function test_filledStates_data() {
            return [
                { tag: "enabled", checked: false, hover: false, press: false, enabled: true,
                  color: "#323232", emphasis: Glimmar.Emphasis.Low },
                { tag: "hovered", checked: false, hover: true, press: false, enabled: true,
                  color: "#3E3E3E", emphasis: Glimmar.Emphasis.Medium },
                { tag: "checked", checked: true, hover: false, press: false, enabled: true,
                  color: "#4B4B4B", emphasis: Glimmar.Emphasis.High },
                { tag: "checked and hovered", checked: true, hover: true, press: false, enabled: true,
                  color: "#575757", emphasis: Glimmar.Emphasis.High },
                { tag: "checked and pressed", checked: true, hover: true, press: true, enabled: true,
                  color: "#636363", emphasis: Glimmar.Emphasis.High },
                { tag: "checked and disabled", checked: true, hover: true, press: false, enabled: false,
                  color: "#323232", emphasis: Glimmar.Emphasis.Sub }
            ]
        }

        function test_filledStates(data) {
            filled.checked = data.checked
            filled.enabled = data.enabled
            if (data.hover)
                mouseMove(filled, filled.width / 2, filled.height / 2)
            if (data.press)
                mousePress(filled, filled.width / 2, filled.height / 2)
            checkColor(filled.background.color, data.color, "container")
            compare(labelOf(filled).emphasis, data.emphasis, "content emphasis")
            // Drawn: the background's grey where no glyph covers it.
            var image = grabImage(filled)
            checkColor(image.pixel(2, filled.height / 2), data.color, "drawn container")
            if (data.press)
                mouseRelease(filled, filled.width / 2, filled.height / 2)
        }

        function test_styles() {
            checkColor(accent.style.contentColor, "magenta", "an accent nobody chose")
            checkColor(labelOf(accent).children[0].children[1].color, Qt.rgba(1, 0, 1, 0.5), "accent text at Low")
            accent.style.accent = "#1ACAFA"
            checkColor(labelOf(accent).color, "#1ACAFA", "the chosen accent")
            accent.style.accent = "magenta"

            checkColor(outlined.background.border.color, Qt.rgba(1, 1, 1, 0.16), "outlined border")
            mouseMove(outlined, 5, 5)
            checkColor(outlined.background.color, Qt.rgba(1, 1, 1, 0.06), "outlined hover tint")
            checkColor(button.background.color, "transparent", "quiet neutral")

            // No style counts as the default style.
            button.style = null
            checkColor(button.background.color, "transparent", "no style")
            checkColor(labelOf(button).color, "white", "no style content")
            button.style = accent.style
            checkColor(labelOf(button).color, "magenta", "a shared style")
        }

        function test_focusBorderOnTabOnly() {
            mouseClick(button)
            verify(button.activeFocus)
            checkColor(button.background.border.color, "transparent", "mouse focus")
            keyClick(Qt.Key_Tab)
            verify(filled.activeFocus, "the tab key moved the focus")
            checkColor(filled.background.border.color, "white", "tab focus")
            var image = grabImage(filled)
            checkColor(image.pixel(0, filled.height / 2), "white", "drawn focus border")
            mouseClick(button)
            checkColor(filled.background.border.color, "transparent", "focus gone")
            checkColor(button.background.border.color, "transparent", "clicked, not tabbed")
        }
    }
}
