function inner() {
    throw "boom";
}
print("before\n");
inner();
print("never\n");
