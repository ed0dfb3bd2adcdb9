// Writes through the shared root and the engine's tables, and a level kept where the location's
// release does not reach: every write is refused, and the kept level answers that it is gone.
function hall(level) {
    local shared = getroottable().getdelegate();
    local attempts = [
        @() shared.kept <- level,
        @() shared.format <- function(...) { return "hijacked"; },
        @() shared.rawset("kept", level),
        @() shared.clear(),
        @() shared.setdelegate({}),
        @() VFS.Reader <- null,
        @() delete VFS.Normalize,
        @() Vec3.hijacked <- 1,
        @() ::print <- null,
    ];
    foreach (attempt in attempts) try { attempt(); } catch (e) { print(e); }
    kept <- level;
    return {
        onUpdate = function(dt) { try { ::kept.getMousePos(); } catch (e) { print(e); } }
    };
}
