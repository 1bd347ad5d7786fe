import QtQuick 2.15

Item {
    width: 100
    this is not QML
}
