/*
 * Packs key codes, modifiers and priorities into sortable numbers and uses them to find the
 * actions that a key press should run. AddElement parses a key text and wraps its command in an
 * action, and Add files that action by key, by typed sequence or by both. OnKey packs the pressed
 * key the same way as the parser, runs the matching actions by priority, then extends the typed
 * sequence and looks that up too.
 */
#include "vorn/misc/KbdBinds.h"

#include "vorn/core/AppCommand.h"
#include "vorn/core/Debug.h"
#include "vorn/core/StringOps.h"
#include "vorn/misc/KeyNames.h"
#include "vorn/thread/Timer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace vorn {

namespace {

// A plain pointer: SetInstance neither deletes the former table nor takes over the new one.
std::atomic<KbdBinds*> gKbdBinds { nullptr };

constexpr std::uint32_t kBaseCategoryBit = 1u;
constexpr std::uint32_t kDeveloperCategoryBit = 1u << KbdBinds::kDeveloperCategory;

struct Word {
    const char* text;
    unsigned modifier;
    int key;
};

// Words of a key text that are not looked up among the key names. Modifier names come first so
// that "UP", "SHIFT", "CONTROL" and "MENU" are always modifiers, never keys.
constexpr Word kWords[] = {
    { "UP", KbdBinds::kUp, 0 },
    { "ALT", KbdBinds::kAlt, 0 },
    { "MENU", KbdBinds::kAlt, 0 },
    { "OPT", KbdBinds::kAlt, 0 },
    { "SHIFT", KbdBinds::kShift, 0 },
    { "SHFT", KbdBinds::kShift, 0 },
    { "CTRL", KbdBinds::kControl, 0 },
    { "CONTROL", KbdBinds::kControl, 0 },
    { "META", KbdBinds::kMeta, 0 },
    { "CMD", KbdBinds::kMeta, 0 },
    { "ENTER", 0, 13 },
    { "RETURN", 0, 13 },
    { "RET", 0, 13 },
    { "~", 0, 192 },
    { "ESC", 0, 27 },
    { "ESCAPE", 0, 27 },
    { "BACK", 0, 8 },
    { "BACKSPACE", 0, 8 },
    { "TAB", 0, 9 },
};

BindingKey MakeBindingKey(int keyCode, unsigned modifiers)
{
    // The low byte stays zero for the priority value, so key to key | 255 spans the bindings of
    // one key at every priority. F5 (116) with control and shift (8 | 2) gives 0x740A00.
    return ((static_cast<BindingKey>(keyCode) << 8) | modifiers) << 8;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Removes the bindings in [first, last) whose action has the id, or all of them for a null id.
template <class Map>
void RemoveBindings(
    Map& map, typename Map::iterator first, typename Map::iterator last, const nstd::string* id)
{
    while (first != last) {
        if (!id || first->second->Id() == *id)
            first = map.erase(first);
        else
            ++first;
    }
}

// Runs the actions collected beforehand, so that an action may change the bindings.
void Run(const std::vector<KbdBinds::ActionPtr>& actions)
{
    // The vector holds its own references, so an action stays alive, and still runs, when an
    // earlier one unbinds it.
    for (const KbdBinds::ActionPtr& action : actions)
        action->Function()();
}

} // namespace

BindingKey ParseKeyBinding(const nstd::string& text)
{
    // Modifiers add up while the last key word wins, and an unknown word sets the key back to 0.
    // "ctrl shift F5" collects 8 | 2 and then key 116.
    int keyCode = 0;
    unsigned modifiers = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (IsBlank(text[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        nstd::string word = ToUpper(text.substr(pos, end - pos));
        pos = end;

        const Word* known = std::find_if(std::begin(kWords), std::end(kWords),
            [&](const Word& w) { return std::strcmp(w.text, word.c_str()) == 0; });
        if (known == std::end(kWords))
            keyCode = Quodle::GetKeyCodeFromName(word);
        else if (known->modifier != 0)
            modifiers |= known->modifier;
        else
            keyCode = known->key;
    }
    // Modifiers without a key also give 0, which Add takes as no key at all.
    return keyCode == 0 ? 0 : MakeBindingKey(keyCode, modifiers);
}

// The clamped category keeps the shift within 32 bits. Priority 100 becomes 0 and -100 becomes
// 200, so higher priorities sort first in the map.
KbdBinds::Action::Action(boost::function<void()> function, const nstd::string& id, const nstd::string& info,
    int category, int priority)
    : mFunction(std::move(function))
    , mId(id)
    , mInfo(info)
    , mCategoryBit(1u << std::clamp(category, 0, 31))
    , mPriorityValue(static_cast<unsigned>(100 - std::clamp(priority, -100, 100)))
{
}

KbdBinds* KbdBinds::Instance()
{
    return gKbdBinds.load();
}

void KbdBinds::SetInstance(KbdBinds* table)
{
    gKbdBinds.store(table);
}

void KbdBinds::Add(const ActionPtr& action, BindingKey bindingKey, const nstd::string& sequence)
{
    const nstd::string* id = action ? &action->Id() : nullptr;
    if (bindingKey != 0) {
        // Clearing the whole priority range lets a binding return under the same id with another
        // priority. Two actions with empty ids count as the same id, so the later one replaces the
        // earlier. The key must arrive with a zero low byte, since the priority is merged into it.
        RemoveBindings(mKeyMap, mKeyMap.lower_bound(bindingKey), mKeyMap.upper_bound(bindingKey | 255), id);
        if (action)
            mKeyMap.emplace(bindingKey | action->PriorityValue(), action);
    }
    if (!sequence.empty()) {
        // Upper case matches the key codes of letters, which OnKey stores as characters.
        nstd::string upper = ToUpper(sequence);
        auto [first, last] = mSequenceMap.equal_range(upper);
        RemoveBindings(mSequenceMap, first, last, id);
        if (action)
            mSequenceMap.emplace(upper, action);
    }
}

void KbdBinds::AddElement(const BindElement& element, int category)
{
    if (element.key.empty() && element.seq.empty())
        return;
    // Without a command this stays null, which turns Add into a removal. The lambda copies the
    // command, so the element need not outlive the call.
    ActionPtr action;
    if (!element.cmd.empty()) {
        AppCommand command { element.cmd, element.param, 0 };
        action = new Action(
            [command] { RaiseAppCommand(command); }, element.id, element.info, category, element.priority);
    }
    Add(action, ParseKeyBinding(element.key), element.seq);
}

void KbdBinds::OnKey(int keyCode, unsigned modifiers)
{
    std::uint32_t now = timer::ElapsedMs();
    // The unsigned difference stays right when the 32-bit count wraps past zero.
    std::uint32_t elapsed = now - mLastKeyTime;
    mLastKeyTime = now;

    mActiveMask |= kBaseCategoryBit | kDeveloperCategoryBit;
    std::uint32_t effective = gDeveloperMode.load() ? mActiveMask : mActiveMask & ~kDeveloperCategoryBit;

    BindingKey key = MakeBindingKey(keyCode, modifiers);
    std::vector<ActionPtr> due;
    for (auto it = mKeyMap.lower_bound(key), last = mKeyMap.upper_bound(key | 255); it != last; ++it) {
        if ((it->second->CategoryBit() & effective) != 0 && it->second->Function())
            due.push_back(it->second);
    }
    Run(due);

    if (elapsed > kSequencePauseMs)
        mSequenceLength = 0;
    // Printable keys only: digits, upper-case letters and the marks up to the grave accent.
    if (keyCode < 33 || keyCode > 96) {
        // Other keys, such as shift (16), leave the length alone, so they do not break a sequence
        // being typed, though they do restart its pause.
        mSequence[mSequenceLength] = '\0';
        return;
    }
    // When eight keys are held, the oldest is dropped and the new one takes the last place.
    if (mSequenceLength == kMaxSequence) {
        std::memmove(mSequence, mSequence + 1, kMaxSequence - 1);
        --mSequenceLength;
    }
    mSequence[mSequenceLength++] = static_cast<char>(keyCode);
    mSequence[mSequenceLength] = '\0';
    if (mSequenceLength < 2)
        return;

    due.clear();
    // The whole buffer must equal the sequence: "XAB" typed without a pause does not run "AB". A
    // match does not empty the buffer, so further keys extend it.
    auto [first, last] = mSequenceMap.equal_range(nstd::string(mSequence, mSequenceLength));
    for (auto it = first; it != last; ++it) {
        if (it->second->Function())
            due.push_back(it->second);
    }
    Run(due);
}

} // namespace vorn
