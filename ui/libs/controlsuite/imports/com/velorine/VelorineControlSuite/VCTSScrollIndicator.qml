import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// The base of the library's passive scroll indicators.
T.ScrollIndicator {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
}
