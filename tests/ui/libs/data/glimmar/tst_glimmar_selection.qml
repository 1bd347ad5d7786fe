import QtQuick 2.12
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's check box, radio button and combo box: paddings per
// display mode, glyphs and emphasis per state, the combo box's text, model
// texts and chevron.
Item {
    id: root

    width: 500
    height: 400

    GlimmarCheckBox {
        id: check

        x: 10
        y: 10
        text: "Loop"
    }

    GlimmarRadioButton {
        id: radio

        x: 10
        y: 80
        text: "Mono"
    }

    GlimmarComboBox {
        id: combo

        x: 10
        y: 130
        width: 120
        model: ["Clean", "Crunch", "A much longer channel name than the box can show"]
    }

    GlimmarComboBox {
        id: records

        x: 200
        y: 130
        width: 120
        textRole: "name"
        model: [{ "name": "Cabinet", "id": 4 }, { "name": "Microphone", "id": 7 }]
    }

    ListModel {
        id: listModel

        ListElement { name: "Spring"; kind: "reverb" }
        ListElement { name: "Plate"; kind: "reverb" }
    }

    function near(actual, expected, tolerance) {
        var a = Qt.tint(actual, "transparent"), e = Qt.tint(expected, "transparent")
        return Math.abs(a.r - e.r) <= tolerance && Math.abs(a.g - e.g) <= tolerance
                && Math.abs(a.b - e.b) <= tolerance && Math.abs(a.a - e.a) <= tolerance
    }

    TestCase {
        name: "GlimmarCheckBoxAndRadioButton"
        when: windowShown

        function init() {
            check.text = "Loop"
            check.display = Qt.binding(function () {
                return check.text === "" ? VCTSButton.IconOnly : VCTSButton.TextBesideIcon
            })
            check.LayoutMirroring.enabled = false
            check.enabled = true
            check.checked = false
            check.tristate = false
            radio.enabled = true
            radio.checked = false
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_checkBoxPaddings_data() {
            return [
                { tag: "empty text is icon only", text: "", display: undefined, mirrored: false,
                  left: 0, right: 0, top: 0, bottom: 0, textShown: false },
                { tag: "text beside icon", text: "Loop", display: undefined, mirrored: false,
                  left: "indicator", right: 0, top: 0, bottom: 0, textShown: true },
                { tag: "text beside icon, mirrored", text: "Loop", display: undefined, mirrored: true,
                  left: 0, right: "indicator", top: 0, bottom: 0, textShown: true },
                { tag: "text under icon", text: "Loop", display: VCTSButton.TextUnderIcon, mirrored: false,
                  left: 0, right: 0, top: "indicator", bottom: 0, textShown: true },
                { tag: "text under icon, mirrored", text: "Loop", display: VCTSButton.TextUnderIcon, mirrored: true,
                  left: 0, right: 0, top: 0, bottom: "indicator", textShown: true },
                { tag: "labelled for screen readers only", text: "Loop", display: VCTSButton.IconOnly,
                  mirrored: false, left: 0, right: 0, top: 0, bottom: 0, textShown: false }
            ]
        }

        function test_checkBoxPaddings(data) {
            check.text = data.text
            if (data.display !== undefined)
                check.display = data.display
            check.LayoutMirroring.enabled = data.mirrored
            var width = check.indicator.implicitWidth + 2, height = check.indicator.implicitHeight + 2
            function expected(value, size) {
                return value === "indicator" ? size : value
            }
            compare(check.leftPadding, expected(data.left, width), "left")
            compare(check.rightPadding, expected(data.right, width), "right")
            compare(check.topPadding, expected(data.top, height), "top")
            compare(check.bottomPadding, expected(data.bottom, height), "bottom")
            compare(check.contentItem.visible, data.textShown, "text shown")
            verify(check.indicator.visible, "the box is shown")
            if (data.display === VCTSButton.TextUnderIcon) {
                compare(check.contentItem.horizontalAlignment, Text.AlignHCenter)
                fuzzyCompare(check.indicator.x + check.indicator.width / 2, check.width / 2, 0.5)
                compare(check.indicator.y, data.mirrored ? check.height - check.indicator.height : 0)
            }
        }

        function test_checkBoxGlyphAndEmphasis_data() {
            return [
                { tag: "unchecked", state: Qt.Unchecked, enabled: true, glyph: Glimmar.icons.checkboxEmpty,
                  glyphEmphasis: Glimmar.Emphasis.Low, textEmphasis: Glimmar.Emphasis.High },
                { tag: "checked", state: Qt.Checked, enabled: true, glyph: Glimmar.icons.checkboxChecked,
                  glyphEmphasis: Glimmar.Emphasis.High, textEmphasis: Glimmar.Emphasis.High },
                // Not checked: neither the full glyph nor the checked emphasis.
                { tag: "partly checked", state: Qt.PartiallyChecked, enabled: true,
                  glyph: Glimmar.icons.checkboxEmpty, glyphEmphasis: Glimmar.Emphasis.Low,
                  textEmphasis: Glimmar.Emphasis.High },
                { tag: "disabled and checked", state: Qt.Checked, enabled: false,
                  glyph: Glimmar.icons.checkboxChecked, glyphEmphasis: Glimmar.Emphasis.Sub,
                  textEmphasis: Glimmar.Emphasis.Sub }
            ]
        }

        function test_checkBoxGlyphAndEmphasis(data) {
            check.tristate = data.state === Qt.PartiallyChecked
            check.checkState = data.state
            check.enabled = data.enabled
            compare(check.indicator.icon, data.glyph)
            compare(check.indicator.emphasis, data.glyphEmphasis, "glyph emphasis")
            compare(check.contentItem.emphasis, data.textEmphasis, "text emphasis")
        }

        function test_checkBoxTextSitsAtTheFarEnd() {
            check.width = 200
            waitForRendering(check)
            var text = check.contentItem
            fuzzyCompare(text.x + text.width, check.width, 0.5)
            compare(text.horizontalAlignment, Text.AlignRight)
            verify(text.contentWidth < text.width)
            check.LayoutMirroring.enabled = true
            compare(text.effectiveHorizontalAlignment, Text.AlignLeft, "mirrored: at the left end")
            fuzzyCompare(text.x, 0, 0.5)
            check.width = undefined
        }

        function test_radioButton() {
            compare(radio.leftPadding, radio.indicator.implicitWidth + 2)
            compare(radio.rightPadding, 0)
            compare(radio.indicator.icon, Glimmar.icons.radioOff)
            mouseClick(radio)
            verify(radio.checked)
            compare(radio.indicator.icon, Glimmar.icons.radioOn)
            compare(radio.indicator.emphasis, Glimmar.Emphasis.High)
            radio.enabled = false
            compare(radio.indicator.emphasis, Glimmar.Emphasis.Sub)
            compare(radio.contentItem.emphasis, Glimmar.Emphasis.Sub)
            radio.LayoutMirroring.enabled = true
            compare(radio.leftPadding, 0)
            compare(radio.rightPadding, radio.indicator.implicitWidth + 2)
            compare(radio.indicator.x, radio.width - radio.indicator.width)
            radio.LayoutMirroring.enabled = false
            radio.text = ""
            compare(radio.leftPadding, 0, "no text, no room for it")
            radio.text = "Mono"
        }
    }

    TestCase {
        name: "GlimmarComboBox"
        when: windowShown

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 1.5 / 255), what + ": " + actual + " is not " + expected)
        }

        function init() {
            combo.editable = false
            combo.enabled = true
            combo.currentIndex = 0
            combo.popup.close()
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_readOnlyElidesEditableScrolls() {
            combo.currentIndex = 2
            var field = combo.contentItem
            compare(field.readOnly, true)
            compare(field.enabled, false, "clicks reach the combo box")
            verify(field.text !== combo.displayText, "elided")
            verify(field.text.length < combo.displayText.length)
            compare(field.text[field.text.length - 1], "\u2026", "elided at the right")
            compare(field.autoScroll, false)
            compare(field.contentWidth <= field.width - field.leftPadding - field.rightPadding + 0.5, true)

            combo.editable = true
            compare(field.readOnly, false)
            compare(field.text, combo.displayText, "the full text")
            compare(field.autoScroll, true)
            field.forceActiveFocus()
            field.cursorPosition = field.length
            waitForRendering(field)
            // The end of the text was scrolled into view: the text starts
            // left of the field.
            verify(field.positionToRectangle(0).x < 0, "scrolled: " + field.positionToRectangle(0).x)
        }

        function test_modelTexts() {
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            var list = combo.popup.contentItem
            tryVerify(function () { return list.count === 3 })
            compare(list.itemAtIndex(0).text, "Clean")
            compare(list.itemAtIndex(1).text, "Crunch")
            compare(list.itemAtIndex(0).width, combo.width)
            verify(list.itemAtIndex(0).highlighted, "the highlighted row")
            checkColor(list.itemAtIndex(0).background.children[0].color, Qt.rgba(1, 1, 1, 0.12), "highlight tint")
            checkColor(list.itemAtIndex(1).background.children[0].color, Qt.rgba(1, 1, 1, 0), "no tint")
            compare(combo.popup.y, combo.height + 2)
            combo.popup.close()

            compare(records.displayText, "Cabinet")
            records.popup.open()
            tryCompare(records.popup, "opened", true)
            var recordList = records.popup.contentItem
            tryVerify(function () { return recordList.count === 2 })
            compare(recordList.itemAtIndex(1).text, "Microphone")
            records.popup.close()

            records.model = listModel
            records.popup.open()
            tryCompare(records.popup, "opened", true)
            tryVerify(function () { return recordList.count === 2 })
            compare(recordList.itemAtIndex(0).text, "Spring", "a model's role")
            records.popup.close()

            // No model, an entry without the role: empty texts, no error.
            records.model = [{ "id": 1 }, null]
            records.popup.open()
            tryCompare(records.popup, "opened", true)
            tryVerify(function () { return recordList.count === 2 })
            compare(recordList.itemAtIndex(0).text, "")
            compare(recordList.itemAtIndex(1).text, "")
            records.popup.close()
            records.model = null
            compare(records.displayText, "")
        }

        function test_hoverBrightensOnlyTheChevron() {
            var box = combo.background.children[0]
            var before = Qt.tint(box.color, "transparent")
            compare(combo.indicator.emphasis, Glimmar.Emphasis.Low)
            mouseMove(combo, combo.width / 2, combo.height / 2)
            tryCompare(combo, "hovered", true)
            compare(combo.indicator.emphasis, Glimmar.Emphasis.Medium)
            checkColor(box.color, before, "the box keeps its colour")
            checkColor(box.color, "#323232", "filled style")
            combo.popup.open()
            compare(combo.indicator.emphasis, Glimmar.Emphasis.High, "open")
            combo.popup.close()
            combo.enabled = false
            compare(combo.indicator.emphasis, Glimmar.Emphasis.Sub)
            checkColor(combo.contentItem.color, Qt.rgba(1, 1, 1, 0.24), "text of a disabled box")
            // Drawn: the box keeps its grey under the pointer.
            combo.enabled = true
            mouseMove(combo, combo.width / 2, combo.height / 2)
            checkColor(grabImage(combo).pixel(3, combo.height / 2), "#323232", "drawn box")
        }
    }
}
