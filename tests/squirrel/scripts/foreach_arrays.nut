// foreach over arrays that change under it, and over nothing.
local a = [1, 2, 3];
foreach (i, v in a) {
    if (i == 0)
        a.append(4);
    print(i + "=" + v + " ");
}
print("\n");
local b = [1, 2, 3, 4, 5];
foreach (i, v in b) {
    b.pop();
    print(i + "=" + v + " ");
}
print("\n");
foreach (v in []) print("never\n");
local total = 0;
foreach (x in [1, 2]) foreach (y in [10, 20]) total += x * y;
print(total + "\n");
local c = [5, 6];
foreach (v in c) c = null;
print((c == null) + "\n");
