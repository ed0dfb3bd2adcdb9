// the debug hook sees calls, returns and, with debug information on, lines
local events = [];
function hook(type, src, line, name) {
    events.append(type.tochar() + " " + name + " " + src + ":" + line);
}
function f(x) {
    return x + 1;
}
enabledebuginfo(true);
setdebughook(hook);
f(1);
setdebughook(null);
enabledebuginfo(false);
foreach (e in events) print(e + "\n");
