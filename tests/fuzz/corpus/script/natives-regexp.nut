// regular expressions: broken and backtracking patterns, edge start offsets
function t(f) { try return f(); catch (e) return e; }
local patterns = ["", "a", "(", ")", "[", "]", "[]", "[^]", "\\", "a{", "*", "+a", "?", "a**", "(a|)*", "(|)", "^$",
    "(a+)+b", "((a*)*)*c", "[a-", "[z-a]", "\\x", "\\b\\B", "(?:a)", "a{2,1}", "a{0}", ".*?", "\\d+\\.\\d*",
    "(((((((((((a)))))))))))", "[\\w\\s]+", "$^", "a|b|c|", "\\(", "\\", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)"];
local texts = ["", "a", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "abc", "\x00a\x00",
    "12.5 and 7.", "(ab)", "abcdefghij"];
local starts = [null, 0, -1, 1, 3, 100, 0x7fffffff, -0x7fffffff - 1, 0.5, "x"];
foreach (p in patterns) {
    local r = t(@() regexp(p));
    if (typeof r != "regexp") continue;
    t(@() r.subexpcount()); t(@() typeof r); t(@() r.tostring());
    foreach (s in texts) {
        t(@() r.match(s));
        foreach (at in starts) { t(@() r.search(s, at)); t(@() r.capture(s, at)); }
        local from = 0;
        for (local n = 0; n < 20; ++n) {
            local found = t(@() r.search(s, from));
            if (typeof found != "table") break;
            from = found.end > from ? found.end : from + 1;
        }
    }
}
t(@() regexp(null)); t(@() regexp(1)); t(@() regexp("a").match(null)); t(@() regexp("a").capture([]));
t(@() regexp("a").search("a", "a")); t(@() regexp.match("a")); t(@() regexp("(a)").capture("a")[1].end);
