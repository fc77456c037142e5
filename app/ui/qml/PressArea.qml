import QtQuick
import Pomarel.Ui

// A press target for a pointer, a keyboard and a screen reader alike: its role and name in the
// accessibility tree and the press action (what a click does), Tab focus, Enter and Space, the
// arrow keys to the previous or next control (so a list moves by arrow), and the theme's focus
// ring while it holds the keyboard focus (a click does not give it the focus). The root view
// scrolls a focused control into view.
MouseArea {
    id: area
    property string name
    property int role: Accessible.Button
    property bool checkable: false
    property bool checked: false
    property bool selected: false
    property real ringRadius: 8
    property real ringInset: -2

    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    activeFocusOnTab: true
    Accessible.role: area.role
    Accessible.name: area.name
    Accessible.focusable: true
    Accessible.checkable: area.checkable
    Accessible.checked: area.checked
    Accessible.selected: area.selected
    Accessible.onPressAction: area.press()
    Accessible.onToggleAction: area.press()

    // Does what a click does.
    function press() {
        if (area.enabled)
            area.clicked(null);
    }
    function step(forward) {
        const next = area.nextItemInFocusChain(forward);
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    Keys.onReturnPressed: area.press()
    Keys.onEnterPressed: area.press()
    Keys.onSpacePressed: area.press()
    Keys.onUpPressed: area.step(false)
    Keys.onLeftPressed: area.step(false)
    Keys.onDownPressed: area.step(true)
    Keys.onRightPressed: area.step(true)

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        anchors.margins: area.ringInset
        visible: area.activeFocus
        radius: area.ringRadius
        color: "transparent"
        border.width: 2
        border.color: Ui.theme.focusRing
    }
}
