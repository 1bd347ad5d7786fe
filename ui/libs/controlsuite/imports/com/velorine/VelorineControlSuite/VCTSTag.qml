import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0

// A checkable key-modifier button: every click and every Space release
// toggles it.
VCTSKeyModifierButton {
    id: root

    checkable: true
}
