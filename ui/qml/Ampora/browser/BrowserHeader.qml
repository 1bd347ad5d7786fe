import QtQuick 2.15
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// The two tabs of the browser: rack presets and components. `model` (the
// browser's header model) holds which one shows.
RowLayout {
    id: root

    property QtObject model: null

    spacing: 0
    implicitHeight: bar.implicitHeight

    GlimmarNavigationBar {
        id: bar

        objectName: "BrowserTabs"
        Layout.fillWidth: true
        currentIndex: root.model && root.model.showingComponents ? 1 : 0

        GlimmarNavigationButton {
            objectName: "PresetsTab"
            text: qsTr("Presets")
            icon.name: Glimmar.icons.ora
            onClicked: {
                if (root.model)
                    root.model.showingComponents = false
            }
        }

        GlimmarNavigationButton {
            objectName: "ComponentsTab"
            text: qsTr("Components")
            icon.name: Glimmar.icons.oraComponent
            onClicked: {
                if (root.model)
                    root.model.showingComponents = true
            }
        }
    }
}
