// The lantern room's script: once the great lamp burns, its glow breathes slowly.
function lantern(level) {
    return {
        level = level,
        time = 0.0,
        onUpdate = function(dt) {
            if (this.level.getStateName("LanternLit") != "burning")
                return;
            this.time += dt;
            this.level.setAlpha("LanternLit", 205 + (50 * sin(this.time * 2.5)).tointeger());
        }
    };
}
