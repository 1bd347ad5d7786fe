import QtQuick 2.12
import com.velorine.Glimmar 1.0

// The outlined combo box of the preferences pages.
GlimmarComboBox {
    implicitWidth: 190
    implicitHeight: 24
    style: GlimmarComboBoxStyleOutlined {}
}
