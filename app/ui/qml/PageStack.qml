import QtQuick

// The page stack the root view keeps in step with the navigator: push slides the new page in from
// the right, pop slides the top page out, replace cross-fades; 300 ms each. It is plain Qt Quick so
// the first page shows without loading the controls library.
Item {
    id: stack
    readonly property int depth: pages.length
    readonly property bool busy: running > 0
    property var pages: []
    property int running: 0
    readonly property int duration: 300

    // Animates one property of a page to a value, then runs `done`.
    function _settle(item, props, done) {
        const name = props.x !== undefined ? "x" : "opacity";
        running += 1;
        const anim = settleAnim.createObject(stack, { target: item, property: name, to: props[name] });
        anim.finished.connect(() => {
            if (done)
                done();
            anim.destroy();
            running -= 1;
        });
        anim.start();
    }

    function push(component, properties, immediate) {
        const below = pages.length > 0 ? pages[pages.length - 1] : null;
        const item = component.createObject(stack, Object.assign({ width: stack.width, height: stack.height }, properties));
        pages = pages.concat([item]);
        if (immediate || !below) {
            if (below)
                below.visible = false;
            return item;
        }
        item.x = stack.width;
        _settle(item, { x: 0 }, null);
        _settle(below, { x: -stack.width * 0.3 }, () => { below.visible = false; below.x = 0; });
        return item;
    }

    function pop() {
        if (pages.length < 2)
            return;
        const top = pages[pages.length - 1];
        const below = pages[pages.length - 2];
        pages = pages.slice(0, pages.length - 1);
        below.visible = true;
        below.x = -stack.width * 0.3;
        _settle(below, { x: 0 }, null);
        _settle(top, { x: stack.width }, () => top.destroy());
    }

    function replace(component, properties) {
        const old = pages.length > 0 ? pages[pages.length - 1] : null;
        const item = component.createObject(stack, Object.assign({ width: stack.width, height: stack.height, opacity: 0 }, properties));
        pages = pages.slice(0, Math.max(0, pages.length - 1)).concat([item]);
        _settle(item, { opacity: 1 }, null);
        if (old)
            _settle(old, { opacity: 0 }, () => old.destroy());
    }

    onWidthChanged: {
        for (const p of pages)
            p.width = width;
    }
    onHeightChanged: {
        for (const p of pages)
            p.height = height;
    }

    Component {
        id: settleAnim
        NumberAnimation {
            duration: stack.duration
            easing.type: Easing.OutCubic
        }
    }
}
