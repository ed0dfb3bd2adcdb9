// dropping very long chains of objects frees them without running out of native stack
local head = null;
for (local i = 0; i < 300000; i++)
    head = { next = head };
local w = head.weakref();
head = null;
print((w.ref() == null) + "\n");
local list = null;
for (local i = 0; i < 300000; i++)
    list = [list];
list = null;
class Link { next = null; constructor(n) { next = n; } }
local chain = null;
for (local i = 0; i < 300000; i++)
    chain = Link(chain);
chain = null;
print("freed\n");
