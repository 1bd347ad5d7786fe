import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The first row of a browser page: the search field and the switch that
// shows only the user's own presets.
RowLayout {
    id: root

    required property BrowserTopLevelFilterViewModel model

    BrowserSearchBar {
        objectName: "TopLevelSearch"
        Layout.fillWidth: true
        model: root.model ? root.model.searchText : null
    }

    GlimmarButton {
        id: userFilter

        objectName: "UserSavedFilter"
        checkable: true
        icon.name: Glimmar.icons.userProfile
        checked: d.userSaved
        onToggled: {
            if (root.model && root.model.filterByUserSaved)
                root.model.filterByUserSaved.dispatchToggle()
            // The model decides: show its value, not the click's.
            checked = Qt.binding(function () { return d.userSaved })
        }
    }

    QtObject {
        id: d

        readonly property bool userSaved: root.model !== null && root.model.filterByUserSaved !== null
                                          && root.model.filterByUserSaved.value
    }
}
