// Writes through what the bindings lead to: the stream class behind blob and file, the classes of
// bound instances, a swapped root, and every array, table and class a walk of the shared root finds.
// Each is refused; the level's own root stays its own.
function hall(level) {
    local shared = getroottable().getdelegate();
    local attempts = [
        @() blob.getbase().rawset("kept", level),
        @() blob.getbase().kept <- level,
        @() file.getbase().readblob = null,
        @() blob(4).getclass().getbase().setattributes(null, {}),
        @() Vec3(1, 2, 3).getclass().kept <- level,
        @() Vec3(1, 2, 3).getclass().rawset("x", 0),
        @() level.getclass().kept <- level,
        @() setconsttable({}),
        function() { setroottable(shared); setroottable({ kept = level }); },
    ];
    foreach (attempt in attempts) try { attempt(); } catch (e) { print(e); }
    local seen = {};
    local queue = [shared, getconsttable().getdelegate()];
    while (queue.len() > 0) {
        local o = queue.pop();
        if (o in seen) continue;
        seen[o] <- true;
        local t = type(o);
        try { if (t == "array") o.append(level); else o.rawset("kept", level); } catch (e) { print(e); }
        try { if (t == "array") o.sort(@(a, b) 0); else if (t == "table") o.clear(); } catch (e) { print(e); }
        if (t == "class" && o.getbase() != null) queue.append(o.getbase());
        if (t == "instance") { queue.append(o.getclass()); continue; }
        foreach (k, v in o) {
            local u = type(v);
            if (u == "table" || u == "class" || u == "array" || u == "instance") queue.append(v);
        }
    }
    kept <- [level];
    kept.append(1);
    return {
        onUpdate = function(dt) { ::kept[0] = dt; }
    };
}
