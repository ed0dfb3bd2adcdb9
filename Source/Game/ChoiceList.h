#pragma once

// The answers a dialog offers: a framed list of wrapped, justified choices; the one under the
// mouse is drawn in the pointed colour. Which answers are offered is kept per dialog in the
// player's answer states, so that the game can switch answers on and off between showings.

#include "Game/ColoredText.h"
#include "Game/InfoWindow.h"

#include "vorn/_quodle/font/Font.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/TPoint.h"
#include "vorn/misc/Color.h"

class StringTable;
struct DialogChoiceListRecord;

namespace VFS {
class IOArchive;
}

class ChoiceList : public Zeth::GCRefable {
public:
    struct Choice {
        nstd::string id;
        nstd::string text;
        ColoredLines lines;
        Quodle::TRect<int> rect {};
        bool pointed = false;
    };

    // From the "ChoiceList" element the archive stands in. answers holds the dialog's answer
    // states: a stored state wins over the file's "enable", a new line is added to it. Null when
    // no answer is offered or the box style gives no frame.
    static boost::intrusive_ptr<ChoiceList> Build(VFS::IOArchive& archive, const StringTable& strings,
        DialogChoiceListRecord& answers, const nstd::string& dialogPath);

    // The choice at the point; null when none.
    const Choice* Hit(const Quodle::TPoint<int>& point) const;
    void Draw(Quodle::Graphics& g, const Quodle::TPoint<int>& mouse);

    const vorn::vector<Choice>& Choices() const { return mChoices; }

private:
    void Layout();

    InfoWindowPtr mFrame;
    Quodle::TPoint<int> mCentre { 512, 384 };
    std::int32_t mWidth = 824;
    vorn::vector<Choice> mChoices;
    Quodle::FontPtr mFont;
    Zeth::Color mNormal { 255, 255, 255, 255 };
    Zeth::Color mPointed { 0, 0, 255, 255 };
};

using ChoiceListPtr = boost::intrusive_ptr<ChoiceList>;
