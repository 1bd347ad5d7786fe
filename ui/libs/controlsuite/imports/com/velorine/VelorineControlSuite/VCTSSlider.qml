import QtQuick 2.12
import com.velorine.VelorineControlSuite.private 1.0 as P

// The library's slider: the native slider with its implicit size taken
// from its background or its handle.
P.VCTSSlider {
    id: root

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)
}
