#pragma once

// Profiles built in code for the profile tests and benchmarks.

#include "Profile/UserProfile.h"

#include <initializer_list>
#include <string>

namespace profile_samples {

template <class T> vorn::vector<T> Vec(std::initializer_list<T> items)
{
    vorn::vector<T> out;
    for (const T& item : items)
        out.push_back(item);
    return out;
}

// One location in normal play with two levels, objects and pending actions of every kind.
UserProfile Rich(const nstd::string& name = "ANNA");
// The normal-play location with levels × objects objects, each with a few lists filled.
UserProfile Large(int levels, int objects, const nstd::string& name = "LARGE");

} // namespace profile_samples
