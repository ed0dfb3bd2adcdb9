#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace content {

// The variables a recipe's numbers may use (the frame's time, a repeat's index, a template's
// arguments) and the random generator behind rand().
class Scope {
public:
    explicit Scope(std::uint32_t seed = 1)
        : mSeed(seed ? seed : 1)
    {
    }

    void Set(const std::string& name, double value) { mValues[name] = value; }
    bool Get(const std::string& name, double& value) const;
    // A child scope sees its parent's variables and shares its random generator.
    Scope Child() const;

    // Uniform in [0, 1); xorshift, so that the same recipe always draws the same picture.
    double Random();

private:
    std::map<std::string, double> mValues;
    const Scope* mParent = nullptr;
    std::uint32_t mSeed;
    std::uint32_t* mShared = nullptr;
};

// Evaluates an arithmetic expression: numbers, variables, + - * / %, parentheses, unary minus and
// the functions sin cos (degrees), sqrt abs floor min max lerp clamp rand(a, b) and the constant pi.
// Throws std::runtime_error naming the expression when it cannot be read.
double Evaluate(const std::string& text, Scope& scope);

} // namespace content
