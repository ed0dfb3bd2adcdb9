// table natives: edge keys and values, and metamethods that change the table they are reached from
function t(f) { try return f(); catch (e) return e; }
local edge = [null, 0, -1, 0x7fffffff, 0.5, -0.0, "", "x", [], {}, true, @() 0];
local tb = { a = 1, b = 2, [3] = "three" };
foreach (k in edge) {
    foreach (v in edge) { t(@() tb.rawset(k, v)); t(@() tb[k] <- v); t(@() tb[k] = v); }
    t(@() tb.rawget(k)); t(@() tb.rawin(k)); t(@() tb.rawdelete(k)); t(@() delete tb[k]); t(@() k in tb);
    t(@() tb.setdelegate(k)); t(@() tb.getdelegate()); t(@() tb.weakref()); t(@() tb.tostring());
}
t(@() tb.len()); t(@() tb.clear()); t(@() tb.len()); t(@() clone tb);
t(@() tb.setdelegate(tb)); t(@() getroottable().setdelegate(getroottable()));
local a = {}, b = {};
t(@() a.setdelegate(b)); t(@() b.setdelegate(a)); t(@() a.setdelegate(null));
// delegates whose metamethods change the table, throw, or answer for keys that are missing
local log = {};
local d = {
    _get = function(k) { log.clear(); if (k == "boom") throw k; return k; },
    _set = function(k, v) { log[k] <- v; delete log[k]; throw "set " + k; },
    _newslot = function(k, v) { this.rawset(k, v); log.clear(); },
    _delslot = function(k) { this.clear(); return k; },
    _nexti = function(prev) { return prev == null ? 0 : (prev < 3 ? prev + 1 : null); },
    _cloned = function(o) { o.clear(); throw "cloned"; },
    _call = function(...) { return vargv.len(); },
    _typeof = @() 7,
    _tostring = @() this,
    _cmp = @(o) null,
};
local h = {}.setdelegate(d);
for (local i = 0; i < 30; ++i) { log[i] <- i; t(@() h[i]); t(@() h.x = i); t(@() h[i] <- i); }
t(@() h.boom); t(@() h.rawget("boom")); t(@() delete h.x); t(@() h.rawdelete(0)); t(@() clone h);
t(@() h(1, 2, 3)); t(@() typeof h); t(@() h < h); t(@() [h, h].sort()); t(@() h instanceof h);
t(@() h.rawset("_get", null)); t(@() d.clear()); t(@() h.nothing); t(@() h.setdelegate(d));
// a walk over a table that its body changes
local w = {};
for (local i = 0; i < 50; ++i) w[i] <- i;
foreach (k, v in w) { if (k % 2) delete w[k]; else w[k + 100] <- v; if (w.len() > 120) w.clear(); }
foreach (k, v in w) { w.clear(); w[k] <- v; }
local deep = {};
for (local i = 0; i < 100; ++i) deep = {}.setdelegate(deep);
t(@() deep.x); t(@() "x" in deep); t(@() deep.rawin("x"));
t(@() getroottable().rawget("t")); t(@() getconsttable().rawset("K", 1)); t(@() setconsttable({}));
t(@() setroottable(getroottable()));
