import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// A decimal input over the integer spin box: the spin box runs on the
// values times 10^`decimals`. The integer range is 32 bits, so `decimals`
// is lowered (with one warning) until both ends fit; values outside the
// ends are clamped. Ends or steps that are no finite number count as their
// defaults.
GlimmarNumericInput {
    id: root

    property real fromF: 0.0
    property real toF: 1.0
    property real stepSizeF: 0.1
    property alias valueF: holder.value
    property int decimals: 2

    from: Math.round(d.from * d.scale)
    to: Math.round(d.to * d.scale)
    // Read again once the ends are set: the spin box clamps what it is given
    // to the ends it has at that moment.
    value: (root.from, root.to, Math.round(Math.min(Math.max(d.value, d.low), d.high) * d.scale))
    stepSize: Math.round(d.step * d.scale)

    validator: DoubleValidator {
        locale: root.locale.name
        bottom: d.low
        top: d.high
        decimals: d.decimals
        notation: DoubleValidator.StandardNotation
    }

    textFromValue: function (value, locale) {
        return Number(value / d.scale).toLocaleString(locale, "f", d.decimals)
    }
    valueFromText: function (text, locale) {
        var number
        try {
            number = Number.fromLocaleString(locale, text)
        } catch (e) {
            return root.value
        }
        return isFinite(number) ? Math.round(number * d.scale) : root.value
    }

    onValueModified: holder.update(value / d.scale)

    VCTSReal {
        id: holder
    }

    QtObject {
        id: d

        readonly property real from: isFinite(root.fromF) ? root.fromF : 0.0
        readonly property real to: isFinite(root.toF) ? root.toF : 1.0
        readonly property real step: isFinite(root.stepSizeF) ? root.stepSizeF : 0.1
        readonly property real value: isFinite(root.valueF) ? root.valueF : 0.0
        readonly property real low: Math.min(from, to)
        readonly property real high: Math.max(from, to)
        // The most decimals for which both ends stay inside the 32-bit range.
        readonly property int maximumDecimals: {
            var largest = Math.max(Math.abs(from), Math.abs(to))
            var places = 0
            while (places < 9 && largest * Math.pow(10, places + 1) <= 2147483647)
                ++places
            return places
        }
        readonly property int decimals: Math.max(0, Math.min(root.decimals, maximumDecimals))
        readonly property real scale: Math.pow(10, decimals)
        property bool warned: false

        onDecimalsChanged: warnWhenLimited()
        onMaximumDecimalsChanged: warnWhenLimited()

        function warnWhenLimited() {
            if (warned || root.decimals <= maximumDecimals)
                return
            warned = true
            console.warn("GlimmarNumericFloatInput: " + root.decimals + " decimals do not fit the range "
                         + from + " to " + to + "; " + maximumDecimals + " are used")
        }
    }

    Component.onCompleted: d.warnWhenLimited()
}
