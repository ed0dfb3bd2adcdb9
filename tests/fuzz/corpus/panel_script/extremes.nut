// Places, sizes and colours no screen reaches, written every way a panel can write them.
class Panel {
    widget = null;
    n = 0;
    constructor(owner, proto) { widget = owner; }
    function onUpdate(seconds) {
        local inf = 1e30 * 1e30 * 1e30;
        local ints = [2147483647, -2147483648, 0, -1];
        local floats = [inf - inf, inf, -inf, 3e38, -3e38];
        local i = ints[n % ints.len()];
        local f = floats[n % floats.len()];
        foreach (w in [widget, widget.child(20), widget.child(31), widget.child(2), widget.child(3)]) {
            if (w == null)
                continue;
            w.mX = i;
            w.mY = f;
            w.mWidth = i;
            w.mHeight = -i;
            w.move(i, f);
            w.resize(i, i, i, -i);
            w.setColor(i, Color(i, i, -i, i));
        }
        n++;
    }
}
function panel(widget, props) { return Panel(widget, props); }
