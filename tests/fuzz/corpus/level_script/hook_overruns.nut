// A hook whose first calls run out of time and then play on, and a hook that re-registers itself.
function hall(level) {
    local calls = 0;
    local hooks = { level = level };
    hooks.onUpdate <- function(dt) {
        if (++calls < 3) for (local i = 0; i < 1000000000; ++i) {}
        hooks.onMouseUp <- function(x, y, button, clicks) { hooks.onUpdate = this.onUpdate; };
        level.setFrame("Lamp", calls);
    };
    return hooks;
}
