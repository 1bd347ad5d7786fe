import QtQuick 2.12
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0

// The text editing documents: the text area's length limit, Enter and Tab
// rules and Escape; the label edit's way into and out of edit mode; the
// text field's Up and Down.
Item {
    id: root

    width: 400
    height: 400

    VCTSTextArea {
        id: area

        width: 200
        height: 100
        maximumLength: 10
    }

    VCTSLabelEdit {
        id: label

        y: 120
        width: 200
        height: 30
        text: "before"
    }

    VCTSTextField {
        id: field

        y: 170
        width: 200
        height: 30
        text: "some text"
    }

    Item {
        id: elsewhere

        y: 220
        width: 50
        height: 50
        activeFocusOnTab: true
    }

    // Holds text for the clipboard.
    TextEdit {
        id: clipboardSource

        visible: false
    }

    IntValidator {
        id: digitsOnly
    }

    SignalSpy {
        id: finishedSpy

        target: area
        signalName: "editingFinished"
    }

    SignalSpy {
        id: acceptedSpy

        target: label
        signalName: "accepted"
    }

    SignalSpy {
        id: labelFinishedSpy

        target: label
        signalName: "editingFinished"
    }

    TestCase {
        name: "TextEditing"
        when: windowShown

        function init() {
            elsewhere.forceActiveFocus()
            area.maximumLength = 10
            area.enterBehaviour = VCTSTextArea.NewLine
            area.tabChangesFocus = true
            area.text = "0123456789"
            label.editable = false
            label.validator = null
            label.text = "before"
            finishedSpy.clear()
            acceptedSpy.clear()
            labelFinishedSpy.clear()
        }

        function paste(text) {
            clipboardSource.text = text
            clipboardSource.selectAll()
            clipboardSource.copy()
            area.paste()
        }

        function test_typedCharacterOverTheLimitIsRemoved() {
            area.forceActiveFocus()
            area.cursorPosition = 5
            keyClick(Qt.Key_X)
            compare(area.text, "0123456789")
        }

        function test_pasteAtTheStartKeepsTheFirstCharactersOfThePaste() {
            area.forceActiveFocus()
            area.deselect()
            area.cursorPosition = 0
            paste("abcdefghijKLMNOPQRST")
            compare(area.text, "abcdefghij")
        }

        function test_lowerLimitRemovesBeforeTheCursor() {
            area.cursorPosition = 7
            area.maximumLength = 4
            compare(area.text, "0789")
            area.maximumLength = 10
            area.text = "0123456789"
            area.cursorPosition = 0
            area.maximumLength = 4
            compare(area.text, "0123")
        }

        function test_finishEditEnter() {
            area.enterBehaviour = VCTSTextArea.FinishEdit
            area.forceActiveFocus()
            area.deselect()
            area.maximumLength = 100
            area.cursorPosition = 4
            keyClick(Qt.Key_Return)
            compare(finishedSpy.count, 1)
            compare(area.text, "0123456789")
            verify(area.editable)
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            compare(area.text, "0123\n456789")
            compare(finishedSpy.count, 1)
        }

        function test_newLineEnter() {
            area.forceActiveFocus()
            area.deselect()
            area.maximumLength = 100
            area.cursorPosition = 2
            keyClick(Qt.Key_Return)
            compare(area.text, "01\n23456789")
            compare(finishedSpy.count, 0)
        }

        function test_tabInsertsSpacesOrMovesTheFocus() {
            area.maximumLength = 100
            area.tabChangesFocus = false
            area.forceActiveFocus()
            area.deselect()
            area.cursorPosition = 1
            keyClick(Qt.Key_Tab)
            compare(area.text, "0    123456789")
            area.tabChangesFocus = true
            keyClick(Qt.Key_Tab)
            verify(!area.editable)
            compare(finishedSpy.count, 1)
        }

        function test_escapeRestoresTheTextFromTheFocusGain() {
            area.forceActiveFocus()
            verify(area.selectedText.length > 0)
            area.deselect()
            area.cursorPosition = 10
            keyClick(Qt.Key_Backspace)
            keyClick(Qt.Key_Backspace)
            compare(area.text, "01234567")
            keyClick(Qt.Key_Escape)
            compare(area.text, "0123456789")
            compare(area.cursorPosition, 0)
            compare(finishedSpy.count, 1)
        }

        function test_labelEditReturnAccepts() {
            mouseDoubleClickSequence(label, 20, 15)
            verify(label.editable)
            compare(label.selectedText, "before")
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            keyClick(Qt.Key_Return)
            compare(acceptedSpy.count, 1)
            compare(labelFinishedSpy.count, 0)
            verify(!label.editable)
            compare(label.text, "ab")
            verify(label.activeFocus)
            compare(findChild(label, "Label").visible, true)
            keyClick(Qt.Key_Return)
            verify(label.editable)
            elsewhere.forceActiveFocus()
            verify(!label.editable)
            compare(labelFinishedSpy.count, 1)
            compare(acceptedSpy.count, 1)
        }

        function test_labelEditEscapeRestores() {
            label.forceActiveFocus()
            keyClick(Qt.Key_Enter)
            verify(label.editable)
            keyClick(Qt.Key_X)
            compare(label.text, "x")
            keyClick(Qt.Key_Escape)
            verify(!label.editable)
            compare(label.text, "before")
            compare(acceptedSpy.count, 0)
            compare(labelFinishedSpy.count, 0)
        }

        function test_labelEditRejectedInputKeepsTheEditorOpen() {
            label.validator = digitsOnly
            label.editable = true
            keyClick(Qt.Key_Minus)
            compare(label.text, "-")
            verify(!label.acceptableInput)
            keyClick(Qt.Key_Return)
            verify(label.editable)
            compare(acceptedSpy.count, 0)
            elsewhere.forceActiveFocus()
            verify(label.editable)
            compare(labelFinishedSpy.count, 0)
            label.editable = false
        }

        function test_textFieldUpAndDown() {
            field.forceActiveFocus()
            compare(field.selectedText, "some text")
            field.cursorPosition = 0
            keyClick(Qt.Key_Up, Qt.ShiftModifier)
            compare(field.selectedText, "")
            keyClick(Qt.Key_Down, Qt.ShiftModifier)
            compare(field.selectedText, "some text")
            field.cursorPosition = 4
            keyClick(Qt.Key_Up)
            compare(field.cursorPosition, 0)
            keyClick(Qt.Key_Down)
            compare(field.cursorPosition, 9)
            verify(field.shouldDisplayPlaceholder === false)
        }
    }
}
