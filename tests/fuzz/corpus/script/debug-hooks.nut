// the machine's debug hook, error handler and stack: hooks that never end, throw, set themselves again
// or walk the stack's locals; handlers that throw, recurse and replace themselves; threads that do the
// same on their own stacks
function t(f) { try return f(); catch (e) return e; }
function walk(...) {
    for (local n = 0; n < 64; ++n) {
        local info = getstackinfos(n);
        if (!info) break;
        foreach (name, value in info.locals) { local seen = typeof value; }
    }
}
enabledebuginfo(true);
setdebughook(walk);
local total = 0;
for (local i = 0; i < 50; ++i) total += i;
setdebughook(function(event, source, line, name) { setdebughook(null); throw "hook"; });
t(@() total++);
local steps = 0;
setdebughook(function(event, source, line, name) { if (++steps > 200) setdebughook(null); });
for (local i = 0; i < 100; ++i) total += i;
setdebughook(null);
enabledebuginfo(false);
seterrorhandler(function(e) { walk(); throw "handler: " + e; });
t(@() [][1]);
seterrorhandler(function(e) { seterrorhandler(null); ::undefined_name; });
t(@() null.x);
seterrorhandler(walk);
local th = newthread(function(a) { setdebughook(walk); local b = suspend(a); seterrorhandler(null); throw b; });
t(@() th.call(1)); t(@() th.getstackinfos(0)); t(@() th.wakeup(2)); t(@() th.getstackinfos(1));
foreach (level in [-1, 0, 1, 2, 100, 0x7fffffff, "x", null]) t(@() getstackinfos(level));
t(@() setdebughook(1)); t(@() seterrorhandler("x")); t(@() enabledebuginfo());
t(@() walk.getinfos()); t(@() print.getinfos());
seterrorhandler(null);
