import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import com.velorine.VelorineControlSuite 1.0
import com.velorine.VelorineControlSuite.private 1.0 as P

// A scrollable multi-line editor: a length limit applied to every change,
// a choice of what Enter does, Tab moving the focus or inserting spaces,
// Up and Down jumping to the ends from the first and last line, and Escape
// restoring the text from when the editor gained the focus. Text changes go
// through the inner area's methods, so a binding on `text` survives them.
P.VCTSTextArea {
    id: root

    enum EnterBehaviour {
        NewLine,
        FinishEdit
    }

    property int enterBehaviour: VCTSTextArea.NewLine
    property int maximumLength: 1000
    property bool selectAllOnActiveFocus: true
    property bool tabChangesFocus: true
    readonly property bool shouldDisplayPlaceholder: !textArea.length && !textArea.preeditText
                                                     && (!textArea.activeFocus
                                                         || textArea.horizontalAlignment !== Qt.AlignHCenter)
    property alias activeFocusOnPress: textArea.activeFocusOnPress
    property alias canPaste: textArea.canPaste
    property alias canRedo: textArea.canRedo
    property alias canUndo: textArea.canUndo
    property alias color: textArea.color
    property alias cursorPosition: textArea.cursorPosition
    property alias cursorRectangle: textArea.cursorRectangle
    property alias cursorVisible: textArea.cursorVisible
    property alias effectiveHorizontalAlignment: textArea.effectiveHorizontalAlignment
    property alias font: textArea.font
    property alias horizontalAlignment: textArea.horizontalAlignment
    property alias inputMethodComposing: textArea.inputMethodComposing
    property alias inputMethodHints: textArea.inputMethodHints
    property alias length: textArea.length
    property alias lineCount: textArea.lineCount
    property alias mouseSelectionMode: textArea.mouseSelectionMode
    property alias overwriteMode: textArea.overwriteMode
    property alias persistentSelection: textArea.persistentSelection
    property alias preeditText: textArea.preeditText
    property alias renderType: textArea.renderType
    property alias readOnly: textArea.readOnly
    property alias selectedText: textArea.selectedText
    property alias selectedTextColor: textArea.selectedTextColor
    property alias selectionColor: textArea.selectionColor
    property alias selectionEnd: textArea.selectionEnd
    property alias selectionStart: textArea.selectionStart
    property alias tabStopDistance: textArea.tabStopDistance
    property alias text: textArea.text
    property alias verticalAlignment: textArea.verticalAlignment
    property alias wrapMode: textArea.wrapMode
    readonly property bool editable: textArea.activeFocus
    property alias contentX: scrollView.contentX
    property alias contentY: scrollView.contentY
    property alias horizontalScrollBar: scrollView.horizontalScrollBar
    property alias verticalScrollBar: scrollView.verticalScrollBar
    readonly property alias textWidth: scrollView.contentWidth
    readonly property alias textHeight: scrollView.contentHeight

    signal editingFinished()

    function append(text) { textArea.append(text) }
    function clear() { textArea.clear() }
    function copy() { textArea.copy() }
    function cut() { textArea.cut() }
    function deselect() { textArea.deselect() }
    function getText(start, end) { return textArea.getText(start, end) }
    function insert(pos, text) { textArea.insert(pos, text) }
    function moveCursorSelection(pos) { textArea.moveCursorSelection(pos) }
    // Removes the selection and inserts a line break at the cursor.
    function newLine() {
        textArea.remove(textArea.selectionStart, textArea.selectionEnd)
        textArea.insert(textArea.cursorPosition, "\n")
    }
    function paste() { textArea.paste() }
    function positionAt(x, y) { return textArea.positionAt(x, y) }
    function positionToRectangle(point) { return textArea.positionToRectangle(point) }
    function redo() { textArea.redo() }
    function remove(start, end) { textArea.remove(start, end) }
    function select(start, end) { textArea.select(start, end) }
    function selectAll() { textArea.selectAll() }
    function selectWord() { textArea.selectWord() }
    function undo() { textArea.undo() }
    // The line of a text position, counted from 0.
    function positionToLine(pos) {
        const rectangle = textArea.positionToRectangle(pos)
        return rectangle.height > 0 ? Math.round(rectangle.y / rectangle.height) : 0
    }

    implicitWidth: Math.max(contentItem.contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset)
    implicitHeight: Math.max(contentItem.contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset)
    focusPolicy: Qt.StrongFocus

    onMaximumLengthChanged: d.applyLengthLimit()

    contentItem: VCTSScrollView {
        id: scrollView

        focus: true

        Flickable {
            T.TextArea.flickable: T.TextArea {
                id: textArea

                focus: true
                activeFocusOnTab: true
                activeFocusOnPress: true
                selectByMouse: true
                tabStopDistance: 4
                wrapMode: TextEdit.Wrap
                Keys.onReturnPressed: d.enter(event)
                Keys.onEnterPressed: d.enter(event)
                Keys.onUpPressed: {
                    if (root.positionToLine(cursorPosition) !== 0) {
                        event.accepted = false
                        return
                    }
                    if (event.modifiers & Qt.ShiftModifier)
                        moveCursorSelection(0, TextEdit.SelectCharacters)
                    else
                        cursorPosition = 0
                }
                Keys.onDownPressed: {
                    if (root.positionToLine(cursorPosition) !== lineCount - 1) {
                        event.accepted = false
                        return
                    }
                    if (event.modifiers & Qt.ShiftModifier)
                        moveCursorSelection(length, TextEdit.SelectCharacters)
                    else
                        cursorPosition = length
                }
                Keys.onTabPressed: {
                    if (root.tabChangesFocus) {
                        const next = nextItemInFocusChain(true)
                        if (next)
                            next.forceActiveFocus(Qt.TabFocusReason)
                        return
                    }
                    remove(selectionStart, selectionEnd)
                    insert(cursorPosition, " ".repeat(Math.max(0, tabStopDistance)))
                }
                Keys.onBacktabPressed: {
                    const previous = root.nextItemInFocusChain(false)
                    if (previous)
                        previous.forceActiveFocus(Qt.BacktabFocusReason)
                }
                Keys.onEscapePressed: {
                    clear()
                    insert(0, d.textAtFocus)
                    cursorPosition = 0
                    root.editingFinished()
                }

                onTextChanged: d.applyLengthLimit()
                onFocusReasonChanged: root.focusReason = focusReason
                onActiveFocusChanged: {
                    if (!activeFocus) {
                        root.editingFinished()
                        return
                    }
                    d.textAtFocus = text
                    if (!readOnly && root.selectAllOnActiveFocus) {
                        selectAll()
                        scrollView.contentY = 0
                    }
                }
            }
        }
    }

    QtObject {
        id: d

        property string textAtFocus

        function enter(event) {
            if (root.enterBehaviour !== VCTSTextArea.FinishEdit) {
                // The text area inserts the line break itself.
                event.accepted = false
                return
            }
            if (event.modifiers & Qt.ShiftModifier)
                root.newLine()
            else
                root.editingFinished()
        }

        // Removes the excess characters just before the cursor; when the
        // cursor is too near the start for that, keeps the beginning of the
        // text. Edits go through methods (see above).
        function applyLengthLimit() {
            const limit = Math.max(0, root.maximumLength)
            const excess = textArea.length - limit
            if (excess <= 0)
                return
            const cursor = textArea.cursorPosition
            if (cursor - excess > 0) {
                textArea.remove(cursor - excess, cursor)
            } else {
                const kept = textArea.getText(0, limit)
                textArea.clear()
                textArea.insert(0, kept)
            }
        }
    }

    // Clicks on the background (the paddings) give the text area the focus.
    MouseArea {
        parent: root.background
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: textArea.readOnly ? Qt.ArrowCursor : Qt.IBeamCursor
        onClicked: textArea.forceActiveFocus(Qt.MouseFocusReason)
    }
}
