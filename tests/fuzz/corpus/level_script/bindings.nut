// Every method of the level: states by name and number, places, turns, colours, frames, pictures.
function hall(level) {
    return {
        level = level,
        t = 0,
        onMouseDown = function(x, y, button, clicks) {
            local l = this.level;
            l.setState("Lamp", "lit");
            l.setState("Chest", 1);
            l.setPos("Cup", Vec3(x, y, 3));
            l.setAngle("Cup", 45.0);
            local p = l.getPos("Cup");
            local c = l.getColor("Lamp");
            l.setColor("Key", Color(c.r, c.g / 2, 255, 128));
            l.setAlpha("Chest", l.getAlpha("Lamp") - 100);
            l.setFrame("Cup", l.getFrame("Cup") + 1);
            print(l.getClickedObject() + l.getStateName("Lamp") + l.getStateNum("Chest") + p.x + l.getAngle("Cup"));
        },
        onMouseUp = function(x, y, button, clicks) {
            local m = this.level.getMousePos();
            if (this.level.IsMouseOver("Lamp"))
                this.level.drawImage("locations/Fuzz/Hall/dot", Vec3(m.x, m.y, 0));
        },
        onUpdate = function(dt) {
            this.t += dt;
            this.level.drawImage("locations/Fuzz/Hall/dot", Vec3(100 * sin(this.t), 50, 0));
            if (this.t > 0.5)
                this.level.clearImages();
        }
    };
}
