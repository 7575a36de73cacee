import QtQuick

// A small line icon drawn in code, so no icon font or image format is needed: "sync", "search",
// "play", "clock", "playCircle", "videoLibrary", "replay".
Canvas {
    id: icon

    property string name
    property color color: "white"
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    onNameChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const c = getContext("2d");
        const s = Math.min(width, height);
        c.reset();
        c.strokeStyle = icon.color;
        c.fillStyle = icon.color;
        c.lineWidth = Math.max(1.5, s / 12);
        c.lineCap = "round";
        c.lineJoin = "round";
        const m = s / 2;
        switch (icon.name) {
        case "play":
            c.beginPath();
            c.moveTo(s * 0.3, s * 0.18);
            c.lineTo(s * 0.82, s * 0.5);
            c.lineTo(s * 0.3, s * 0.82);
            c.closePath();
            c.fill();
            break;
        case "playCircle":
            c.beginPath();
            c.arc(m, m, s * 0.44, 0, 2 * Math.PI);
            c.fill();
            c.fillStyle = "#0B111C";
            c.beginPath();
            c.moveTo(s * 0.4, s * 0.3);
            c.lineTo(s * 0.72, s * 0.5);
            c.lineTo(s * 0.4, s * 0.7);
            c.closePath();
            c.fill();
            break;
        case "clock":
            c.beginPath();
            c.arc(m, m, s * 0.4, 0, 2 * Math.PI);
            c.stroke();
            c.beginPath();
            c.moveTo(m, s * 0.26);
            c.lineTo(m, m);
            c.lineTo(s * 0.68, s * 0.62);
            c.stroke();
            break;
        case "search":
            c.beginPath();
            c.arc(s * 0.42, s * 0.42, s * 0.26, 0, 2 * Math.PI);
            c.stroke();
            c.beginPath();
            c.moveTo(s * 0.61, s * 0.61);
            c.lineTo(s * 0.86, s * 0.86);
            c.stroke();
            break;
        case "sync":
            c.beginPath();
            c.arc(m, m, s * 0.32, Math.PI * 1.1, Math.PI * 1.9);
            c.stroke();
            c.beginPath();
            c.arc(m, m, s * 0.32, Math.PI * 0.1, Math.PI * 0.9);
            c.stroke();
            c.beginPath();
            c.moveTo(s * 0.82, s * 0.2);
            c.lineTo(s * 0.8, s * 0.4);
            c.lineTo(s * 0.6, s * 0.36);
            c.stroke();
            c.beginPath();
            c.moveTo(s * 0.18, s * 0.8);
            c.lineTo(s * 0.2, s * 0.6);
            c.lineTo(s * 0.4, s * 0.64);
            c.stroke();
            break;
        case "replay":
            // A circle turning back, with a play mark inside: a programme to watch again.
            c.beginPath();
            c.arc(m, m, s * 0.38, Math.PI * 1.25, Math.PI * 0.95, false);
            c.stroke();
            c.beginPath();
            c.moveTo(s * 0.1, s * 0.2);
            c.lineTo(s * 0.22, s * 0.36);
            c.lineTo(s * 0.38, s * 0.26);
            c.stroke();
            c.beginPath();
            c.moveTo(s * 0.42, s * 0.36);
            c.lineTo(s * 0.66, s * 0.5);
            c.lineTo(s * 0.42, s * 0.64);
            c.closePath();
            c.fill();
            break;
        case "videoLibrary":
            c.strokeRect(s * 0.26, s * 0.14, s * 0.6, s * 0.52);
            c.beginPath();
            c.moveTo(s * 0.14, s * 0.3);
            c.lineTo(s * 0.14, s * 0.8);
            c.lineTo(s * 0.7, s * 0.8);
            c.stroke();
            c.beginPath();
            c.moveTo(s * 0.48, s * 0.28);
            c.lineTo(s * 0.68, s * 0.4);
            c.lineTo(s * 0.48, s * 0.52);
            c.closePath();
            c.fill();
            break;
        }
    }
}
