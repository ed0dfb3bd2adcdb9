// string natives: edge arguments, and _tostring and _cmp metamethods reached from natives
function t(f) { try return f(); catch (e) return e; }
local edge = [null, 0, -1, 1, 2, 0x7fffffff, -0x7fffffff - 1, 0.5, -0.0, "", "x", "\x00", [], {}, true];
local strs = ["", "a", "Hello, World", "\x00\x01\xff", "  pad  ", "12px", "-3.5e2kg", "0x1f", "1e999", "-", ".",
    "99999999999999999999", "\t\n 7 ", "nan", "inf", "ÄÖü"];
foreach (s in strs) {
    t(@() s.len()); t(@() s.tointeger()); t(@() s.tofloat()); t(@() s.tostring()); t(@() s.tolower());
    t(@() s.toupper()); t(@() s.weakref()); t(@() strip(s)); t(@() lstrip(s)); t(@() rstrip(s));
    foreach (e in edge) {
        t(@() s.slice(e)); t(@() s.slice(e, e)); t(@() s.slice(0, e)); t(@() s.find(e)); t(@() s.find(s, e));
        t(@() s.find("", e)); t(@() split(s, e)); t(@() s + e); t(@() s < e); t(@() s <=> e); t(@() s[e]);
    }
    t(@() split(s, "")); t(@() split(s, ", ")); t(@() split(s, s)); t(@() s.slice(-s.len() - 1));
}
foreach (e in edge) { t(@() e.tochar()); t(@() e.tostring()); t(@() e.tointeger()); t(@() e.tofloat()); }
t(@() (0x7fffffff).tochar()); t(@() (-1).tochar()); t(@() (256).tochar()); t(@() (0).tochar());
// metamethods that a conversion or a comparison reaches: they throw, recurse, answer the wrong type or
// change what they are asked about
local seen = [];
class Text {
    n = 0;
    constructor(x) { n = x; }
    function _tostring() {
        seen.append(this); seen.resize(seen.len() % 5);
        if (n == 1) throw "tostring";
        if (n == 2) return n;
        if (n == 3) return [this];
        if (n == 4) return Text(n - 4);
        if (n == 5) return null;
        return "t" + n;
    }
    function _cmp(o) { seen.clear(); return n == 2 ? "less" : (::rand() % 3 - 1); }
}
for (local i = 0; i < 7; ++i) {
    local x = Text(i);
    t(@() x.tostring()); t(@() "" + x); t(@() x + ""); t(@() print(x)); t(@() error(x));
    t(@() x < Text(i + 1)); t(@() x <=> x); t(@() "s" < x); t(@() [x, Text(2), Text(5), x].sort());
    t(@() strip(x)); t(@() split(x, ","));
}
local d = { _tostring = @() ::rand() % 2 ? "d" : 1, _cmp = @(o) 1 / 0 };
local tbl = {}.setdelegate(d);
t(@() tbl.tostring()); t(@() "" + tbl); t(@() tbl < tbl); t(@() [tbl, tbl, tbl].sort());
t(@() compilestring("return \"" + "\\" + "\"")); t(@() compilestring("\x00"));
// last, as it ends only when its calls are no longer paid for: a _tostring that answers its own object
class Self { function _tostring() { return this; } }
t(@() "" + Self());
