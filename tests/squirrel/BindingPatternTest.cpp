// The way the script bridge binds a native type: a class whose native constructor attaches a native object
// with a release hook, and member variables served by native _get and _set closures that carry the member
// table as their free variable.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// The member table stores byte offsets into this struct, so the accessors reach a field by address
// and not by name. Both fields must stay int, because the accessors read and write through an int
// pointer.
struct Point {
    int x = 0;
    int y = 0;
};

int released = 0;
// Only the address counts: it marks the class in bindPoint, and field() compares it before using
// an instance's native pointer.
int tag;

SQInteger releasePoint(SQUserPointer p, SQInteger)
{
    delete static_cast<Point*>(p);
    ++released;
    return 0;
}

SQInteger construct(HSQUIRRELVM v)
{
    auto* p = new Point;
    // The instance itself is stack slot 1, so a count of 3 means two arguments were given. With
    // any other count the point keeps its zeros, which is why Point().x prints 0.
    if (sq_gettop(v) == 3) {
        SQInteger x, y;
        sq_getinteger(v, 2, &x);
        sq_getinteger(v, 3, &y);
        p->x = x;
        p->y = y;
    }
    sq_setinstanceup(v, 1, p);
    // From here the instance owns the point, and the hook deletes it when the instance goes.
    sq_setreleasehook(v, 1, releasePoint);
    return 0;
}

// The member table maps a name to the field's offset; a negative offset marks a read-only field.
int* field(HSQUIRRELVM v, SQInteger tableIndex, bool& readonly)
{
    // The raw get consumes the key it looks up, so it works on a copy and the caller's argument
    // stays in slot 2.
    sq_push(v, 2);
    if (SQ_FAILED(sq_rawget(v, tableIndex)))
        return nullptr;
    SQInteger offset;
    sq_getinteger(v, -1, &offset);
    sq_pop(v, 1);
    readonly = offset < 0;
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &up, &tag)))
        return nullptr;
    // Undoes the encoding made in bindPoint. With a 4-byte int, y is stored as -5 and gives 5 - 1
    // = 4, while x is stored as 0 and is used as it stands.
    return reinterpret_cast<int*>(static_cast<char*>(up) + (offset < 0 ? -offset - 1 : offset));
}

SQInteger getMember(HSQUIRRELVM v)
{
    bool readonly;
    // Free variables follow the arguments on the stack: after the instance and the key, the table
    // is in slot 3. In setMember the new value comes first and moves it to slot 4.
    int* f = field(v, 3, readonly);
    if (!f)
        return sq_throwerror(v, "Member Variable not found");
    sq_pushinteger(v, *f);
    return 1;
}

SQInteger setMember(HSQUIRRELVM v)
{
    bool readonly;
    int* f = field(v, 4, readonly);
    if (!f)
        return sq_throwerror(v, "Member Variable not found");
    if (readonly)
        return sq_throwerror(v, "Member Variable is readonly");
    SQInteger value;
    sq_getinteger(v, 3, &value);
    *f = value;
    return 0;
}

void bindPoint(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    sq_pushstring(v, "Point", -1);
    sq_newclass(v, SQFalse);
    sq_settypetag(v, -1, &tag);
    sq_pushstring(v, "constructor", -1);
    sq_newclosure(v, construct, 0);
    sq_newslot(v, -3, SQFalse);

    sq_newtable(v);
    HSQOBJECT members;
    sq_getstackobj(v, -1, &members);
    // This reference keeps the table alive once it is popped, until both closures hold it.
    sq_addref(v, &members);
    sq_pushstring(v, "x", -1);
    sq_pushinteger(v, SQInteger(offsetof(Point, x)));
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "y", -1);
    // The extra -1 lets a read-only field at offset 0 be told from a writable one, since -0 is
    // still 0.
    sq_pushinteger(v, -SQInteger(offsetof(Point, y)) - 1);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);

    const struct {
        const char* name;
        SQFUNCTION f;
    } accessors[] = { { "_get", getMember }, { "_set", setMember } };
    for (const auto& a : accessors) {
        sq_pushstring(v, a.name, -1);
        sq_pushobject(v, members);
        sq_newclosure(v, a.f, 1);
        sq_newslot(v, -3, SQFalse);
    }
    sq_release(v, &members);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}

TEST(BindingPattern, NativeObjectsBehindScriptInstances)
{
    released = 0;
    {
        SquirrelTestVM vm;
        bindPoint(vm.vm());
        ASSERT_TRUE(vm.run("local p = Point(3, 4);\n"
                           "p.x = 10;\n"
                           "print(p.x + p.y);\n"
                           "try { p.z; } catch (e) { print(\" \" + e); }\n"
                           "try { p.y = 1; } catch (e) { print(\" \" + e); }\n"
                           "try { p.z = 1; } catch (e) { print(\" \" + e); }\n"
                           "print(\" \" + Point().x);\n"
                           "kept <- Point(1, 2);"));
        EXPECT_EQ(vm.output,
            "14 Member Variable not found Member Variable is readonly Member Variable not found 0");
        // The script's local p and the temporary Point() are gone; the root table still holds
        // kept, which goes only with the machine.
        EXPECT_EQ(released, 2);
        EXPECT_EQ(vm.errorHandlerCalls, 0);
        EXPECT_FALSE(vm.run("Point(1, 2).w"));
        EXPECT_EQ(vm.runtimeError, "Member Variable not found");
        EXPECT_EQ(released, 3);
    }
    EXPECT_EQ(released, 4);
}

} // namespace
