import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0

// A label that turns into a one-line editor on demand (double click, Enter
// or Return while focused, the accessibility press action, or `editable`
// set from outside) and back into a label when the edit is accepted
// (Return: `accepted`), left (`editingFinished`) or abandoned with Escape
// (the text from before the edit comes back, no signal). Input that the
// validator or mask refuses keeps the editor open. Text changes go through
// the input's methods, so a binding on `text` survives the edits.
VCTSControl {
    id: root

    property alias editable: editableHolder.value
    property font font
    property alias elide: label.elide
    property alias acceptableInput: input.acceptableInput
    property alias canPaste: input.canPaste
    property alias canRedo: input.canRedo
    property alias canUndo: input.canUndo
    property alias color: input.color
    property alias cursorDelegate: input.cursorDelegate
    property alias cursorPosition: input.cursorPosition
    property alias cursorRectangle: input.cursorRectangle
    property alias cursorVisible: input.cursorVisible
    property alias horizontalAlignment: input.horizontalAlignment
    property alias inputMask: input.inputMask
    property alias inputMethodComposing: input.inputMethodComposing
    property alias inputMethodHints: input.inputMethodHints
    property alias length: input.length
    property alias maximumLength: input.maximumLength
    property alias mouseSelectionMode: input.mouseSelectionMode
    property alias overwriteMode: input.overwriteMode
    property alias persistentSelection: input.persistentSelection
    property alias preeditText: input.preeditText
    property alias renderType: input.renderType
    property alias selectByMouse: input.selectByMouse
    property alias selectedText: input.selectedText
    property alias selectedTextColor: input.selectedTextColor
    property alias selectionColor: input.selectionColor
    property alias selectionEnd: input.selectionEnd
    property alias selectionStart: input.selectionStart
    property alias text: input.text
    property alias validator: input.validator
    property alias verticalAlignment: input.verticalAlignment

    signal accepted()
    signal editingFinished()
    signal textEdited()

    function clear() { input.clear() }
    function copy() { input.copy() }
    function cut() { input.cut() }
    function deselect() { input.deselect() }
    function ensureVisible(position) { input.ensureVisible(position) }
    function getText(start, end) { return input.getText(start, end) }
    function insert(position, text) { input.insert(position, text) }
    function isRightToLeft(start, end) { return input.isRightToLeft(start, end) }
    function moveCursorSelection(position, mode) { input.moveCursorSelection(position, mode) }
    function paste() { input.paste() }
    function positionAt(x, y, position) { return input.positionAt(x, y, position) }
    function positionToRectangle(pos) { return input.positionToRectangle(pos) }
    function redo() { input.redo() }
    function remove(start, end) { input.remove(start, end) }
    function select(start, end) { input.select(start, end) }
    function selectAll() { input.selectAll() }
    function selectWord() { input.selectWord() }
    function undo() { input.undo() }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus
    Accessible.role: editable ? Accessible.EditableText : Accessible.StaticText
    Accessible.focusable: true
    Accessible.name: text
    Accessible.description: qsTr("editable label")
    Accessible.onPressAction: editableHolder.update(true)
    Keys.enabled: !editable
    Keys.onReturnPressed: d.openOnEnter()
    Keys.onEnterPressed: d.openOnEnter()

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        TextInput {
            id: input

            objectName: "TextInput"
            anchors.fill: parent
            clip: true
            enabled: root.editable
            visible: root.editable
            readOnly: !root.editable
            font: root.font
            selectByMouse: true
            Keys.onEscapePressed: {
                input.clear()
                input.insert(0, d.textBeforeEdit)
                d.finishEdit()
            }

            // Return or Enter with acceptable input. The input passes the
            // key on; the label edit's own key handling then swallows it
            // instead of opening the editor again.
            onAccepted: {
                d.ignoreNextEnter = true
                root.accepted()
                d.finishEdit()
            }
            // Leaving the input with acceptable input finishes the edit.
            // The input's own editing-finished notification is not used:
            // Qt sends it before `accepted` on Return, while the edit is
            // still open.
            onActiveFocusChanged: {
                if (activeFocus || !root.editable || !acceptableInput)
                    return
                root.editingFinished()
                editableHolder.update(false)
            }
            onTextEdited: root.textEdited()
            onEnabledChanged: {
                if (enabled)
                    forceActiveFocus()
            }
            // Becoming writable clears the selection: select afterwards.
            onReadOnlyChanged: {
                if (!readOnly)
                    selectAll()
            }
        }

        Text {
            id: label

            objectName: "Label"
            anchors.fill: parent
            visible: !root.editable
            text: root.text
            color: root.color
            font: root.font
            horizontalAlignment: root.horizontalAlignment
            verticalAlignment: root.verticalAlignment
        }
    }

    QtObject {
        id: d

        property string textBeforeEdit
        property bool ignoreNextEnter: false

        // Leaves edit mode. `editable` turns false before the focus moves,
        // so the input's own editing-finished notification on losing the
        // focus finds the edit over and is ignored.
        function finishEdit() {
            editableHolder.update(false)
            root.forceActiveFocus()
        }

        function openOnEnter() {
            if (ignoreNextEnter) {
                ignoreNextEnter = false
                return
            }
            editableHolder.update(true)
        }
    }

    VCTSBool {
        id: editableHolder

        onValueChanged: {
            if (value)
                d.textBeforeEdit = input.text
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !root.editable
        onClicked: {
            if (root.focusPolicy & Qt.ClickFocus)
                root.forceActiveFocus(Qt.MouseFocusReason)
        }
        onDoubleClicked: editableHolder.update(true)
    }
}
