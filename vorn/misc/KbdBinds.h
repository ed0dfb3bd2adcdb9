#pragma once

// Maps key presses and typed key sequences to actions (usually application commands). The
// application hands every key press to the one global table; the "Bindings" sections of the
// properties file fill it.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <map>

namespace vorn {

// A binding key: the key code in bits 16 and up, the modifier bits in bits 8 to 15 and the
// action's priority value in bits 0 to 7.
using BindingKey = std::uint32_t;

// The binding key (priority value 0) of a key text such as "ctrl shift F5"; 0 when the text names
// no key.
BindingKey ParseKeyBinding(const nstd::string& text);

class KbdBinds {
public:
    // Modifier bits.
    static constexpr unsigned kUp = 1; // the key's release
    static constexpr unsigned kShift = 2;
    static constexpr unsigned kAlt = 4;
    static constexpr unsigned kControl = 8;
    static constexpr unsigned kMeta = 16;

    // The category of bindings that only run in developer mode.
    static constexpr int kDeveloperCategory = 31;
    // Typed keys further apart than this start a new sequence.
    static constexpr std::uint32_t kSequencePauseMs = 800;
    static constexpr int kMaxSequence = 8;

    class Action : public Zeth::GCRefable {
    public:
        // category 0 to 31; priority: higher runs first among the bindings of one key.
        Action(boost::function<void()> function, const nstd::string& id, const nstd::string& info,
            int category, int priority);

        const boost::function<void()>& Function() const { return mFunction; }
        const nstd::string& Id() const { return mId; }
        const nstd::string& Info() const { return mInfo; }
        std::uint32_t CategoryBit() const { return mCategoryBit; }
        // 100 minus the priority, held between 0 and 200: the low byte of the binding key.
        unsigned PriorityValue() const { return mPriorityValue; }

    private:
        boost::function<void()> mFunction;
        nstd::string mId;
        nstd::string mInfo;
        std::uint32_t mCategoryBit;
        unsigned mPriorityValue;
    };
    using ActionPtr = boost::intrusive_ptr<Action>;

    KbdBinds() = default;

    // The global table; null until the start-up makes one.
    static KbdBinds* Instance();
    static void SetInstance(KbdBinds* table);

    // Binds the action to the key (when bindingKey is not 0) and to the sequence (when not empty),
    // replacing bindings of the same id there. A null action removes every binding of the key and
    // of the sequence instead.
    void Add(const ActionPtr& action, BindingKey bindingKey, const nstd::string& sequence);
    // One "Bind" element of a "Bindings" section: binds (or, without a command, unbinds) the key
    // text and the sequence; the action raises the command with the parameter as argument.
    struct BindElement {
        nstd::string key;
        nstd::string seq;
        nstd::string cmd;
        nstd::string id;
        nstd::string info;
        nstd::string param;
        int priority = 0;
    };
    void AddElement(const BindElement& element, int category);

    // Runs the actions bound to the key with these modifiers, then those bound to the sequence of
    // keys typed so far.
    void OnKey(int keyCode, unsigned modifiers);

    std::uint32_t ActiveMask() const { return mActiveMask; }
    // The keys typed since the sequence was last forgotten (at most the last kMaxSequence).
    const char* TypedSequence() const { return mSequence; }
    const std::multimap<BindingKey, ActionPtr>& KeyMap() const { return mKeyMap; }
    const std::multimap<nstd::string, ActionPtr>& SequenceMap() const { return mSequenceMap; }

private:
    std::uint32_t mLastKeyTime = 0;
    char mSequence[kMaxSequence + 1] = {};
    int mSequenceLength = 0;
    std::uint32_t mActiveMask = 0;
    std::multimap<BindingKey, ActionPtr> mKeyMap;
    std::multimap<nstd::string, ActionPtr> mSequenceMap;
};

} // namespace vorn
