/*
 * Routes a command text to a handler by walking a tree of name pieces. GameCPU forwards to Impl,
 * which subscribes to vorn::AppCommand: a raised command enters at OnEvent, passes through
 * Dispatch and leaves its result in the event. Registration and dispatch share WalkNames;
 * FindCommand stores the unmatched rest of a name as a new node, while Dispatch gives the
 * unmatched rest of a command to the handler. Nodes and handlers are linked by index, and neither
 * table ever shrinks.
 */
#include "vorn/core/GameCPU.h"

#include "vorn/core/AppCommand.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Generator.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"
#include "vorn/core/VornCommon.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

namespace Zeth {

namespace {

// Links of 256 and above name handlers, so the node table must stay below 256 nodes.
constexpr std::uint16_t kHandlerLink = 256;
constexpr std::size_t kMaxNodes = 256;
// The highest handler index, 65278, makes the link 65534, which still fits in 16 bits.
constexpr std::size_t kMaxHandlers = 0xFFFF - kHandlerLink;

int PassToDispatcher(const char* text)
{
    return vorn::DispatchCommand(text, "", 0);
}

int Call(const GameCPU::Handler& handler, const char* text)
{
    // Calling an empty boost::function would throw; here it is reported and the command results in
    // 0.
    if (!handler) {
        vorn::debug::ReportException(boost::bad_function_call());
        return 0;
    }
    return handler(text);
}

} // namespace

class GameCPU::Impl : public Subscriber<vorn::AppCommand> {
public:
    struct Node {
        nstd::string piece;
        std::uint16_t length = 0;
        std::uint16_t sibling = 0; // 0: none
        std::uint16_t link = 0; // 0: none; below 256: first child; else handler + 256
    };

    // matched is the last node whose piece fitted, 0 when none did. rest points into the text
    // walked, behind that piece, and is valid only as long as that text.
    struct Walk {
        bool success = false;
        std::uint16_t matched = 0;
        const char* rest = nullptr;
    };

    Impl()
        : mUnregistered(&PassToDispatcher)
        , mUnmatched(&PassToDispatcher)
    {
        mNodes.reserve(32);
        mHandlers.reserve(32);
        // The walk starts at node 1 and never compares node 0, which leaves index 0 free to mean
        // no link, no match or no room.
        mNodes.push_back(Node { nstd::string(), 0, 0, 1 });
        mNodes.push_back(Node { nstd::string("cm:"), 3, 0, 0 });
        // Connected last, when the tables and fall-backs are ready for a command.
        Generator<vorn::AppCommand>::Connect(this);
    }

    // The event is shared by the handlers of one raise, so the result travels back to the raiser
    // in it.
    void OnEvent(vorn::AppCommand& command) override { command.result = Dispatch(command.command.c_str()); }

    Walk WalkNames(const char* text) const
    {
        Walk walk;
        walk.rest = text;
        std::uint16_t node = 1;
        for (;;) {
            const Node& n = mNodes[node];
            // Compares only the piece's length, so text may follow. With "level." below "cm:" and
            // "load" below that, "cm:level.load3" ends on "load" with the rest "3".
            if (std::strncmp(walk.rest, n.piece.c_str(), n.length) == 0) {
                walk.rest += n.length;
                walk.matched = node;
                if (n.link == 0 || n.link >= kHandlerLink) {
                    walk.success = true;
                    return walk;
                }
                node = n.link;
            } else if (n.sibling != 0) {
                node = n.sibling;
            } else {
                return walk;
            }
        }
    }

    int FindCommand(const char* name)
    {
        Walk walk = WalkNames(name);
        // The second test finds a name that ends on a group: the walk fails among its children,
        // but no text is left to add.
        if ((walk.success && mNodes[walk.matched].link != 0) || *walk.rest == '\0')
            return walk.matched;
        VORN_ASSERT_MSG(mNodes.size() < kMaxNodes, "no room for the command " << name);
        if (mNodes.size() >= kMaxNodes)
            return 0;
        Node& parent = mNodes[walk.matched];
        std::size_t length = std::strlen(walk.rest);
        Node node { nstd::string(walk.rest, length), static_cast<std::uint16_t>(length), parent.link, 0 };
        // Must come before push_back, which may move the nodes and leave parent dangling. The new
        // node goes in front of its siblings, so it is compared before them.
        parent.link = static_cast<std::uint16_t>(mNodes.size());
        mNodes.push_back(node);
        return static_cast<int>(mNodes.size() - 1);
    }

    void SetHandler(const char* name, Handler handler)
    {
        if (!name) {
            mUnregistered = std::move(handler);
            return;
        }
        if (*name == '\0') {
            mUnmatched = std::move(handler);
            return;
        }
        int index = FindCommand(name);
        if (index == 0)
            return;
        Node& node = mNodes[index];
        if (node.link >= kHandlerLink) {
            // Replaced in its slot, so the node's link stays valid.
            mHandlers[node.link - kHandlerLink] = std::move(handler);
            return;
        }
        VORN_ASSERT_MSG(mHandlers.size() < kMaxHandlers, "no room for the command " << name);
        if (mHandlers.size() >= kMaxHandlers)
            return;
        node.link = static_cast<std::uint16_t>(mHandlers.size() + kHandlerLink);
        mHandlers.push_back(std::move(handler));
    }

    // Whether the walk ended on a name that has a handler.
    bool Reached(const Walk& walk) const { return walk.success && mNodes[walk.matched].link >= kHandlerLink; }

    bool Handles(const char* text) const { return Reached(WalkNames(text)); }

    int Dispatch(const char* text)
    {
        Walk walk = WalkNames(text);
        // A handler may register or replace handlers while it runs, so it runs from a copy.
        Handler handler;
        const char* argument = text;
        if (Reached(walk)) {
            handler = mHandlers[mNodes[walk.matched].link - kHandlerLink];
            argument = walk.rest;
        } else {
            // Fall-backs receive the whole command text, not the rest.
            handler = walk.matched == 0 ? mUnmatched : mUnregistered;
        }
        return Call(handler, argument);
    }

private:
    vorn::vector<Node> mNodes;
    vorn::vector<Handler> mHandlers;
    Handler mUnregistered;
    Handler mUnmatched;
};

GameCPU::GameCPU()
    : mImpl(new Impl)
{
}

GameCPU::~GameCPU()
{
    delete mImpl;
}

int GameCPU::FindCommand(const char* name)
{
    return mImpl->FindCommand(name);
}

void GameCPU::SetHandler(const char* name, Handler handler)
{
    mImpl->SetHandler(name, std::move(handler));
}

bool GameCPU::Handles(const char* command) const
{
    return mImpl->Handles(command);
}

int GameCPU::IndexArgument(const char* rest)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would spoil a good
    // number.
    errno = 0;
    long value = std::strtol(rest, &end, 10);
    // "12abc" gives 12 and "abc" gives -1, as does a written "-1", which callers cannot tell from
    // a missing number.
    if (end == rest || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return -1;
    return static_cast<int>(value);
}

} // namespace Zeth
