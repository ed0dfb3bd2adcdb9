// assignment forms, increments and precedence
local l = 5;
local t = { f = 5 };
local arr = [5];
g <- 5;
local function outerUser() {
    l++; ++l; l += 10; l -= 1; l *= 2; l /= 3; l %= 7;
    return l;
}
print(outerUser() + " " + l + "\n");
print(t.f++ + " " + ++t.f + " " + (t.f += 3) + " " + t.f-- + " " + --t.f + "\n");
print(arr[0]++ + " " + ++arr[0] + " " + (arr[0] *= 2) + " " + arr[0] + "\n");
print(g++ + " " + ++g + " " + (g -= 2) + " " + g + "\n");
local i = 0;
i++;
i--;
++i;
print(i + "\n");
local f = 1.5;
f++;
print(f + "\n");
local s = "ab";
s += "c";
s += 1;
print(s + "\n");

// precedence from loosest to tightest
print((1 || 0 && 0) + " " + (2 | 1 ^ 3 & 1) + " " + (1 + 2 * 3 - 4 / 2 % 3) + "\n");
print((1 << 2 + 1) + " " + (3 == 3 && 2 < 3) + " " + (1 < 2 == true) + " " + (-2 * -3) + "\n");
print((!0) + " " + (~0 & 0xff) + " " + (typeof 1 + "") + " " + ("a" in { a = 1 } && true) + "\n");
print((1 ? 2 : 3 ? 4 : 5) + " " + (0 ? 2 : 0 ? 4 : 5) + "\n");
local a = 1, b = 2;
a = b = 7;
print(a + b + "\n");
local tt = {};
tt.x <- tt.y <- 3;
print(tt.x + tt.y + "\n");
print((5 <=> 3) * 10 + "\n");
local n = null;
print((n == null) + " " + (n != null) + " " + !n + "\n");
