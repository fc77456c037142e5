import QtQuick
import Pomarel.Ui

// A list with the pull-to-refresh header above its content and, for paged lists, the footer below.
// The header rides just above the first row, so at rest it is out of sight and the rows start at
// the list's top. Pulled past its height and let go, it is held open while the page refreshes;
// then it says "完成更新" (or the failure) for 600 ms and slides away with the content.
// The page ends a refresh either through `refreshing` going false, or by calling endRefresh().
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
    // 0 idle, 1 armed, 2 refreshing, 3 completed, 4 failed
    readonly property alias refreshStatus: list._status
    readonly property alias refreshHeader: header
    property int _status: 0
    property bool _held: false

    function endRefresh(failed) {
        if (_status !== 2)
            return;
        _status = failed ? 4 : 3;
        settle.restart();
    }

    clip: true
    boundsBehavior: Flickable.DragOverBounds
    topMargin: _held ? headerHeight : 0

    onVerticalOvershootChanged: {
        if (_status === 3 || _status === 4) {
            // The completed header goes back to idle once it has slid out of sight.
            if (!_held && verticalOvershoot >= 0)
                _status = 0;
            return;
        }
        if (_status === 2)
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
    onRefreshingChanged: if (!refreshing) endRefresh(refreshFailed)
    onAtYEndChanged: if (atYEnd && footerStatus === 0 && count > 0) list.loadMoreRequested()

    Timer {
        id: settle
        interval: 600
        onTriggered: {
            list._held = false;
            // Content held in the margin is now past the top: move it back, header and all.
            list.returnToBounds();
            if (list.verticalOvershoot >= 0)
                list._status = 0;
        }
    }

    RefreshHeader {
        id: header
        objectName: "refreshHeader"
        // In the content, right above the first row: it moves with the rows. (Declared here it
        // would be a child of the list itself, not of its content.)
        parent: list.contentItem
        y: list.originY - height
        width: list.width
        height: list.headerHeight
        visible: list._status !== 0 || list.verticalOvershoot < 0
        status: list._status
        serverTime: list.serverTime
        pagedList: list.pagedList
    }

    footer: ListFooter {
        width: list.width
        visible: list.footerStatus >= 0
        height: visible ? implicitHeight : 0
        status: Math.max(0, list.footerStatus)
    }
}
