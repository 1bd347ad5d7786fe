import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0

// The thin template bases: sizes and the few behaviours they add.
Item {
    id: root

    width: 400
    height: 400

    VCTSMenuItem {
        id: plainItem
    }

    VCTSMenuItem {
        id: actionItem

        action: T.Action {
            shortcut: "Ctrl+S"
        }
    }

    VCTSCheckBox {
        id: checkBox

        text: "name"
        indicator: Item {
            implicitWidth: 16
            implicitHeight: 20
        }
        contentItem: Item {
            implicitWidth: 40
            implicitHeight: 12
        }
    }

    VCTSPanel {
        id: panel

        y: 100
        width: 100
        height: 100

        TextInput {
            id: editor

            width: 50
            height: 20
            text: "edit"
        }
    }

    VCTSNavigationBar {
        id: bar

        x: 150
        width: 60
        height: 100
        orientation: ListView.Vertical

        // Sized implicitly: the tab bar centres tabs of explicit height
        // across its row.
        VCTSNavigationButton {
            implicitWidth: 60
            implicitHeight: 30
            text: "one"
        }

        VCTSNavigationButton {
            implicitWidth: 60
            implicitHeight: 30
            text: "two"
        }
    }

    TestCase {
        name: "TemplateControls"
        when: windowShown

        function test_menuItemShortcut() {
            compare(plainItem.shortcut, "")
            compare(actionItem.shortcut, "Ctrl+S")
            actionItem.action.shortcut = "Ctrl+O"
            compare(actionItem.shortcut, "Ctrl+O")
        }

        function test_checkBoxSizeFollowsTheDisplay() {
            compare(checkBox.display, T.AbstractButton.TextBesideIcon)
            verify(checkBox.textBesideIcon)
            compare(checkBox.implicitWidth, 40)
            compare(checkBox.implicitHeight, 20)
            checkBox.display = T.AbstractButton.IconOnly
            verify(checkBox.iconOnly)
            compare(checkBox.implicitWidth, 16)
            compare(checkBox.implicitHeight, 20)
            checkBox.display = T.AbstractButton.TextUnderIcon
            compare(checkBox.implicitWidth, 40)
            compare(checkBox.implicitHeight, 12)
        }

        function test_panelTakesTheFocusWhenClicked() {
            editor.forceActiveFocus()
            mouseClick(panel, 80, 80)
            verify(panel.activeFocus)
            verify(!editor.activeFocus)
        }

        function test_verticalNavigationBar() {
            const list = bar.contentItem
            compare(list.orientation, ListView.Vertical)
            compare(list.count, 2)
            compare(list.flickableDirection, Flickable.AutoFlickIfNeeded)
            tryCompare(bar.itemAt(1), "y", 30)
            compare(bar.itemAt(0).y, 0)
        }
    }
}
