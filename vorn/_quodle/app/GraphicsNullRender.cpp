/*
 * Hands out the one render that draws nothing, made on first use.
 */
#include "vorn/_quodle/app/GraphicsNullRender.h"

namespace Quodle {

GraphicsNullRender& GraphicsNullRender::Instance()
{
    static GraphicsNullRender instance;
    return instance;
}

} // namespace Quodle
