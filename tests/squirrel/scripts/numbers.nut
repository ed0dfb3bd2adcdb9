// integer and float arithmetic
print(7 + 2 + " " + (7 - 2) + " " + 7 * 2 + " " + 7 / 2 + " " + 7 % 2 + "\n");
print(-7 / 2 + " " + -7 % 2 + "\n");
print(typeof (1 + 2) + " " + typeof (1 + 2.0) + " " + typeof (1.0 * 2) + "\n");
print(7 / 2.0 + " " + 1.5 * 2 + " " + 10.0 % 3 + "\n");
print(0x7fffffff + 1 + "\n");              // wraps at 32 bits
print(-0x80000000 - 1 + "\n");
print(0x10000 * 0x10000 + "\n");
print((0x7fffffff * 2) + "\n");
print((5 & 3) + " " + (5 | 3) + " " + (5 ^ 3) + " " + ~5 + "\n");
print((1 << 4) + " " + (-16 >> 2) + " " + (-16 >>> 28) + "\n");
print(0x1F + " " + 017 + " " + 'a' + " " + 1e2 + " " + 2.5e-1 + "\n");
print(1.0 + " " + 0.1 + " " + 1.0 / 3 + "\n");
print(_intsize_ + " " + _floatsize_ + " " + _charsize_ + "\n");
foreach (f in [@() 1 / 0, @() 1 % 0, @() 5 / 0.0]) {
    try {
        print(f() + "\n");
    } catch (e) {
        print("error: " + e + "\n");
    }
}
print((3 <=> 5) + " " + (5 <=> 5) + " " + (2.5 <=> 1) + " " + ("b" <=> "a") + "\n");
print((1 < 2.5) + " " + (2.0 == 2) + " " + (1 != 1.0) + " " + ("abc" < "abd") + "\n");
foreach (pair in [[1, "1"], [null, 1], [[], {}], [true, false]]) {
    try {
        print(pair[0] < pair[1]);
    } catch (e) {
        print("error: " + e + "\n");
    }
}
print((1 == "1") + " " + (null == false) + " " + (0 == false) + "\n");
print((5).tofloat() + " " + (5.7).tointeger() + " " + (-5.7).tointeger() + " " + (65).tochar() + " " + true.tointeger() + "\n");
print(-(3) + " " + -(2.5) + "\n");
