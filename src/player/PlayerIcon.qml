import QtQuick

// The player's symbols, drawn in code: "back", "play", "pause", "previous", "next", "replay10",
// "forward10", "subtitles", "subtitlesOff", "audio", "aspect", "volumeUp", "volumeOff",
// "fullscreen", "tv", "error", "replay".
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
        function line(points) {
            c.beginPath();
            c.moveTo(points[0] * s, points[1] * s);
            for (let i = 2; i < points.length; i += 2)
                c.lineTo(points[i] * s, points[i + 1] * s);
        }
        function triangle(x0, y0, x1, y1, x2, y2) {
            line([x0, y0, x1, y1, x2, y2]);
            c.closePath();
            c.fill();
        }
        function rect(x, y, w, h) {
            c.fillRect(x * s, y * s, w * s, h * s);
        }
        function speaker() {
            line([0.14, 0.38, 0.3, 0.38, 0.5, 0.2, 0.5, 0.8, 0.3, 0.62, 0.14, 0.62]);
            c.closePath();
            c.fill();
        }
        switch (icon.name) {
        case "back":
            line([0.82, 0.5, 0.2, 0.5]);
            c.stroke();
            line([0.45, 0.24, 0.2, 0.5, 0.45, 0.76]);
            c.stroke();
            break;
        case "play":
            triangle(0.3, 0.18, 0.82, 0.5, 0.3, 0.82);
            break;
        case "pause":
            rect(0.26, 0.2, 0.16, 0.6);
            rect(0.58, 0.2, 0.16, 0.6);
            break;
        case "previous":
            rect(0.2, 0.22, 0.1, 0.56);
            triangle(0.78, 0.22, 0.34, 0.5, 0.78, 0.78);
            break;
        case "next":
            rect(0.7, 0.22, 0.1, 0.56);
            triangle(0.22, 0.22, 0.66, 0.5, 0.22, 0.78);
            break;
        case "replay10":
        case "forward10": {
            const forward = icon.name === "forward10";
            c.beginPath();
            c.arc(m, m + s * 0.04, s * 0.34, forward ? -Math.PI * 0.4 : Math.PI * 1.4,
                  forward ? Math.PI * 1.2 : -Math.PI * 0.2, !forward);
            c.stroke();
            if (forward)
                triangle(0.62, 0.04, 0.8, 0.2, 0.58, 0.3);
            else
                triangle(0.38, 0.04, 0.2, 0.2, 0.42, 0.3);
            c.font = Math.round(s * 0.32) + "px sans-serif";
            c.textAlign = "center";
            c.textBaseline = "middle";
            c.fillText("10", m, m + s * 0.06);
            break;
        }
        case "subtitles":
        case "subtitlesOff":
            c.strokeRect(s * 0.1, s * 0.22, s * 0.8, s * 0.56);
            line([0.22, 0.5, 0.46, 0.5]);
            c.stroke();
            line([0.54, 0.5, 0.78, 0.5]);
            c.stroke();
            line([0.22, 0.64, 0.62, 0.64]);
            c.stroke();
            if (icon.name === "subtitlesOff") {
                line([0.1, 0.1, 0.9, 0.9]);
                c.stroke();
            }
            break;
        case "audio":
            line([0.4, 0.74, 0.4, 0.2, 0.8, 0.12, 0.8, 0.64]);
            c.stroke();
            c.beginPath();
            c.arc(s * 0.3, s * 0.74, s * 0.1, 0, 2 * Math.PI);
            c.fill();
            c.beginPath();
            c.arc(s * 0.7, s * 0.64, s * 0.1, 0, 2 * Math.PI);
            c.fill();
            break;
        case "aspect":
            c.strokeRect(s * 0.1, s * 0.24, s * 0.8, s * 0.52);
            line([0.22, 0.44, 0.22, 0.36, 0.32, 0.36]);
            c.stroke();
            line([0.78, 0.56, 0.78, 0.64, 0.68, 0.64]);
            c.stroke();
            break;
        case "volumeUp":
            speaker();
            c.beginPath();
            c.arc(s * 0.5, m, s * 0.16, -Math.PI / 3, Math.PI / 3);
            c.stroke();
            c.beginPath();
            c.arc(s * 0.5, m, s * 0.32, -Math.PI / 3, Math.PI / 3);
            c.stroke();
            break;
        case "volumeOff":
            speaker();
            line([0.62, 0.36, 0.88, 0.64]);
            c.stroke();
            line([0.88, 0.36, 0.62, 0.64]);
            c.stroke();
            break;
        case "fullscreen":
            line([0.14, 0.36, 0.14, 0.14, 0.36, 0.14]);
            c.stroke();
            line([0.64, 0.14, 0.86, 0.14, 0.86, 0.36]);
            c.stroke();
            line([0.86, 0.64, 0.86, 0.86, 0.64, 0.86]);
            c.stroke();
            line([0.36, 0.86, 0.14, 0.86, 0.14, 0.64]);
            c.stroke();
            break;
        case "tv":
            c.strokeRect(s * 0.1, s * 0.26, s * 0.8, s * 0.54);
            line([0.36, 0.1, 0.5, 0.24, 0.64, 0.1]);
            c.stroke();
            break;
        case "replay":
            // A circle turning back, with a play mark inside: a programme to watch again.
            c.beginPath();
            c.arc(m, m, s * 0.38, Math.PI * 1.25, Math.PI * 0.95, false);
            c.stroke();
            line([0.1, 0.2, 0.22, 0.36, 0.38, 0.26]);
            c.stroke();
            triangle(0.42, 0.36, 0.66, 0.5, 0.42, 0.64);
            break;
        case "error":
            c.beginPath();
            c.arc(m, m, s * 0.42, 0, 2 * Math.PI);
            c.stroke();
            line([0.5, 0.28, 0.5, 0.56]);
            c.stroke();
            c.beginPath();
            c.arc(m, s * 0.7, s * 0.05, 0, 2 * Math.PI);
            c.fill();
            break;
        }
    }
}
