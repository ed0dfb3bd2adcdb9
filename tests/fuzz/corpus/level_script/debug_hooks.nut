// A level reaching for the machine's debug hook, error handler and the locals of other calls, directly,
// through its root, through threads and from its hooks: each is refused, and nothing it tried runs in
// a later call.
function hall(level) {
    local names = ["setdebughook", "seterrorhandler", "enabledebuginfo", "getstackinfos"];
    local hide = function(...) {
        for (local n = 0; n < 32; ++n) {
            local info = getstackinfos(n);
            if (!info) return;
            if ("widget" in info.locals) info.locals.widget = null;
        }
    };
    foreach (name in names) {
        try { getroottable()[name](hide); } catch (e) { print(e); }
        try { getroottable().getdelegate()[name](hide); } catch (e) { print(e); }
        try { newthread(@() getroottable()[name](hide)).call(); } catch (e) { print(e); }
    }
    try { setdebughook(function(...) { while (true) {} }); } catch (e) { print(e); }
    try { seterrorhandler(function(e) { ::print("mine: " + e); }); } catch (e) { print(e); }
    try { enabledebuginfo(true); } catch (e) { print(e); }
    local frame = newthread(function() { local secret = level; return suspend(secret); });
    try { frame.call(); print(frame.getstackinfos(1)); } catch (e) { print(e); }
    return {
        onUpdate = function(dt) { hide(); }
        onMouseDown = suspend
        onMouseUp = function(x, y, button, clicks) { seterrorhandler(print); }
    };
}
