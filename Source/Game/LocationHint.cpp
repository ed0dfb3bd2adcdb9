/*
 * Reads a location's hint states into a list, keeps an index to the current one and can draw that
 * state for the developer. The constructor fills the list and makes the first state current. From
 * then on two subscribed events drive the object: one chooses a state by name, the other replaces
 * the texts of the last search's report.
 */
#include "Game/LocationHint.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/res/XMLElement.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/Generator.h"

LocationHint::LocationHint(const nstd::string& locationPath)
{
    // Subscribing comes before the file is opened, so the events are received even when Hint.xml
    // cannot be opened and the constructor returns early.
    Zeth::Generator<GameEvent_HintState>::Instance().Subscribe(this, 0);
    Zeth::Generator<GameEvent_Success_Hint>::Instance().Subscribe(this, 0);
    Quodle::XMLParser parser;
    if (!parser.OpenFile(locationPath + "/Hint.xml"))
        return;
    Quodle::XMLElement element;
    while (parser.NextElement(element)) {
        if (element.kind != Quodle::XMLElement::kStart)
            continue;
        if (element.section == "/Hint/State") {
            const nstd::string name = Quodle::XMLParser::GetAttribute(element, "name");
            bool known = false;
            for (const State& state : mStates)
                known = known || state.name == name;
            if (known)
                continue;
            State state;
            state.name = name;
            state.level = Quodle::XMLParser::GetAttribute(element, "level");
            const nstd::string* spend = element.FindAttribute("spend_hint");
            // Only the exact text "false" makes the hint free; an absent attribute or any other
            // text leaves it spending one.
            state.spendHint = !(spend && *spend == "false");
            mStates.push_back(state);
        } else if (element.section == "/Hint/State/Dialog" && !mStates.empty()) {
            mStates.back().dialogs.push_back(Quodle::XMLParser::GetAttribute(element, "path"));
        } else if (element.section == "/Hint/State/Object" && !mStates.empty()) {
            mStates.back().objects.push_back(Quodle::XMLParser::GetAttribute(element, "name"));
        }
    }
    if (!mStates.empty())
        mCurrent = 0;
}

void LocationHint::SetState(const nstd::string& name)
{
    for (std::size_t i = 0; i < mStates.size(); ++i) {
        if (mStates[i].name == name) {
            mCurrent = static_cast<int>(i);
            return;
        }
    }
}

const LocationHint::State* LocationHint::GetCurrentState() const
{
    // mCurrent is -1 or a valid index, and the list is filled only in the constructor, so the
    // pointer holds as long as this object does.
    return mCurrent < 0 ? nullptr : &mStates[static_cast<std::size_t>(mCurrent)];
}

void LocationHint::DrawDebug(Quodle::Graphics& g) const
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    const boost::intrusive_ptr<Quodle::Font> font = resources ? resources->GetFont("FONT_DEVELOP_TEXT_12") : nullptr;
    if (!font)
        return;
    g.SetFont(font.get());
    g.SetColor({ 0, 0, 0, 150 });
    g.FillRect(0, 0, 1024, 1024);
    g.SetColor({ 255, 255, 255, 255 });
    const int line = font->LineHeight();
    if (const State* state = GetCurrentState()) {
        g.DrawString("Hint state: name = '" + state->name + "'", 15.0f, 15.0f);
        g.DrawString("Dialogs ", 15.0f, 50.0f);
        g.DrawString("Objects: ", 512.0f, 50.0f);
        // Both columns start at 70, under their headings at 50; with a line height of 14 the rows
        // fall at 70, 84 and 98.
        int y = 70;
        for (const nstd::string& dialog : state->dialogs) {
            g.DrawString(dialog, 15.0f, static_cast<float>(y));
            y += line;
        }
        y = 70;
        for (const nstd::string& object : state->objects) {
            g.DrawString(object, 512.0f, static_cast<float>(y));
            y += line;
        }
    }
    // Outside the state check, so the report shows even when there is no current state.
    for (std::size_t i = 0; i < mLastSuccess.size(); ++i)
        g.DrawString("LastSuccessHint: " + mLastSuccess[i], 15.0f, static_cast<float>(200 + static_cast<int>(i) * line));
}
