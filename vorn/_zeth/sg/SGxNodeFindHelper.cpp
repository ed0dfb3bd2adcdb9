/*
 * Follows a path down a node tree. Nodes whose word or name starts the remaining path take that
 * element off it, and the old remainder is put back on the way out, so that siblings are compared
 * with the same text. Once a node is found, later visits return at once, so the first match in
 * walking order wins. The resulting kind word points either at a literal or into the caller's
 * path.
 */
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxUserProps.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"

#include <cstring>
#include <strings.h>

namespace Zeth {

namespace {

// The length of word when the path starts with it as a whole element, else 0.
std::size_t MatchElement(const char* path, const char* word, std::size_t length)
{
    if (length == 0 || strncasecmp(path, word, length) != 0)
        return 0;
    // "Door" against "Doorway/Position" finds 'w' here and fails, while "Door" against
    // "Door/Position" finds the slash and gives 4.
    char next = path[length];
    return next == '\0' || next == '/' ? length : 0;
}

// Sub-keys of leaves match as plain prefixes, so that "Framer.Crossfade" counts as a framer.
bool StartsWith(const char* path, const char* word)
{
    return strncasecmp(path, word, std::strlen(word)) == 0;
}

// Past the element and its "/".
const char* Consume(const char* path, std::size_t length)
{
    path += length;
    return *path == '/' ? path + 1 : path;
}

} // namespace

SGxNodeFindHelper::SGxNodeFindHelper(const char* path)
    : rest(path ? path : "")
{
}

void SGxNodeFindHelper::VisitKindLink(SGxLink& link, const char* word)
{
    if (found)
        return;
    // A link whose word does not start the path is passed through with the path unchanged, so
    // "Diffuse" is found below a position link. With nothing left of the path, the first such link
    // reached is the result: "Door" alone ends at the first one below that name.
    const char* saved = rest;
    if (std::size_t length = MatchElement(rest, word, std::strlen(word)))
        rest = Consume(rest, length);
    if (*rest) {
        visitAnyLink(link);
    } else {
        found = &link;
        kind = word;
    }
    rest = saved;
}

void SGxNodeFindHelper::visit(SGxUserProps& link)
{
    VisitKindLink(link, "UserProps");
}
void SGxNodeFindHelper::visit(SGxAnimaControl& link)
{
    VisitKindLink(link, "AnimaControl");
}
void SGxNodeFindHelper::visit(SGx2dScreenScale& link)
{
    VisitKindLink(link, "Scale");
}
void SGxNodeFindHelper::visit(SGx2dScreenOri& link)
{
    VisitKindLink(link, "Rotation");
}
void SGxNodeFindHelper::visit(SGxPosition& link)
{
    VisitKindLink(link, "Position");
}
void SGxNodeFindHelper::visit(SGxColor& link)
{
    VisitKindLink(link, "Diffuse");
}
void SGxNodeFindHelper::visit(SGxVisibility& link)
{
    VisitKindLink(link, "Visibility");
}

void SGxNodeFindHelper::visit(SGxName& link)
{
    // A name closes off its subtree unless it matches the next element, whereas kind links let the
    // search through.
    if (found || !*rest)
        return;
    std::size_t length = MatchElement(rest, link.name.c_str(), link.name.size());
    if (!length)
        return;
    const char* saved = rest;
    rest = Consume(rest, length);
    visitAnyLink(link);
    rest = saved;
}

void SGxNodeFindHelper::visit(SGxVecGroup& group)
{
    if (found)
        return;
    const char* saved = rest;
    if (std::size_t length = MatchElement(rest, "Group", 5))
        rest = Consume(rest, length);
    if (*rest) {
        group.walk(*this);
    } else {
        found = &group;
        kind = "Group";
    }
    rest = saved;
}

void SGxNodeFindHelper::visit(SGxSprite& sprite)
{
    if (found)
        return;
    // The sub-key is kept whole as the kind, so "Framer.Crossfade" reaches the caller with its
    // suffix.
    if (StartsWith(rest, "Framer") || StartsWith(rest, "PlayControl")) {
        found = &sprite;
        kind = rest;
    }
}

void SGxNodeFindHelper::visit(SGxSound& sound)
{
    if (found)
        return;
    // Works on a copy, so rest needs no restoring. "Sound/Volume" leaves "Volume" as the kind, and
    // plain "Volume" gives the same result.
    const char* key = rest;
    if (StartsWith(key, "Sound")) {
        key = Consume(key, 5);
        if (!*key) {
            found = &sound;
            kind = "Sound";
            return;
        }
    }
    if (StartsWith(key, "PlayControl") || StartsWith(key, "Volume") || StartsWith(key, "Pan")) {
        found = &sound;
        kind = key;
    }
}

void SGxNodeFindHelper::visitAnyLink(SGxLink& link)
{
    if (!found && link.child)
        link.child->accept(*this);
}

// The returned path can point into the string passed in, so that string must outlive its use.
SGxNode* FindNodeByPath(SGxNode& root, const char*& path)
{
    SGxNodeFindHelper helper(path);
    root.accept(helper);
    path = helper.kind;
    return helper.found;
}

void PlayAnimaByName(boost::intrusive_ptr<SGxNode> root, const nstd::string& path, float rate)
{
    if (!root)
        return;
    boost::intrusive_ptr<SGxAnimaControl> link(FindNodeAs<SGxAnimaControl>(*root, path.c_str()));
    if (!link || !link->control)
        return;
    // A handler of the control's events may drop the tree or the control.
    boost::intrusive_ptr<AnimaControl> control = link->control;
    // The zero is not stored: playRate keeps its former value when the control is stopped.
    if (rate == 0.0f) {
        control->Stop();
        return;
    }
    control->playRate = rate;
    control->Play();
}

} // namespace Zeth
