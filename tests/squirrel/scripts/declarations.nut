// constants, enums and the declaration forms of functions and classes
const LIMIT = 10;
const NAME = "const";
const NEG = -2.5;
enum Color { Red, Green = 5, Blue }
print(LIMIT * 2 + " " + NAME + " " + NEG + "\n");
print(Color.Red + " " + Color.Green + " " + Color.Blue + "\n");
print(getconsttable().LIMIT + " " + getconsttable().Color.Blue + "\n");
function usesConst() { return LIMIT + 1; }
print(usesConst() + "\n");

ns <- { inner = {} };
function ns::hello() { return "ns hello"; }
function ns.inner.deep() { return "deep"; }
print(ns.hello() + " " + ns.inner.deep() + "\n");
class ns.Point { x = 1; }
print(ns.Point().x + "\n");
class Greeter { function greet() { return "hi"; } }
function Greeter::shout() { return greet().toupper(); }
print(Greeter().shout() + "\n");

local root = getroottable();
print((root == ::getroottable()) + " " + ("print" in root) + " " + typeof _version_ + "\n");
print(type(1) + " " + type([]) + " " + type(print) + " " + type(Greeter) + "\n");
local dummyResult = dummy();
print((dummyResult == null) + "\n");
local t = { x = 1 };
local old = setroottable(t);
::y <- 2;
setroottable(old);
print(t.y + " " + ("y" in getroottable()) + "\n");
local stack = getstackinfos(1);
print(stack.func + " " + stack.src + " " + stack.line + "\n");
