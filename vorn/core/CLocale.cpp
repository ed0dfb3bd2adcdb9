/*
 * Swaps the calling thread's locale and puts the previous one back, so nested objects must end in
 * reverse order, on the same thread.
 */
#include "vorn/core/CLocale.h"

namespace vorn {

namespace {

locale_t ClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return classic;
}

} // namespace

CLocale::CLocale()
    : mPrevious(uselocale(ClassicLocale()))
{
}

CLocale::~CLocale()
{
    uselocale(mPrevious);
}

} // namespace vorn
