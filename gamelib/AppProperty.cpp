/*
 * Reads and writes single properties of the vorn::AppProps instance. Each call asks for the
 * instance again instead of keeping it, so calls made once the properties exist see them. Bool,
 * string, int and float go through typed getters, while a point or colour is looked up as a stored
 * object and copied out through a pointer.
 */
#include "gamelib/AppProperty.h"

#include "vorn/_zeth/serial/AppProps.h"

namespace gamelib {

bool PropertyBool(const char* name, bool fallback)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    return props ? props->GetBool(name, fallback) : fallback;
}

// Takes no fallback: without the properties the result is an empty string.
nstd::string PropertyString(const char* name)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    return props ? props->GetString(name) : nstd::string();
}

int PropertyInt(const char* name, int fallback)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    return props ? props->GetInt(name, fallback) : fallback;
}

float PropertyFloat(const char* name, float fallback)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    return props ? props->GetFloat(name, fallback) : fallback;
}

Quodle::TPoint<int> PropertyPoint(const char* name, const Quodle::TPoint<int>& fallback)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    const Quodle::TPoint<int>* point = props ? props->Props().GetValue<Quodle::TPoint<int>>(name) : nullptr;
    return point ? *point : fallback;
}

Zeth::Color PropertyColor(const char* name, const Zeth::Color& fallback)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    // The rectangle only carries the channels: x 255, y 128, width 0, height 64 become red 255,
    // green 128, blue 0, alpha 64.
    const Quodle::TRect<int>* rgba = props ? props->Props().GetValue<Quodle::TRect<int>>(name) : nullptr;
    return rgba ? Zeth::Color(rgba->mX, rgba->mY, rgba->mWidth, rgba->mHeight) : fallback;
}

void SetPropertyBool(const char* name, bool value)
{
    if (vorn::AppProps* props = vorn::AppProps::Instance())
        props->Props()[name] = value;
}

} // namespace gamelib
