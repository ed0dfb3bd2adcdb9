#pragma once

#include <locale.h>

namespace vorn {

// Switches the calling thread to the "C" locale while it exists, so that the runtime's number
// reading and printing never follow a locale some library may have set for the process.
class CLocale {
public:
    CLocale();
    ~CLocale();
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
    locale_t mPrevious;
};

} // namespace vorn
