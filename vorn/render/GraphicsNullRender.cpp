/*
 * Keeps the shared do-nothing render, built on first use.
 */
#include "vorn/render/GraphicsNullRender.h"

namespace Quodle {

GraphicsNullRender& GraphicsNullRender::Instance()
{
    static GraphicsNullRender render;
    return render;
}

} // namespace Quodle
