#pragma once

// One dialog on the dialog bar: its lines (a text in a framed window, an optional picture drawn
// behind it and an optional voice) and an optional list of answers. Only the first line shows;
// each step passes it and announces its id.

#include "Game/BlackBarTextSound.h"
#include "Game/ChoiceList.h"
#include "Game/InfoTextWindow.h"

#include "GameObjects/GameEvent.h"

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/Vector.h"

class StringTable;
struct DialogChoiceListRecord;

namespace Zeth {
class SGxWidgetBase;
}

class BlackBar : public Zeth::GCRefable {
public:
    struct Line {
        nstd::string id;
        Zeth::SGxNodePtr node;
        InfoTextWindowPtr text;
        boost::intrusive_ptr<BlackBarTextSound> voice;
    };

    // Reads the dialog file of the request; a file that does not open gives a dialog without
    // lines. The texts come from strings; answers are the player's answer states of all dialogs.
    BlackBar(const GameEvent_Dialog& request, const StringTable& strings,
        vorn::vector<DialogChoiceListRecord>& answers);

    // One step: an answer under the mouse is chosen (which ends the dialog), else the first line
    // is passed.
    void Advance(const Quodle::TPoint<int>& mouse);
    void SkipAll(const Quodle::TPoint<int>& mouse);
    void Draw(Quodle::Graphics& g, Zeth::SGxWidgetBase& holder, const Quodle::TPoint<int>& mouse);

    bool HasLines() const { return !mLines.empty(); }
    std::size_t LineCount() const { return mLines.size(); }
    const ChoiceList* Choices() const { return mChoices.get(); }
    bool HasChoices() const { return static_cast<bool>(mChoices); }
    const Line& FirstLine() const { return mLines.front(); }
    // The request with the number of lines shown so far in place of the lines to miss.
    const GameEvent_Dialog& Record() const { return mRecord; }

private:
    void Load(const StringTable& strings, vorn::vector<DialogChoiceListRecord>& answers);

    vorn::vector<Line> mLines;
    ChoiceListPtr mChoices;
    GameEvent_Dialog mRecord;
};

using BlackBarPtr = boost::intrusive_ptr<BlackBar>;
