import QtQuick
import Pomarel.Ui

// The list area of a paged user page: a spinner while the first page loads, "暂无数据" with a
// reload button when there is nothing, else the rows with pull-down reload and pull-up paging.
// The store has body, rows, footerStatus, refreshEnds, reload() and loadMore().
Item {
    id: root
    required property var store
    property alias delegate: list.delegate

    CenterLoading {
        anchors.centerIn: parent
        visible: root.store.body === "loading"
    }
    CenterButtonReload {
        objectName: "reloadButton"
        anchors.centerIn: parent
        visible: root.store.body === "empty"
        text: "暂无数据"
        onClicked: root.store.reload()
    }
    PullToRefreshListView {
        id: list
        objectName: "pagedList"
        anchors.fill: parent
        visible: root.store.body === "list"
        model: root.store.rows
        pagedList: true
        cacheBuffer: 3000
        footerStatus: root.store.footerStatus
        onRefreshRequested: root.store.reload()
        onLoadMoreRequested: root.store.loadMore()
        property int refreshEnds: root.store.refreshEnds
        onRefreshEndsChanged: list.endRefresh(false)
    }
}
