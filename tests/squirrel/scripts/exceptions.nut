// exceptions carry any value and unwind through calls
foreach (value in [1, "text", [1, 2], { code = 7 }, null]) {
    try {
        throw value;
    } catch (e) {
        print(typeof e + " ");
    }
}
print("\n");
function deep(n) { if (n == 0) throw "bottom"; return deep(n - 1); }
try { deep(50); } catch (e) { print("caught " + e + "\n"); }

// nested handlers and rethrow
try {
    try {
        throw "inner";
    } catch (e) {
        print("first " + e + "\n");
        throw e + "+";
    }
} catch (e) {
    print("second " + e + "\n");
}

// break and return leave try blocks cleanly
function early() {
    foreach (i in [1, 2, 3]) {
        try {
            if (i == 2) return "returned at " + i;
        } catch (e) {}
    }
}
print(early() + "\n");
for (local i = 0; i < 3; i++) {
    try {
        if (i == 1) break;
    } catch (e) {}
}
try { throw "after break"; } catch (e) { print(e + "\n"); }

// runtime errors and errors raised by native functions are catchable
try { local x = null; x.field; } catch (e) { print(e + "\n"); }
try { [].pop(); } catch (e) { print(e + "\n"); }
try { "abc".slice(5); } catch (e) { print(e + "\n"); }
try { assert(1 == 2); } catch (e) { print(e + "\n"); }
try { local f = 5; f(); } catch (e) { print(e + "\n"); }
try { "x".len(1); } catch (e) { print(e + "\n"); }
try { array("no"); } catch (e) { print(e + "\n"); }
try { compilestring("local = ;"); } catch (e) { print("compile: " + e + "\n"); }
print(compilestring("return 6 * 7")() + "\n");

// errors inside metamethods and callbacks propagate
try { [3, 1, 2].sort(function(a, b) { throw "in comparator"; }); } catch (e) { print(e + "\n"); }

// a try block's locals end with the error that leaves it: closures keep them, and what the catch block
// puts in their registers (here the function it calls) is out of the closures' reach
local keeper, clearer;
try {
    local a = 1, x = "kept";
    keeper = function() { return x; };
    clearer = function() { x = null; };
    throw "leaving";
} catch (e) {
    local seen = (function() { local before = "" + keeper(); clearer(); return before + ", then " + keeper(); })();
    print(seen + "\n");
}
print("end\n");
throw "uncaught";
