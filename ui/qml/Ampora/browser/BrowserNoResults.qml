import QtQuick 2.12
import QtQuick.Layouts 1.12
import com.velorine.Glimmar 1.0

// What an empty result list shows.
ColumnLayout {
    spacing: 4

    GlimmarLabel {
        objectName: "NoResultsHeading"
        Layout.alignment: Qt.AlignHCenter
        horizontalAlignment: Text.AlignHCenter
        style: Glimmar.TextStyle.HeadingB
        emphasis: Glimmar.Emphasis.High
        text: qsTr("No results here")
    }

    GlimmarLabel {
        objectName: "NoResultsHint"
        Layout.alignment: Qt.AlignHCenter
        horizontalAlignment: Text.AlignHCenter
        style: Glimmar.TextStyle.BodyB
        emphasis: Glimmar.Emphasis.Low
        text: qsTr("Please try a different combination of filters")
    }
}
