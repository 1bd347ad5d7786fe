import QtQuick 2.12
import QtTest 1.2
import com.velorine.VelorineControlSuite 1.0

// The accordion: closed as high as its header, opened and closed by the
// header's keys and clicks (each user action emits `toggled` once), and a
// header that follows the accordion's state.
Item {
    id: root

    width: 300
    height: 400

    Component {
        id: accordionComponent

        VCTSAccordion {
            width: 200
            spacing: 6
            text: "Section"
            header: VCTSAccordionHeader {
                implicitHeight: 30
            }
            body: Rectangle {
                implicitHeight: 100
                height: 100
            }
        }
    }

    SignalSpy {
        id: toggledSpy

        signalName: "toggled"
    }

    TestCase {
        name: "Accordion"
        when: windowShown

        function makeAccordion() {
            const accordion = createTemporaryObject(accordionComponent, root)
            verify(accordion)
            toggledSpy.target = accordion
            toggledSpy.clear()
            return accordion
        }

        function headerButton(accordion) {
            const button = findChild(accordion, "HeaderButton")
            verify(button)
            return button
        }

        function test_newAccordionIsAsHighAsItsHeader() {
            const accordion = makeAccordion()
            const container = findChild(accordion, "ContentContainer")
            compare(accordion.open, false)
            compare(container.height, 0)
            compare(container.visible, false)
            compare(accordion.spacing, 0)
            compare(accordion.height, 30)
            compare(accordion.body.width, 200)
            accordion.open = true
            tryCompare(accordion, "height", 30 + 6 + 100)
            verify(container.visible)
            compare(accordion.spacing, 6)
            compare(toggledSpy.count, 0)
        }

        function test_rightOpensLeftCloses() {
            const accordion = makeAccordion()
            const button = headerButton(accordion)
            button.forceActiveFocus()
            keyClick(Qt.Key_Right, Qt.ShiftModifier)
            verify(accordion.open)
            compare(toggledSpy.count, 1)
            compare(toggledSpy.signalArguments[0][0] & Qt.ShiftModifier, Qt.ShiftModifier)
            keyClick(Qt.Key_Right)
            verify(accordion.open)
            compare(toggledSpy.count, 1)
            keyClick(Qt.Key_Left)
            verify(!accordion.open)
            compare(toggledSpy.count, 2)
            keyClick(Qt.Key_Left)
            compare(toggledSpy.count, 2)
        }

        function test_clickAndSpaceToggleOnce() {
            const accordion = makeAccordion()
            const button = headerButton(accordion)
            mouseClick(button)
            verify(accordion.open)
            compare(toggledSpy.count, 1)
            // The screen reader's check state is the negation of `open`.
            compare(button.checked, false)
            keyClick(Qt.Key_Space)
            verify(!accordion.open)
            compare(button.checked, true)
            compare(toggledSpy.count, 2)
        }

        function test_toggleAndWritesDoNotSignal() {
            const accordion = makeAccordion()
            accordion.toggle()
            verify(accordion.open)
            compare(accordion.header.open, true)
            accordion.open = false
            compare(accordion.header.open, false)
            compare(toggledSpy.count, 0)
            accordion.text = "Renamed"
            compare(accordion.header.text, "Renamed")
            headerButton(accordion).forceActiveFocus(Qt.TabFocusReason)
            verify(accordion.header.visualFocus)
        }
    }
}
