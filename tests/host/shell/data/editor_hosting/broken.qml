import QtQuick 2.15

// Does not load: an unknown type.
Item {
    width: 300
    height: 200
    NoSuchType {}
}
