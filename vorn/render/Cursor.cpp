#include "vorn/render/Cursor.h"

#include "vorn/core/Debug.h"

namespace vorn {

void Cursor::Draw(Render&, int, int)
{
    VORN_RTNEVER();
}

void Cursor::Update(unsigned)
{
    VORN_RTNEVER();
}

} // namespace vorn
