import QtQuick 2.12
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's text and number inputs: the error look and tool tip
// against the disabled and read-only looks, the search bar's clear button,
// the decimal input over the integer spin box, the hover arrows and the
// large text style.
Item {
    id: root

    width: 500
    height: 400

    GlimmarTextField {
        id: field

        x: 10
        y: 10
        width: 150
        placeholderText: "Name"
        validator: IntValidator {
            bottom: 0
            top: 10
        }
    }

    GlimmarSearchBar {
        id: search

        x: 10
        y: 80
        width: 200
    }

    GlimmarNumericFloatInput {
        id: decimal

        x: 10
        y: 150
        width: 80
        locale: Qt.locale("C")
        decimals: 2
        fromF: 0
        toF: 1
        stepSizeF: 0.1
        valueF: 0.5
    }

    GlimmarNumericInput {
        id: integer

        x: 200
        y: 150
        width: 80
        from: 0
        to: 20
        value: 5
    }

    GlimmarLabelEdit {
        id: labelEdit

        x: 10
        y: 220
        text: "Preset"
    }

    GlimmarTextArea {
        id: area

        x: 200
        y: 220
        width: 120
        height: 60
        placeholderText: "Notes"
    }

    Component {
        id: decimalComponent

        GlimmarNumericFloatInput {
            locale: Qt.locale("C")
        }
    }

    SignalSpy {
        id: editedSpy

        target: search
        signalName: "textEdited"
    }

    SignalSpy {
        id: clearedSpy

        target: search
        signalName: "cleared"
    }

    function near(actual, expected, tolerance) {
        var a = Qt.tint(actual, "transparent"), e = Qt.tint(expected, "transparent")
        return Math.abs(a.r - e.r) <= tolerance && Math.abs(a.g - e.g) <= tolerance
                && Math.abs(a.b - e.b) <= tolerance && Math.abs(a.a - e.a) <= tolerance
    }

    TestCase {
        name: "GlimmarTextInputs"
        when: windowShown

        function checkColor(actual, expected, what) {
            verify(root.near(actual, expected, 1.5 / 255), what + ": " + actual + " is not " + expected)
        }

        function errorTip(control) {
            var found = findChild(control, "ErrorToolTip")
            verify(found, "the error tool tip")
            return found
        }

        function init() {
            field.text = ""
            field.enabled = true
            field.readOnly = false
            field.large = false
            search.text = ""
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_errorLook_data() {
            return [
                { tag: "rejected", enabled: true, readOnly: false, border: "#E3423F", textAlpha: 0.92 },
                { tag: "rejected and disabled", enabled: false, readOnly: false, border: "transparent",
                  textAlpha: 0.24 },
                { tag: "rejected and read-only", enabled: true, readOnly: true, border: "transparent",
                  textAlpha: 0.5 }
            ]
        }

        function test_errorLook(data) {
            field.text = "abc"
            field.enabled = data.enabled
            field.readOnly = data.readOnly
            verify(!field.acceptableInput)
            checkColor(field.background.border.color, data.border === "transparent" ? Qt.rgba(0, 0, 0, 0)
                                                                                      : data.border, "border")
            checkColor(field.color, Qt.rgba(1, 1, 1, data.textAlpha), "text")
            var tip = errorTip(field)
            tryCompare(tip, "opened", true)
            compare(tip.contentItem.text, "Invalid Input")
            fuzzyCompare(tip.x + tip.width / 2, field.width / 2, 1, "centred")
            verify(tip.y >= field.height, "below the field")
            if (data.tag === "rejected") {
                waitForRendering(field)
                checkColor(grabImage(field).pixel(0, field.height / 2), "#E3423F", "drawn red border")
            }

            field.text = "7"
            verify(field.acceptableInput)
            tryCompare(tip, "visible", false)
            checkColor(field.background.border.color, Qt.rgba(0, 0, 0, 0), "accepted")
        }

        function test_placeholderAndLargeText() {
            var placeholder = findChild(field, "PlaceholderText")
            verify(placeholder.visible)
            compare(placeholder.text, "Name")
            checkColor(placeholder.color, Qt.rgba(1, 1, 1, 0.5), "placeholder at Low")
            compare(field.font.pixelSize, 12)
            compare(placeholder.font.pixelSize, 12)
            field.large = true
            compare(field.font.pixelSize, 14)
            compare(placeholder.font.pixelSize, 14)
            field.enabled = false
            checkColor(placeholder.color, Qt.rgba(1, 1, 1, 0.24), "disabled placeholder")
            field.enabled = true
            field.text = "3"
            verify(!placeholder.visible)
        }

        function test_searchBarClearButton() {
            var clear = findChild(search, "ClearButton")
            verify(clear)
            verify(!clear.visible, "hidden while empty")
            mouseClick(search, 50, search.height / 2)
            verify(search.activeFocus)
            editedSpy.clear()
            clearedSpy.clear()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_C)
            compare(search.text, "abc")
            compare(editedSpy.count, 3)
            compare(clearedSpy.count, 0, "typing never clears")
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            compare(search.text, "")
            compare(clearedSpy.count, 0, "deleting by keys is no clear")
            verify(!clear.visible)

            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_C)
            verify(clear.visible)
            editedSpy.clear()
            mouseClick(clear)
            compare(search.text, "")
            verify(search.activeFocus, "the focus stays in the field")
            compare(editedSpy.count, 1)
            compare(clearedSpy.count, 1)
            verify(!clear.visible)
            compare(search.height, 32)
            compare(search.leftPadding, 8 + findChild(search, "SearchGlyph").width)
        }

        function test_labelEditEmphasis_data() {
            return [
                { tag: "High", emphasis: Glimmar.Emphasis.High, alpha: 0.92 },
                { tag: "Low", emphasis: Glimmar.Emphasis.Low, alpha: 0.5 },
                { tag: "-1 counts as Sub", emphasis: -1, alpha: 0.24 }
            ]
        }

        function test_labelEditEmphasis(data) {
            labelEdit.emphasis = data.emphasis
            checkColor(labelEdit.color, Qt.rgba(1, 1, 1, data.alpha), "text")
            labelEdit.emphasis = Glimmar.Emphasis.High
        }

        function test_textArea() {
            var placeholder = findChild(area, "PlaceholderText")
            verify(placeholder.visible)
            compare(placeholder.x, 8)
            compare(placeholder.y, 4)
            compare(area.verticalScrollBar.small, true)
            compare(area.horizontalScrollBar.small, true)
            compare(area.verticalScrollBar.contentItem.implicitWidth, 4)
            area.text = "a\nb\nc\nd\ne\nf\ng\nh"
            verify(!placeholder.visible)
            area.readOnly = true
            checkColor(area.color, Qt.rgba(1, 1, 1, 0.5), "read-only text")
            area.readOnly = false
        }
    }

    TestCase {
        name: "GlimmarNumericInputs"
        when: windowShown

        function init() {
            decimal.valueF = 0.5
            mouseMove(root, root.width - 1, root.height - 1)
        }

        function test_decimalsStepTheScaledInteger_data() {
            return [
                { tag: "C", locale: "C" },
                { tag: "en_US", locale: "en_US" }
            ]
        }

        function test_decimalsStepTheScaledInteger(data) {
            decimal.locale = Qt.locale(data.locale)
            compare(decimal.from, 0)
            compare(decimal.to, 100)
            compare(decimal.stepSize, 10)
            compare(decimal.value, 50)
            compare(decimal.displayText, "0.50")
            compare(decimal.contentItem.text, "0.50")

            decimal.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Up)
            compare(decimal.value, 60)
            fuzzyCompare(decimal.valueF, 0.6, 1e-9)
            compare(decimal.displayText, "0.60")
            for (var i = 0; i < 8; ++i)
                keyClick(Qt.Key_Up)
            compare(decimal.value, 100, "stops at the end")
            fuzzyCompare(decimal.valueF, 1.0, 1e-9)
            keyClick(Qt.Key_Down)
            compare(decimal.value, 90)
            decimal.locale = Qt.locale("C")
        }

        function test_outOfRangeValuesAreClamped() {
            decimal.valueF = 7
            compare(decimal.value, 100)
            decimal.valueF = -3
            compare(decimal.value, 0)
            decimal.valueF = NaN
            compare(decimal.value, 0)
        }

        function test_decimalsThatDoNotFitAreLimited_data() {
            return [
                { tag: "20 decimals of 0 to 1", fromF: 0, toF: 1, decimals: 20, to: 1000000000, warns: true },
                { tag: "9 decimals of 0 to 10", fromF: 0, toF: 10, decimals: 9, to: 1000000000, warns: true },
                { tag: "-2 decimals", fromF: 0, toF: 10, decimals: -2, to: 10, warns: false },
                { tag: "from above to", fromF: 1, toF: 0, decimals: 2, to: 0, from: 100, warns: false }
            ]
        }

        function test_decimalsThatDoNotFitAreLimited(data) {
            if (data.warns)
                ignoreWarning(new RegExp("decimals do not fit"))
            var input = createTemporaryObject(decimalComponent, root, {
                "fromF": data.fromF, "toF": data.toF, "decimals": data.decimals
            })
            verify(input)
            compare(input.to, data.to)
            if (data.from !== undefined)
                compare(input.from, data.from)
            verify(input.from >= -2147483647 && input.to <= 2147483647)
            verify(input.to >= 0, "no wrap to a negative end")
        }

        function test_arrowsOnlyUnderThePointer() {
            var up = findChild(integer, "UpArrow"), down = findChild(integer, "DownArrow")
            verify(!up.visible && !down.visible)
            mouseMove(integer, integer.width / 2, integer.height / 2)
            tryCompare(up, "visible", true)
            verify(down.visible)
            compare(up.emphasis, Glimmar.Emphasis.Low)
            compare(up.width, 16)
            compare(up.x, integer.width - 16)
            mousePress(integer, integer.width - 4, 2)
            compare(up.emphasis, Glimmar.Emphasis.High, "pressed arrow")
            compare(down.emphasis, Glimmar.Emphasis.Low)
            mouseRelease(integer, integer.width - 4, 2)
            compare(integer.value, 6)
            mouseMove(root, root.width - 1, root.height - 1)
            tryCompare(up, "visible", false)
            compare(integer.implicitHeight, 24)
        }

        function test_rejectedNumberShowsTheError() {
            integer.forceActiveFocus(Qt.TabFocusReason)
            integer.contentItem.selectAll()
            keyClick(Qt.Key_Backspace)
            verify(!integer.contentItem.acceptableInput, "an empty number")
            tryCompare(findChild(integer, "ErrorToolTip"), "opened", true)
            verify(root.near(integer.background.border.color, "#E3423F", 1.5 / 255))
            keyClick(Qt.Key_3)
            verify(integer.contentItem.acceptableInput)
            keyClick(Qt.Key_Return)
            compare(integer.value, 3)
        }
    }
}
