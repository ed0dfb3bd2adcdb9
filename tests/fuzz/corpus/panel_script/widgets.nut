// Every member and method of the panel's widgets, its owner's and its properties.
class Panel {
    widget = null;
    props = null;
    n = 0;
    constructor(owner, proto) {
        widget = owner;
        props = proto;
        print(proto.find("note.text"));
    }
    function onUpdate(seconds) {
        local w = widget;
        w.mX = w.mX + 1;
        w.mY -= 1;
        w.mWidth = 600 + n % 10;
        w.mHeight = 500;
        w.move(100 + n, 80);
        w.resize(100, 80, 640, 560);
        w.resize(Rect(100, 80, 660, 580));
        w.setColor(n % 4, Color(255, 200, 100, 128));
        foreach (id in [20, 21, 30, 31, 2, 3, 99]) {
            local c = w.child(id);
            if (c == null)
                continue;
            c.mVisible = n % 2 == 0;
            c.mDisabled = n % 3 == 0;
            c.setText("page " + n);
            c.setText("!img:art/dot", -3);
            w.moveFront(c);
            w.moveBack(c);
            c.resize(c.mX, c.mY, c.mWidth + 1, c.mHeight + 1);
        }
        n++;
    }
    function onMouseDown(x, y, button, clicks) { widget.child(30).mVisible = !widget.child(30).mVisible; }
    function onMouseUp(x, y, button, clicks) { print(x + " " + y + " " + button + " " + clicks); }
    function onCommand(command, sender) {
        if (widget.mParent != null)
            widget.mParent.onCommand("Page:" + n, widget);
        return command == "next";
    }
    function onSetText(text, index) { return index == -3; }
}
function panel(widget, props) { return Panel(widget, props); }
