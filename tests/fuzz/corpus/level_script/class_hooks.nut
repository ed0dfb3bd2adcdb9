// The level's object is a class instance whose hooks are methods, and whose `_get` answers any
// other name with a long walk: the engine looks its hooks up without calling it.
class Hall {
    level = null;
    n = 0;
    constructor(l) { level = l; }
    function _get(name) { local s = 0; for (local i = 0; i < 100000; ++i) s += i; return s; }
    function onUpdate(dt) { n++; level.setPos("Lamp", Vec3(n, n, 0)); }
    function onMouseDown(x, y, button, clicks) { level.setState("Chest", n % 3); }
}
function hall(level) { return Hall(level); }
