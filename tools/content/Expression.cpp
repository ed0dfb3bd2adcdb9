/*
 * Reads an arithmetic expression and computes its value in the same pass, without building a tree.
 * Control runs from Sum through Product and Unary to Primary, which goes back to Sum for
 * parentheses and for the arguments of a call. Names and random draws come from the Scope, whose
 * children look values up through their parents and draw from the root's generator.
 */
#include "tools/content/Expression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace content {

// The nearest scope wins, so a child's value hides its parent's of the same name. When no scope
// has the name, value is left untouched.
bool Scope::Get(const std::string& name, double& value) const
{
    for (const Scope* scope = this; scope; scope = scope->mParent) {
        auto found = scope->mValues.find(name);
        if (found != scope->mValues.end()) {
            value = found->second;
            return true;
        }
    }
    return false;
}

// The child keeps plain pointers to this scope and to the root's seed, so both must outlive it and
// stay in place.
Scope Scope::Child() const
{
    Scope child;
    child.mParent = this;
    // A grandchild gets the root's seed, not its parent's. The cast is needed because a draw in a
    // child advances the root's state, though Child is const.
    child.mShared = mShared ? mShared : const_cast<std::uint32_t*>(&mSeed);
    return child;
}

// The state must not be zero, which xorshift would never leave; the constructor turns a seed of 0
// into 1. From seed 1 the state becomes 270369, whose upper 24 bits, 1056, divided by 2^24 give
// about 0.00006.
double Scope::Random()
{
    std::uint32_t& x = mShared ? *mShared : mSeed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (x >> 8) / 16777216.0;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

class Parser {
public:
    Parser(const std::string& text, Scope& scope)
        : mText(text)
        , mScope(scope)
    {
    }

    double Run()
    {
        const double value = Sum();
        Skip();
        // Text left over is an error: without this test "2 3" would read as 2.
        if (mPos != mText.size())
            Fail("unexpected '" + mText.substr(mPos, 1) + "'");
        return value;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const
    {
        throw std::runtime_error("cannot read the number \"" + mText + "\": " + why);
    }

    void Skip()
    {
        while (mPos < mText.size() && std::isspace(static_cast<unsigned char>(mText[mPos])))
            ++mPos;
    }

    bool Take(char c)
    {
        Skip();
        if (mPos < mText.size() && mText[mPos] == c) {
            ++mPos;
            return true;
        }
        return false;
    }

    double Sum()
    {
        double value = Product();
        for (;;) {
            if (Take('+'))
                value += Product();
            else if (Take('-'))
                value -= Product();
            else
                return value;
        }
    }

    // Operators group from the left, and fmod keeps the sign of the left operand: "-7 % 3" gives
    // -1.
    double Product()
    {
        double value = Unary();
        for (;;) {
            if (Take('*'))
                value *= Unary();
            else if (Take('/'))
                value /= Unary();
            else if (Take('%'))
                value = std::fmod(value, Unary());
            else
                return value;
        }
    }

    double Unary()
    {
        if (Take('-'))
            return -Unary();
        if (Take('+'))
            return Unary();
        return Primary();
    }

    double Primary()
    {
        Skip();
        if (Take('(')) {
            const double value = Sum();
            if (!Take(')'))
                Fail("missing ')'");
            return value;
        }
        if (mPos >= mText.size())
            Fail("a value is missing");
        const char c = mText[mPos];
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            const char* start = mText.c_str() + mPos;
            char* end = nullptr;
            // Only a digit or a point leads here, so strtod never meets a sign. It reads exponents
            // too: "1e3" is 1000. A lone "." moves nothing and is refused.
            const double value = std::strtod(start, &end);
            if (end == start)
                Fail("bad number");
            mPos += static_cast<std::size_t>(end - start);
            return value;
        }
        if (!std::isalpha(static_cast<unsigned char>(c)) && c != '_')
            Fail("unexpected '" + std::string(1, c) + "'");
        std::string name;
        while (mPos < mText.size()
            && (std::isalnum(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == '_'))
            name += mText[mPos++];
        // The bracket decides, so a variable may share a function's name. "pi" is tested before
        // the scope, so a variable of that name is never seen.
        if (Take('('))
            return Call(name);
        if (name == "pi")
            return kPi;
        double value = 0;
        if (!mScope.Get(name, value))
            Fail("unknown name " + name);
        return value;
    }

    // Arguments are evaluated from left to right before the name is looked at, so nested rand
    // calls draw in the order of the text.
    double Call(const std::string& name)
    {
        std::vector<double> args;
        if (!Take(')')) {
            do
                args.push_back(Sum());
            while (Take(','));
            if (!Take(')'))
                Fail("missing ')' after the arguments of " + name);
        }
        auto need = [&](std::size_t n) {
            if (args.size() != n)
                Fail(name + " takes " + std::to_string(n) + " arguments");
        };
        if (name == "sin" || name == "cos") {
            need(1);
            const double radians = args[0] * kPi / 180;
            return name == "sin" ? std::sin(radians) : std::cos(radians);
        }
        if (name == "sqrt" || name == "abs" || name == "floor") {
            need(1);
            return name == "sqrt" ? std::sqrt(args[0]) : name == "abs" ? std::fabs(args[0]) : std::floor(args[0]);
        }
        if (name == "min" || name == "max" || name == "rand") {
            need(2);
            if (name == "rand")
                return args[0] + (args[1] - args[0]) * mScope.Random();
            return name == "min" ? std::min(args[0], args[1]) : std::max(args[0], args[1]);
        }
        if (name == "lerp") {
            need(3);
            return args[0] + (args[1] - args[0]) * args[2];
        }
        if (name == "clamp") {
            // The upper bound is applied last and wins when the bounds cross: clamp(5, 8, 3) gives
            // 3.
            need(3);
            return std::min(std::max(args[0], args[1]), args[2]);
        }
        Fail("unknown function " + name);
    }

    const std::string& mText;
    Scope& mScope;
    std::size_t mPos = 0;
};

} // namespace

double Evaluate(const std::string& text, Scope& scope)
{
    return Parser(text, scope).Run();
}

} // namespace content
