import QtQuick 2.12
import QtQml 2.14

// Sets the accessibility properties of `target` without paying for them
// while the target is created: the values are plain properties here and
// reach the target's accessibility attached object from a component loaded
// asynchronously, some time after creation. A value is applied while it is
// truthy (true, a non-empty text, a non-zero role) and stays on the target
// afterwards, even when it turns false or empty again. The bindings write
// from the event loop (delayed), after both their value and their
// condition have followed a change: a value turning empty must not be
// written just before its binding goes inactive.
Loader {
    id: root

    property Item target: parent
    property bool checkStateMixed: false
    property bool checkable: false
    property bool checked: false
    property bool defaultButton: false
    property string description
    property bool editable: false
    property bool focusable: false
    property bool focused: false
    property bool ignored: false
    property bool multiLine: false
    property string name
    property bool passwordEdit: false
    property bool pressed: false
    property bool readOnly: false
    property int role: 0
    property bool searchEdit: false
    property bool selectable: false
    property bool selectableText: false
    property bool selected: false

    asynchronous: true

    // Aborts a load still under way.
    Component.onDestruction: root.active = false

    sourceComponent: Item {
        Binding {
            target: root.target
            property: "Accessible.checkStateMixed"
            value: root.checkStateMixed
            when: !!root.target && !!root.checkStateMixed
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.checkable"
            value: root.checkable
            when: !!root.target && !!root.checkable
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.checked"
            value: root.checked
            when: !!root.target && !!root.checked
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.defaultButton"
            value: root.defaultButton
            when: !!root.target && !!root.defaultButton
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.description"
            value: root.description
            when: !!root.target && !!root.description
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.editable"
            value: root.editable
            when: !!root.target && !!root.editable
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.focusable"
            value: root.focusable
            when: !!root.target && !!root.focusable
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.focused"
            value: root.focused
            when: !!root.target && !!root.focused
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.ignored"
            value: root.ignored
            when: !!root.target && !!root.ignored
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.multiLine"
            value: root.multiLine
            when: !!root.target && !!root.multiLine
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.name"
            value: root.name
            when: !!root.target && !!root.name
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.passwordEdit"
            value: root.passwordEdit
            when: !!root.target && !!root.passwordEdit
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.pressed"
            value: root.pressed
            when: !!root.target && !!root.pressed
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.readOnly"
            value: root.readOnly
            when: !!root.target && !!root.readOnly
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.role"
            value: root.role
            when: !!root.target && !!root.role
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.searchEdit"
            value: root.searchEdit
            when: !!root.target && !!root.searchEdit
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.selectable"
            value: root.selectable
            when: !!root.target && !!root.selectable
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.selectableText"
            value: root.selectableText
            when: !!root.target && !!root.selectableText
            restoreMode: Binding.RestoreNone
            delayed: true
        }

        Binding {
            target: root.target
            property: "Accessible.selected"
            value: root.selected
            when: !!root.target && !!root.selected
            restoreMode: Binding.RestoreNone
            delayed: true
        }
    }
}
