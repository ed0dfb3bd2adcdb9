// blob natives: edge sizes, offsets and formats, and a blob class whose constructor changes the blob
// a native is reading from (the class can change only before its first blob is made)
function t(f) { try return f(); catch (e) return e; }
local make = blob.constructor;
local victim = null;
blob.constructor <- function(...) {
    if (victim) { victim.resize(victim.len() / 2); victim.seek(0, 'e'); }
    local args = [this]; args.extend(vargv); make.acall(args);
};
local edge = [null, 0, -1, 1, 3, 7, 0x7fffffff, -0x7fffffff - 1, 0.5, "", "x", [], true];
foreach (e in edge) {
    t(@() blob(e)); local b = blob(8);
    t(@() b.resize(e)); t(@() b[e]); t(@() b[e] = e); t(@() b.seek(e)); t(@() b.seek(e, 'c'));
    t(@() b.seek(e, 'e')); t(@() b.seek(0, e)); t(@() b.readblob(e)); t(@() b.writeblob(e));
    t(@() b.readn(e)); t(@() b.writen(e, 'i')); t(@() casti2f(e)); t(@() castf2i(e)); t(@() swap2(e));
    t(@() swap4(e)); t(@() swapfloat(e));
}
foreach (f in ['c', 'b', 's', 'w', 'i', 'l', 'f', 'd', 'x', 0, -1]) {
    local b = blob(3);
    t(@() b.writen(0x7fffffff, f)); t(@() b.writen(-1.5, f)); b.seek(0); t(@() b.readn(f)); t(@() b.readn(f));
}
local b = blob(13);
for (local i = 0; i < b.len(); ++i) b[i] = i * 37;
t(@() b.swap2()); t(@() b.swap4()); t(@() b.writeblob(b)); t(@() clone b); t(@() b.tell()); t(@() b.eos());
t(@() b.flush()); t(@() typeof b); t(@() b.tostring()); t(@() b.len());
foreach (i, x in b) { if (i == 2) b.resize(1); if (i == 5) b.resize(20); }
foreach (i, x in b) b.resize(0);
// readblob and clone make their blob through the constructor above, which shrinks the source
victim = blob(64);
for (local i = 0; i < 16; ++i) victim.writen(i, 'i');
victim.seek(0);
t(@() victim.readblob(32)); t(@() victim.readblob(0x7fffffff)); victim.seek(-4, 'e'); t(@() victim.readblob(8));
t(@() clone victim); t(@() victim.writeblob(victim));
victim = null;
t(@() blob(1 << 20).readblob(1 << 20)); t(@() blob(-1 >>> 1));
