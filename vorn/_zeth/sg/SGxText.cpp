/*
 * Draws a text node from the font, colour, clip and transform that the draw item carries, adding
 * its own flags and wrap width.
 */
#include "vorn/_zeth/sg/SGxText.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

SGxText::SGxText(const nstd::string& text, std::uint32_t flags, int maxWidth)
    : flags(flags)
    , text(text)
    , maxWidth(maxWidth)
{
}

void SGxText::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

void SGxText::render(vorn::Render& render, const SGxDrawItem& item)
{
    // Nothing would show for a fully transparent inherited colour or an empty text, so no drawing
    // context is set up.
    if (item.params.colour.alpha == 0 || text.empty())
        return;
    Quodle::Graphics g(&render);
    if (item.params.clip.mWidth >= 0)
        g.ClipRect(item.params.clip);
    g.SetColor(item.params.colour);
    g.SetFont(item.params.font);
    Quodle::TRect<int> extent;
    g.DrawStringWithTransform(extent, text.c_str(), static_cast<int>(text.size()), { 0, 0 }, colour,
        static_cast<int>(flags), maxWidth, item.params.transform, -1);
}

} // namespace Zeth
