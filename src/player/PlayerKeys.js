.pragma library

// The keys a remote and a keyboard share: OK (Enter, Return, the remote's select key, Space) and
// Back (Escape, the remote's back key, Backspace outside text fields).

function isOk(key) {
    return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Select || key === Qt.Key_Space;
}

function isBack(key) {
    return key === Qt.Key_Escape || key === Qt.Key_Back || key === Qt.Key_Backspace;
}
