// generators and threads
function range(n) {
    for (local i = 0; i < n; i++) yield i * i;
    return "done";
}
local g = range(3);
print(typeof g + " " + g.getstatus() + "\n");
print(resume g + " " + resume g + " " + resume g + " " + resume g + " " + g.getstatus() + "\n");
try { resume g; } catch (e) { print(e + "\n"); }
local s = "";
foreach (i, v in range(4)) s += i + ":" + v + " ";
print(s + "\n");

// a generator keeps its locals and try blocks across yields
function guarded() {
    local n = 0;
    try {
        yield ++n;
        yield ++n;
        throw "inside";
    } catch (e) {
        yield e + n;
    }
}
s = "";
foreach (v in guarded()) s += v + " ";
print(s + "\n");

function coroutine(a, b) {
    local got = suspend(a + b);
    got = suspend(got * 2);
    return "end " + got;
}
local t = newthread(coroutine);
print(t.getstatus() + "\n");
print(t.call(1, 2) + " " + t.getstatus() + "\n");
print(t.wakeup(10) + "\n");
print(t.wakeup("x") + " " + t.getstatus() + "\n");
try { t.wakeup(1); } catch (e) { print(e + "\n"); }

try { suspend(1); } catch (e) { print(e + "\n"); }
local nested = newthread(function() { [1].apply(@(x) suspend(x)); });
try { nested.call(); } catch (e) { print(e + "\n"); }
local failing = newthread(function() { suspend(1); throw "thread failed"; });
failing.call();
try { failing.wakeup(); } catch (e) { print(e + "\n"); }

// a closure keeps sharing a generator's local across suspensions
function shared() {
    local x = 0;
    local get = @() x;
    yield get;
    x = 5;
    yield get();
    x = 7;
}
local sg = shared();
local getter = resume sg;
print(getter() + " ");
print(resume sg + " " + getter() + " ");
resume sg;
print(getter() + "\n");
local abandoned = shared();
local keepGetter = resume abandoned;
abandoned = null;
print(keepGetter() + "\n");
