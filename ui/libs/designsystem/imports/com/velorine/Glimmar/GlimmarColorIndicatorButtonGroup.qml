import QtQuick 2.12

// A row of colour buttons without gaps.
Row {
    spacing: 0
}
