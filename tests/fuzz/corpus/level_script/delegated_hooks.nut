// The level's object is a table whose hooks come from its delegate, and whose delegate's `_get`
// never ends: hooks the table lacks (onMouseUp) are looked up raw, never through `_get`.
function hall(level) {
    local methods = {
        onUpdate = function(dt) { this.level.setAlpha("Lamp", 128); },
        onMouseDown = function(x, y, button, clicks) { this.level.setState("Chest", 1); },
        _get = function(name) { while (true) {} }
    };
    return { level = level }.setdelegate(methods);
}
