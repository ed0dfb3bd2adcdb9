// The engine's own bindings: values, the file system, properties and a message box.
function hall(level) {
    local v = Vec2(3, 4);
    local w = Vec3(1, 2, 2);
    local r = Rect(0, 0, 10, 10);
    print("" + v.length() + w.length());
    print(VFS.Normalize("a/", "./b/../c"));
    print(VFS.AddSlash("x"));
    print(VFS.GetResourcesRoot());
    local reader = VFS.Reader("locations/Fuzz/Hall/gameobjects.xml");
    reader.enterSection("Scene");
    if (reader.enterSection("GameObjects")) {
        while (reader.enterSection("GameObject")) {
            if (reader.attrib("name"))
                print(reader.read());
            reader.leaveSection();
        }
        reader.leaveSection();
    }
    reader.resetSection();
    VFS.DoSysFileCopy(VFS.GetSysDesktopPath() + "/dot.png", "locations/Fuzz/Hall/dot.png");
    MsgBox("caption", "text");
    return {
        level = level,
        onUpdate = function(dt) { this.level.setPos("Lamp", Vec3(r.mX + w.x, v.y, 0)); }
    };
}
