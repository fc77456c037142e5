import QtQuick

// A turning three-quarter ring, for spinners inside buttons and headers.
Item {
    id: root
    property real stroke: 2
    property color color: "#999999"
    property bool running: visible

    implicitWidth: 22
    implicitHeight: 22
    onColorChanged: ring.requestPaint()
    onStrokeChanged: ring.requestPaint()

    Canvas {
        id: ring
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.lineWidth = root.stroke;
            ctx.strokeStyle = root.color;
            ctx.lineCap = "round";
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, (Math.min(width, height) - root.stroke) / 2, 0, Math.PI * 1.5);
            ctx.stroke();
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 800
            loops: Animation.Infinite
            running: root.running
        }
    }
}
