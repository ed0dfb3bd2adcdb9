// Numbers no screen reaches, through every setter and the picture drawn.
function hall(level) {
    return {
        level = level,
        n = 0,
        onUpdate = function(dt) {
            local inf = 1e30 * 1e30 * 1e30;
            local values = [inf - inf, inf, -inf, 3e38, -3e38, 2147483647, -2147483648];
            local v = values[this.n++ % values.len()];
            foreach (name in ["Lamp", "Chest", "Cup", "Key", "Door", "Nobody", ""]) {
                this.level.setPos(name, Vec3(v, v, v));
                this.level.setAngle(name, v);
                this.level.setAlpha(name, v.tointeger());
                this.level.setFrame(name, v.tointeger());
                this.level.setColor(name, Color(v.tointeger(), v.tointeger(), v.tointeger(), v.tointeger()));
                this.level.setState(name, v.tointeger());
            }
            this.level.drawImage("locations/Fuzz/Hall/dot", Vec3(v, v, v));
            this.level.drawImage("", Vec3(0, 0, 0));
        },
        onMouseDown = function(x, y, button, clicks) { this.level.setState("Chest", -1); }
    };
}
