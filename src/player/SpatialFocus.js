.pragma library

// Arrow-key focus moves between the controls of a screen region as the eye sees them: the
// nearest visible, enabled control that takes keyboard focus in the arrow's direction. A remote
// has no Tab, and the tab chain does not follow the layout.

// The controls of `root` that take keyboard focus; a list or a field counts as one control.
function focusableControls(root) {
    const found = [];
    const walk = item => {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (!child.visible || !child.enabled)
                continue;
            if (child.activeFocusOnTab)
                found.push(child);
            else
                walk(child);
        }
    };
    walk(root);
    return found;
}

function rectIn(item, root) {
    const origin = item.mapToItem(root, 0, 0);
    return { left: origin.x, top: origin.y, right: origin.x + item.width, bottom: origin.y + item.height };
}

// The distance between two intervals, 0 when they overlap.
function gap(start, end, otherStart, otherEnd) {
    return Math.max(0, Math.max(start, otherStart) - Math.min(end, otherEnd));
}

// The control of `root` that an arrow `key` leads to from `from`, or null.
function target(root, from, key) {
    const here = rectIn(from, root);
    const hereX = (here.left + here.right) / 2;
    const hereY = (here.top + here.bottom) / 2;
    let best = null;
    let bestScore = Infinity;
    const controls = focusableControls(root);
    for (let i = 0; i < controls.length; ++i) {
        const control = controls[i];
        if (control === from)
            continue;
        const there = rectIn(control, root);
        const thereX = (there.left + there.right) / 2;
        const thereY = (there.top + there.bottom) / 2;
        let along;
        let across;
        let offset;
        if (key === Qt.Key_Left || key === Qt.Key_Right) {
            if (key === Qt.Key_Left ? thereX >= hereX - 0.5 : thereX <= hereX + 0.5)
                continue;
            along = key === Qt.Key_Left ? Math.max(0, here.left - there.right) : Math.max(0, there.left - here.right);
            across = gap(here.top, here.bottom, there.top, there.bottom);
            offset = Math.abs(thereY - hereY);
        } else if (key === Qt.Key_Up || key === Qt.Key_Down) {
            if (key === Qt.Key_Up ? thereY >= hereY - 0.5 : thereY <= hereY + 0.5)
                continue;
            along = key === Qt.Key_Up ? Math.max(0, here.top - there.bottom) : Math.max(0, there.top - here.bottom);
            across = gap(here.left, here.right, there.left, there.right);
            offset = Math.abs(thereX - hereX);
        } else {
            return null;
        }
        // Straight ahead wins over diagonal; among equals, the one most in line with `from`.
        const score = along + 2 * across + offset / 1000;
        if (score < bestScore) {
            bestScore = score;
            best = control;
        }
    }
    return best ? best : wrapTarget(root, from, key, controls);
}

// Left from the first control of a row leads to its last, Right from the last to the first: a
// slider in the middle of a row keeps Left and Right, and its neighbours stay within reach.
function wrapTarget(root, from, key, controls) {
    if (key !== Qt.Key_Left && key !== Qt.Key_Right)
        return null;
    const here = rectIn(from, root);
    let best = null;
    for (let i = 0; i < controls.length; ++i) {
        const control = controls[i];
        if (control === from)
            continue;
        const there = rectIn(control, root);
        if (gap(here.top, here.bottom, there.top, there.bottom) > 0)
            continue;
        if (!best)
            best = { control: control, rect: there };
        else if (key === Qt.Key_Right ? there.left < best.rect.left : there.right > best.rect.right)
            best = { control: control, rect: there };
    }
    return best ? best.control : null;
}

// Moves the focus for an arrow `key`; true when it moved.
function move(root, from, key) {
    if (!from)
        return false;
    const next = target(root, from, key);
    if (!next)
        return false;
    next.forceActiveFocus(Qt.TabFocusReason);
    return true;
}

// The control inside `root` that holds the active focus, or null.
function focusedControl(root, window) {
    let item = window ? window.activeFocusItem : null;
    while (item && item !== root) {
        if (item.activeFocusOnTab)
            return item;
        item = item.parent;
    }
    return null;
}
