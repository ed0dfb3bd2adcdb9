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
