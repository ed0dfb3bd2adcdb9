// control flow statements
local out = "";
for (local i = 0; i < 5; i++) {
    if (i == 1) continue;
    if (i == 4) break;
    out += i;
}
print(out + "\n");

local n = 0;
while (n < 3) n++;
print(n + "\n");

do { n--; } while (n > 10);
print(n + "\n");

local j = 0, k = 10;
for (; j < k; j += 3, k--) {}
print(j + " " + k + "\n");

function classify(v) {
    local r = "";
    switch (v) {
        case 1: r += "one ";
        case 2: r += "two "; break;
        case "x": r += "ex "; break;
        default: r += "other ";
    }
    return r;
}
print(classify(1) + "|" + classify(2) + "|" + classify("x") + "|" + classify(9) + "\n");

// nested loops with break and continue inside a switch
local s = "";
foreach (a in [1, 2, 3]) {
    foreach (b in ["p", "q"]) {
        switch (b) {
            case "q": continue;
        }
        if (a == 2) break;
        s += a + b;
    }
}
print(s + "\n");

foreach (i, c in "hi") print(i + ":" + c + " ");
print("\n");
local t = {a = 1, b = 2, c = 3};
local keys = [];
foreach (key, val in t) keys.append(key + val);
keys.sort();
print(keys[0] + keys[1] + keys[2] + "\n");

if (0) print("no\n"); else if ("") print("empty string is true\n");
if (null || 0.0 || false) print("no\n"); else print("falsy\n");
print((1 && "x") + " " + (0 && "x") + " " + (null || "d") + "\n");
print((1 ? "a" : "b") + (0 ? "a" : "b") + "\n");
local x = 1, y = 2;
x = y = 5;
print(x + y + "\n");
local z = (1, 2, 3);
print(z + "\n");
print(__LINE__ + "\n");
local fl = "";
for (local x = 0.5; x < 3; x++) fl += x + " ";
for (local x = 3; x < 1; x++) fl += "never";
for (local x = "a"; x < "aaa"; x += "a") fl += x.len();
print(fl + "\n");
