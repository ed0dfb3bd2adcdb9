// assorted syntax: nested class values, local functions, lambda defaults, literals and table forms
class A { static B = class { v = 3 }; function make() { local function twice(x) { return x * 2; } return twice(B().v); } }
print(A().make() + "\n");
local f = @(a = 4, b = 5) a * b;
print(f() + " " + f(2) + "\n");
print((0.5).tostring() + " " + '\n' + " " + ('\t' == 9) + "\n");
local arr = [1, 2];
print((1 in arr) + " " + (2 in arr) + "\n");
function g() { yield; return 9; }
local gg = g();
print((resume gg) + " " + (resume gg) + "\n");
local t = { [1] = "a", "b": 2, c = 3, };
print(t[1] + t.b + t.c + "\n");
t.f <- function() { return this.c; };
print(t.f() + "\n");
print(::print == print);
print("\n" + [1,2,3].len() + "\n");
