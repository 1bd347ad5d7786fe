import QtQuick 2.12
import com.velorine.Glimmar 1.0

// The placeholder of text inputs.
GlimmarText {
    style: Glimmar.TextStyle.BodyB
    elide: Text.ElideRight
}
