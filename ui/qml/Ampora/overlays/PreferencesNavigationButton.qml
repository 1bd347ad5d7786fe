import QtQuick 2.12
import QtQuick.Controls 2.12
import com.velorine.Glimmar 1.0

// A page button of the preferences' navigation bar: its text under its
// icon.
GlimmarNavigationButton {
    display: AbstractButton.TextUnderIcon
    focusPolicy: Qt.NoFocus
}
