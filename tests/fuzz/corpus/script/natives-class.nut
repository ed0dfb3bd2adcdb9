// class and instance natives: edge members and attributes, and metamethods that change the class
function t(f) { try return f(); catch (e) return e; }
local edge = [null, 0, -1, 0x7fffffff, 0.5, "", "x", "constructor", "_get", [], {}, true];
class Base {
    x = 1;
    </ tag = "base" /> y = null;
    constructor(v = 0) { x = v; }
    function _inherited(attrs) { t(@() this.rawset("added", attrs)); t(@() Base.rawset("late", 1)); }
    function _newmember(i, k, v, s) { if (k == "stop") throw "no " + k; this.rawset(k, v); }
}
local made = [];
foreach (k in edge) {
    t(@() Base.getattributes(k)); t(@() Base.setattributes(k, k)); t(@() Base.rawget(k)); t(@() Base.rawin(k));
    local C = t(@() class extends Base { constructor() { base.constructor(1); } });
    if (typeof C != "class") continue;
    t(@() C.rawset(k, k)); t(@() C[k] <- k); t(@() C.newmember <- k); t(@() C.stop <- k);
    local i = t(@() C.instance()); made.append(i); t(@() C()); made.append(t(@() C()));
    t(@() C.rawset("after", 1)); t(@() C.getbase()); t(@() i.getclass()); t(@() i.rawget(k)); t(@() i.rawset(k, k));
    t(@() i.rawin(k)); t(@() i.weakref().ref()); t(@() i.tostring()); t(@() i instanceof C); t(@() i instanceof k);
}
t(@() Base.getbase()); t(@() Base.instance().getclass()); t(@() (class {}).instance()); t(@() Base.weakref());
// instances whose metamethods throw, recurse or change what reached them
local pool = [];
class Hostile {
    v = 0;
    constructor(x) { v = x; pool.append(this); if (x == 3) throw "ctor"; }
    function _get(k) { pool.clear(); if (k == "deep") return this.deep2; return k; }
    function _set(k, val) { pool.resize(0); throw "set"; }
    function _cloned(o) { pool.append(o); if (o.v % 2) throw "clone"; }
    function _call(...) { return vargv.len(); }
    function _typeof() { return v % 2 ? this : 7; }
    function _tostring() { return v % 2 ? "odd" : typeof this; }
    function _cmp(o) { pool.clear(); return v <=> o.v; }
    function _add(o) { return this; }
    function _unm() { throw "unm"; }
    function _nexti(prev) { return prev == null ? 0 : null; }
    function _delslot(k) { pool.clear(); }
}
for (local i = 0; i < 6; ++i) {
    local h = t(@() Hostile(i));
    if (typeof h == "string" || h == null) continue;
    t(@() h.missing); t(@() h.deep); t(@() h.v = 2); t(@() h.w = 2); t(@() clone h); t(@() h(1, 2)); t(@() typeof h);
    t(@() "" + h); t(@() h < h); t(@() h + 1); t(@() -h); t(@() delete h.v); t(@() h.getclass().rawget("_get"));
    foreach (k, v in h) t(@() h[k]);
}
t(@() pool.sort()); t(@() Hostile.instance().v); t(@() Hostile.rawset("_get", null));
