import QtQuick
import Pomarel.Ui

// A list with the pull-to-refresh header above its content and, for paged lists, the footer below.
// The page says how its refresh goes (`refreshing`, then `refreshFailed` or not); the header follows
// the pull: idle, armed past its height, refreshing while held open, completed for 600 ms.
ListView {
    id: list
    property bool refreshing: false
    property bool refreshFailed: false
    property string serverTime
    property bool pagedList: false
    // 0 idle, 1 can load, 2 loading, 3 failed, 4 no more; -1 hides the footer
    property int footerStatus: -1
    signal refreshRequested()
    signal loadMoreRequested()

    readonly property real headerHeight: 60
    property int _status: 0
    property bool _held: false

    boundsBehavior: Flickable.DragOverBounds
    topMargin: _held ? headerHeight : 0
    Behavior on topMargin { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

    onVerticalOvershootChanged: {
        if (_status === 2 || _status === 3 || _status === 4)
            return;
        _status = (dragging && verticalOvershoot <= -headerHeight) ? 1 : 0;
    }
    onDraggingChanged: {
        if (!dragging && _status === 1) {
            _status = 2;
            _held = true;
            list.refreshRequested();
        }
    }
    onRefreshingChanged: {
        if (!refreshing && _status === 2) {
            _status = refreshFailed ? 4 : 3;
            settle.restart();
        }
    }
    onAtYEndChanged: if (atYEnd && footerStatus === 0 && count > 0) list.loadMoreRequested()

    Timer {
        id: settle
        interval: 600
        onTriggered: {
            list._held = false;
            list._status = 0;
        }
    }

    RefreshHeader {
        parent: list
        width: list.width
        height: list.headerHeight
        y: list._held ? Math.max(0, -list.verticalOvershoot) : -list.verticalOvershoot - height
        visible: list._held || list.verticalOvershoot < 0
        status: list._status
        serverTime: list.serverTime
        pagedList: list.pagedList
        z: 2
    }

    footer: ListFooter {
        width: list.width
        visible: list.footerStatus >= 0
        height: visible ? implicitHeight : 0
        status: Math.max(0, list.footerStatus)
    }
}
