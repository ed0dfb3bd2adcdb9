// format: every conversion, flags, widths and precisions at their edges, missing and wrong arguments
function t(f) { try return f(); catch (e) return e; }
local formats = ["%s", "%d", "%i", "%x", "%X", "%o", "%c", "%f", "%e", "%E", "%g", "%G", "%u", "%p", "%n", "%%", "%",
    "%-10.3f", "%+05d", "%#x", "% d", "%*d", "%.*f", "%0100d", "%.100f", "%999999999d", "%.999999999f",
    "%2147483647s", "%-2147483648d", "%1$s", "%hd", "%ld", "%lld", "%Lf", "%q", "%5", "%.", "%-", "%0",
    "%s%s%s%s%s%s%s%s%s%s", "%%%", "abc", ""];
local args = [null, 0, -1, 0x7fffffff, -0x7fffffff - 1, 0.5, -0.0, 1e30, -1e30, "", "text", "%s", [], {}, true, @() 0];
foreach (s in formats) {
    t(@() format(s));
    foreach (a in args) { t(@() format(s, a)); t(@() format(s, a, a, a)); }
}
t(@() format()); t(@() format(null)); t(@() format(1)); t(@() format("%s", format)); t(@() format("%c", 256));
t(@() format("%c", -1)); t(@() format("%d", "12")); t(@() format("%s", "\x00x"));
// an argument whose _tostring throws, answers a non-string or changes the arguments' array
local list = [];
class Odd { function _tostring() { list.clear(); throw "odd"; } }
class Num { function _tostring() { return 12; } }
list = [Odd(), Num(), "x"];
foreach (a in list) { t(@() format("%s", a)); t(@() format("%d", a)); t(@() format("%s %s", a, list)); }
local long = "x";
for (local i = 0; i < 12; ++i) long += long;
t(@() format("%s%s%s%s", long, long, long, long)); t(@() format("%-100000s", long)); t(@() format("%.2s", long));
