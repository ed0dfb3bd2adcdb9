#include "gamelib/AppProperty.h"

#include "vorn/_zeth/serial/AppProps.h"

namespace gamelib {

bool PropertyBool(const char* name, bool fallback)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    return props ? props->GetBool(name, fallback) : fallback;
}

nstd::string PropertyString(const char* name)
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    return props ? props->GetString(name) : nstd::string();
}

void SetPropertyBool(const char* name, bool value)
{
    if (vorn::AppProps* props = vorn::AppProps::Instance())
        props->Props()[name] = value;
}

} // namespace gamelib
