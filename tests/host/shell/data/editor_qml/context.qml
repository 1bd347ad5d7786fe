import QtQuick 2.15

// Sized from context properties.
Item {
    width: panelWidth
    height: panelSource.height
}
