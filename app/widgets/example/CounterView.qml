import QtQuick
import QtQuick.Controls.Basic

// Lays out what the store derives; every press only dispatches.
Column {
    id: view
    required property var store
    spacing: 12
    Component.onCompleted: store.viewBuilt()

    Text { text: view.store.countText; font.pixelSize: 16 }
    Button { text: "加一"; onClicked: view.store.increment() }
    Button { text: "保存"; enabled: view.store.canSave; onClicked: view.store.save() }
}
