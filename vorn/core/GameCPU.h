#pragma once

// The command processor: carries out application commands (vorn::AppCommand) by name. Names are
// kept in a tree of text pieces below "cm:", so a group prefix such as "cm:level." is a node of its
// own and a name registered below it stores only its rest. A command may carry an argument text
// written directly behind its name; the handler receives that rest.

#include <boost/function.hpp>

#include <type_traits>
#include <utility>

namespace Zeth {

class GameCPU {
public:
    // Receives the command text that remains after the matched name.
    using Handler = boost::function<int(const char* rest)>;

    GameCPU();
    ~GameCPU();
    GameCPU(const GameCPU&) = delete;
    GameCPU& operator=(const GameCPU&) = delete;

    // The node of the name, inserting nodes as needed; 0 when the table has no room left.
    int FindCommand(const char* name);
    // A null name sets the handler of commands that begin with a known piece but have no handler
    // of their own; an empty name sets the handler of commands that match no piece at all. A later
    // handler for a name replaces the earlier one.
    void SetHandler(const char* name, Handler handler);
    // Whether the command text reaches a handler registered for a name, rather than a fall-back.
    bool Handles(const char* command) const;

    // Binds a callable taking the rest text, one integer read from it, or nothing, and returning
    // an int or nothing.
    template <class F> void Bind(const char* name, F callable)
    {
        SetHandler(name, MakeHandler(std::move(callable)));
    }

    // The integer argument of a command: the decimal number at the start of the rest (blanks
    // skipped); -1 when there is none.
    static int IndexArgument(const char* rest);

    class Impl;

private:
    template <class F> static Handler MakeHandler(F f);

    Impl* mImpl;
};

template <class F> GameCPU::Handler GameCPU::MakeHandler(F f)
{
    auto result = [](auto&& call) -> int {
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            return 0;
        } else {
            return static_cast<int>(call());
        }
    };
    if constexpr (std::is_same_v<F, Handler>) {
        return f;
    } else if constexpr (std::is_invocable_v<F&, const char*>) {
        return [f, result](const char* rest) mutable { return result([&] { return f(rest); }); };
    } else if constexpr (std::is_invocable_v<F&, int>) {
        return
            [f, result](const char* rest) mutable { return result([&] { return f(IndexArgument(rest)); }); };
    } else {
        static_assert(std::is_invocable_v<F&>, "a command handler takes the rest text, an int or nothing");
        return [f, result](const char*) mutable { return result([&] { return f(); }); };
    }
}

} // namespace Zeth
