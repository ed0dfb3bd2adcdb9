// The built-in len and append, called the usual way and the unusual ones.
local a = [1, 2];
a.append(3);
a.push("four");
print(a.len() + " " + "text".len() + " " + {x = 1, y = 2}.len() + "\n");
local n = 0;
for (local i = 0; i < a.len(); i++)
    n++;
print(n + "\n");

// Taken out of the array, append no longer has an array to work on.
local f = a.append;
try { f(5); } catch (e) { print("caught: " + e + "\n"); }
f.call(a, 5);
print(a.len() + "\n");

// The argument count is checked as before.
try { a.len(1); } catch (e) { print("caught: " + e + "\n"); }
try { a.append(); } catch (e) { print("caught: " + e + "\n"); }


// Called at once without arguments, a built-in's result may take the place of the value it was called on.
local t = [1, 2, 3];
t = t.len();
local s = "four";
s = s.len() * 10 + [].len();
print(t + " " + s + " " + {x = 1}.len() + "\n");
