import QtQuick 2.12
import com.velorine.VelorineControlSuite 1.0
import com.velorine.Glimmar 1.0

// The design system's collapsible section. Opening shows the body first,
// grows it while it fades in and unclips it at the end; closing clips it,
// shrinks and fades it, and hides it at the end.
VCTSAccordion {
    id: root

    header: GlimmarAccordionHeaderMedium {}

    closedChanges: [
        PropertyChanges { target: root.body; opacity: 0 }
    ]

    transitions: [
        Transition {
            from: "closed"
            to: "open"

            SequentialAnimation {
                PropertyAction { properties: "visible,spacing" }
                NumberAnimation {
                    properties: "opacity,height"
                    duration: GlimmarAccordionConstants.openCloseDuration
                    easing.type: GlimmarAccordionConstants.easingType
                }
                PropertyAction { property: "clip" }
            }
        },
        Transition {
            from: "open"
            to: "closed"

            SequentialAnimation {
                PropertyAction { property: "clip" }
                NumberAnimation {
                    properties: "opacity,height"
                    duration: GlimmarAccordionConstants.openCloseDuration
                    easing.type: GlimmarAccordionConstants.easingType
                }
                PropertyAction { properties: "visible,spacing" }
            }
        }
    ]
}
