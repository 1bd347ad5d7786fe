import QtQuick 2.12
import com.velorine.Glimmar 1.0
import com.velorine.ampora.Types 1.0

// A search field over an editable text of a browser model: it shows the
// model's value and reports each edit of the user; the model decides what
// the value becomes.
GlimmarSearchBar {
    id: root

    property UserEditableString model: null

    text: model ? model.value : ""
    placeholderText: qsTr("Search")
    onTextEdited: {
        if (model)
            model.editValue(text)
    }
}
