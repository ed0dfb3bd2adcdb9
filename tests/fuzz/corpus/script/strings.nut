// strings and their default delegate
local s = "Hello, World";
print(s.len() + " " + s.slice(7) + " " + s.slice(0, 5) + " " + s.slice(-5, -1) + "\n");
print(s.find("o") + " " + s.find("o", 5) + " " + (s.find("xyz") == null) + "\n");
print(s.tolower() + " " + s.toupper() + " " + s[0] + " " + s[0].tochar() + "\n");
print("42".tointeger() + 1 + " " + "2.5".tofloat() * 2 + "\n");
// conversions read the number a string starts with and ignore the rest
print("4x".tointeger() + " " + "12 ".tointeger() + " " + "1.9".tointeger() + " " + "-3.5kg".tofloat() + " " + "7".tofloat() + "\n");
try { "x4".tointeger(); } catch (e) { print(e + "\n"); }
print("tab[\t] quote[\"] single['] hex[\x41] backslash[\\]\n");
print(@"verbatim ""quoted"" \n stays" + "\n");
print(@"two
lines" + "\n");
print("a" + 1 + 2.5 + true + null + "\n");
print(1 + 2 + "3" + "\n");
print(("abc" == "ab" + "c") + " " + ("b" > "abc") + "\n");
local chars = "";
foreach (c in "xyz") chars += c.tochar() + ".";
print(chars + "\n");
print("x".tostring() + typeof "x" + " " + ("" ? "empty is true" : "empty is false") + "\n");
