/*
 * Builds a node tree from the "SceneGraph" section of an archive. LoadNode chooses a loader by the
 * element's section name; the loader makes the node, has LoadNodeAttribs wrap it in links for the
 * common attributes, and groups come back to LoadNode for their children. One loading context goes
 * through the whole recursion and carries the current origin, the open groups, the cached nodes
 * and the animas still to be bound. Those bindings wait until the tree is complete, because their
 * targets are found by searching it.
 */
#include "vorn/_zeth/sg/SGxNodeIO.h"

#include "vorn/_quodle/font/Font.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/anim/SerializeColor.h"
#include "vorn/_zeth/psys/LoadParticleSystemFile.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/ParseTypedProperty.h"
#include "vorn/_zeth/serial/VfsResIO.h"
#include "vorn/_zeth/sg/AutoplayAnima.h"
#include "vorn/_zeth/sg/LoadResourcesSection.h"
#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxBVs.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxEllipse.h"
#include "vorn/_zeth/sg/SGxFont.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxProps.h"
#include "vorn/_zeth/sg/SGxRect.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/_zeth/sg/SGxUserProps.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Path.h"
#include "vorn/vfs/Vfs.h"

#include <cstring>

using namespace Zeth;

namespace VFS {

namespace {

// Segments per quarter of the ellipses of object files.
constexpr int kEllipseSegments = 8;

// Up to n floats of the attribute into values (which keep their defaults otherwise); false when
// the attribute is absent.
bool ReadFloats(IOArchive& archive, const char* name, float* values, int n)
{
    // Attrib also selects what GetValueStream reads next, so no other archive call may come
    // between the two.
    if (!archive.Attrib(name))
        return false;
    archive.GetValueStream().Values(values, n);
    return true;
}

nstd::string ReadString(IOArchive& archive, const char* name)
{
    nstd::string value;
    SerializeAttrib(archive, name, value);
    return value;
}

// Hangs node below link (when there is one); returns what stands outermost.
SGxNodePtr HangBelow(SGxLink* link, const SGxNodePtr& outermost, const SGxNodePtr& node)
{
    // Used to put volumes between a node and its links: the innermost link's child is replaced and
    // the outermost stays the result. Without links the new node is itself the outermost.
    if (!link)
        return node;
    link->child = node;
    return outermost;
}

boost::intrusive_ptr<SGxBVs> ReadBVs(IOArchive& archive)
{
    boost::intrusive_ptr<SGxBVs> bvs(new SGxBVs);
    bvs->Load(archive);
    return bvs;
}

// The alignment letters of texts: l 1, r 2, t 4, b 8 added to 16; c takes the 16 away.
std::uint32_t ReadAlignment(IOArchive& archive)
{
    nstd::string text;
    // Without the attribute the value is 1 + 4, left and top, without the 16.
    if (!SerializeAttrib(archive, "align", text))
        return 5;
    // "lt" gives 16 + 1 + 4 = 21, and "c" alone gives 0. Setting bit 0x20 makes capital letters
    // count like small ones, and letters after the eleventh are ignored.
    std::uint32_t value = 16;
    for (std::size_t i = 0; i < text.size() && i < 11; ++i) {
        switch (text.c_str()[i] | 0x20) {
        case 'l':
            value += 1;
            break;
        case 'r':
            value += 2;
            break;
        case 't':
            value += 4;
            break;
        case 'b':
            value += 8;
            break;
        case 'c':
            value -= 16;
            break;
        default:
            break;
        }
    }
    return value;
}

// A resource of the named kind for an element, resolved against the object file and the map; the
// element's children named by settings adjust it, and its "BVs" (when asked) are read on the way.
boost::any ReadResource(IOArchive& archive, const char* kind, const nstd::string& path,
    const nstd::string& id, const char* settings, SGxNodeLoadingContext& context, SGxNodePtr* bvs)
{
    // A null resource does not end the function: the children are still walked, so that volumes
    // are read even then.
    BaseResPtr resource = ResFactory::Create(kind);
    if (resource) {
        if (!path.empty())
            resource->mPath = path;
        if (!id.empty())
            resource->mId = id;
    }
    ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (resource && archive.IsSection(settings))
            resource->Serialize(archive);
        else if (bvs && archive.IsSection("BVs"))
            *bvs = ReadBVs(archive);
    }
    // Loading waits until the children are read, since their settings must be in the resource by
    // then. Without a resource the value stays empty, and the callers' any_cast then gives null.
    boost::any value;
    if (resource) {
        resource->Load({ nullptr, archive.GetName() }, context.resources);
        resource->GetValue(value);
    }
    return value;
}

SGxNodePtr LoadGroup(IOArchive& archive, SGxNodeLoadingContext& context)
{
    boost::intrusive_ptr<SGxVecGroup> group(new SGxVecGroup);
    // The group is listed as open before its attributes and children are read, because slots of
    // animation controls below count their "../" from this list. It must come off again before the
    // return, or later siblings would count one level too many.
    context.parents.push_back(group.get());
    SGxLink* innermost = nullptr;
    // The attributes come before the children: they move the origin that a child's "global_pos" is
    // measured from. Flag 1 puts off the binding of an "anima", whose target may be a child not
    // read yet.
    SGxNodePtr outermost = LoadNodeAttribs(archive, group, context, &innermost, 1);
    boost::intrusive_ptr<SGxBVs> bvs;
    ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (archive.IsSection("BVs")) {
            bvs = ReadBVs(archive);
            continue;
        }
        SGxNodePtr node = LoadNode(archive, context);
        // An element that gives no node ends the group; the elements after it are not read.
        if (!node)
            break;
        group->AddChild(node);
    }
    context.parents.truncate(context.parents.size() - 1);
    if (!bvs)
        return outermost;
    // The order becomes links, volumes, group, so the volumes lie in the coordinates that the
    // links set up. Of several "BVs" the last one counts.
    bvs->child = group;
    return HangBelow(innermost, outermost, bvs);
}

SGxNodePtr LoadCachedNode(IOArchive& archive, SGxNodeLoadingContext& context)
{
    SGxLink* innermost = nullptr;
    // The content is not known yet, so the links are made around null and the content is hung
    // below the innermost one at the end.
    SGxNodePtr outermost = LoadNodeAttribs(archive, nullptr, context, &innermost, 1);
    int slot = -1;
    SerializeAttrib(archive, "cash.get", slot);
    SGxNodePtr content;
    // The slot hands out the same node, not a copy, so a change to it shows at every place that
    // uses it. A slot that is absent, empty or outside 0 to 15 leaves the content to the first
    // child element that gives a node.
    if (slot >= 0 && slot < SGxNodeLoadingContext::kCacheSlots)
        content = context.cache[slot];
    boost::intrusive_ptr<SGxBVs> bvs;
    ArchiveSection child(archive);
    for (child.EnterNext(); child; child.Next()) {
        if (archive.IsSection("BVs")) {
            bvs = ReadBVs(archive);
            continue;
        }
        // With the content at hand, the first child that is not "BVs" ends the loop, so volumes
        // are read only when they stand before it.
        if (content)
            break;
        content = LoadNode(archive, context);
    }
    SGxNodePtr node = content;
    if (bvs) {
        bvs->child = content;
        node = bvs;
    }
    return HangBelow(innermost, outermost, node);
}

SGxNodePtr LoadAnimaCtrl(IOArchive& archive, SGxNodeLoadingContext& context)
{
    nstd::string path = ReadString(archive, "path");
    AnimaContainerPtr container;
    bool loaded = !path.empty() && LoadAnimaContainer(archive, path, container);
    // The mere presence of "activated" counts; its value is not looked at.
    if (loaded && archive.Attrib("activated") && container->control)
        container->control->UpdateAnimas();
    nstd::string slot = ReadString(archive, "slot");
    SGxNodePtr link;
    if (loaded && !slot.empty() && !context.parents.empty()) {
        const char* rest = slot.c_str();
        // Starts at the innermost open group, and each "../" goes one group outwards. With three
        // groups open, "../../Door/Position" goes from level 2 to 0 and searches "Door/Position"
        // from the outermost group. A third "../" would give -1, and no link is made.
        auto level = static_cast<int>(context.parents.size()) - 1;
        while (std::strncmp(rest, "../", 3) == 0) {
            rest += 3;
            --level;
        }
        if (level >= 0) {
            boost::intrusive_ptr<SGxAnimaControl> control(new SGxAnimaControl);
            // The group is still being filled, so the link stays without a control until the tree
            // is complete. The false keeps the control from being started then.
            context.pending.push_back({ rest, container, control, false, context.parents[level] });
            link = control;
        }
    }
    // The link may be null here; common attributes still make their links around it, and without
    // any the result is null.
    return LoadNodeAttribs(archive, link, context, nullptr, 0);
}

SGxNodePtr LoadUserProps(IOArchive& archive, SGxNodeLoadingContext& context)
{
    boost::intrusive_ptr<SGxUserProps> link(new SGxUserProps);
    ParseTypedProperty(link->properties, archive);
    return LoadNodeAttribs(archive, link, context, nullptr, 0);
}

SGxNodePtr LoadPSystem(IOArchive& archive, SGxNodeLoadingContext& context)
{
    nstd::string path = ReadString(archive, "path");
    // The path is relative to the folder of the object file.
    vorn::Path file = archive.GetName().Parent() / path;
    ParticleFileError error;
    ParticleDefinitionPtr definition = ReadParticleDefinition(file.Text(), context.resources, error);
    if (!definition)
        return nullptr;
    boost::intrusive_ptr<SGxPSys> system(new SGxPSys(*definition, {}));
    if (emitter_shape* shape = system->definition.emitter.shape.get()) {
        // "bounds" holds full sizes and Extent half ones, hence the doubling. With an extent of 50
        // by 20, a "bounds" of just "300" sets 300 by 40, as the missing number keeps its default.
        TVector2<float> extent = shape->Extent();
        float bounds[2] = { extent.x * 2, extent.y * 2 };
        if (ReadFloats(archive, "bounds", bounds, 2))
            shape->SetSize(bounds[0], bounds[1]);
    }
    SGxLink* innermost = nullptr;
    // Flag 0: the system is complete, so an "anima" can bind at once.
    SGxNodePtr outermost = LoadNodeAttribs(archive, system, context, &innermost, 0);
    boost::intrusive_ptr<SGxBVs> bvs;
    for (ArchiveSection child(archive, "BVs"); child; child.Enter("BVs"))
        bvs = ReadBVs(archive);
    if (!bvs)
        return outermost;
    bvs->child = system;
    return HangBelow(innermost, outermost, bvs);
}

SGxNodePtr LoadSprite(IOArchive& archive, SGxNodeLoadingContext& context)
{
    boost::intrusive_ptr<SGxSprite> sprite(new SGxSprite(nullptr));
    nstd::string path = ReadString(archive, "image_path");
    nstd::string id = ReadString(archive, "image.id");
    SGxLink* innermost = nullptr;
    // Flag 1, because the image is set only after the children have been read.
    SGxNodePtr outermost = LoadNodeAttribs(archive, sprite, context, &innermost, 1);
    SGxNodePtr bvs;
    boost::any value = ReadResource(archive, "Image", path, id, "Image", context, &bvs);
    // The pointer form of any_cast gives null for an empty value or another type, so the sprite
    // then simply stays without an image.
    if (auto* image = boost::any_cast<boost::intrusive_ptr<Quodle::Image>>(&value))
        sprite->SetImage(*image);
    if (!bvs)
        return outermost;
    static_cast<SGxBVs&>(*bvs).child = sprite;
    return HangBelow(innermost, outermost, bvs);
}

SGxNodePtr LoadText(IOArchive& archive, SGxNodeLoadingContext& context)
{
    boost::intrusive_ptr<SGxText> text(new SGxText(nstd::string(), ReadAlignment(archive)));
    SerializeAttrib(archive, "maxwidth", text->maxWidth);
    // The colour link that "color" also makes (LoadNodeAttribs) modulates this one when drawn.
    SerializeAttrib(archive, "color", text->colour);
    // The attribute wins over the text inside the element, which is read only when the attribute
    // is absent.
    if (!SerializeAttrib(archive, "text", text->text) && archive.Tag())
        SerializeValue(archive.GetValueStream(), text->text);
    return LoadNodeAttribs(archive, text, context, nullptr, 0);
}

// A primitive's "color" is both its fill and the colour link around it (LoadNodeAttribs), so it
// is drawn as the colour times itself: content is made for that.
SGxNodePtr LoadPrimitive(IOArchive& archive, SGxNodeLoadingContext& context)
{
    Color colour(255, 255, 255, 255);
    SerializeAttrib(archive, "color", colour);
    // Packed with alpha in the top byte, then red, green and blue: opaque red becomes 0xFFFF0000.
    const std::uint32_t packed = static_cast<std::uint32_t>(colour.alpha) << 24
        | static_cast<std::uint32_t>(colour.red) << 16 | static_cast<std::uint32_t>(colour.green) << 8
        | static_cast<std::uint32_t>(colour.blue);
    SGxNodePtr node;
    Quodle::TRect<int> rect;
    if (SerializeAttrib(archive, "rect", rect))
        node = new SGxRect(rect, packed, 0, 0);
    // Only the third number is used, as the radius, cut to a whole number: 12.7 gives 12. An
    // element with both "rect" and "elli" becomes the ellipse, and one with neither leaves null
    // for the links to wrap.
    float elli[3] = { 0, 0, 0 };
    if (ReadFloats(archive, "elli", elli, 3)) {
        auto radius = static_cast<float>(static_cast<int>(elli[2]));
        node = new SGxEllipse({ radius, radius }, kEllipseSegments, 0, packed);
    }
    return LoadNodeAttribs(archive, node, context, nullptr, 0);
}

SGxNodePtr LoadSoundSource(IOArchive& archive, SGxNodeLoadingContext& context)
{
    nstd::string path = ReadString(archive, "path");
    nstd::string id = ReadString(archive, "id");
    boost::intrusive_ptr<SGxSound> sound(new SGxSound(nullptr, false));
    if (archive.Attrib("looped")) {
        nstd::string text;
        SerializeValue(archive.GetValueStream(), text);
        // Any text other than "0" turns looping on.
        sound->looped = !(text == "0");
    }
    SerializeAttrib(archive, "autofade", sound->autofade);
    boost::any value = ReadResource(archive, "Sound", path, id, "Sound", context, nullptr);
    if (auto* held = boost::any_cast<vorn::sound::SoundPtr>(&value))
        sound->sound = *held;
    return LoadNodeAttribs(archive, sound, context, nullptr, 0);
}

// A control that waits delay, then starts the play controls it is bound to.
SGxNodePtr Autoplay(const SGxNodePtr& node, float delay)
{
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 0, ClampMode::kConst, ClampMode::kConst));
    // With a delay of 2 the control runs from time -2 to 0, starting at -2.
    control->SetRange(-delay, 0);
    control->SetModes(ClampMode::kNone, ClampMode::kNone);
    control->SetTime(-delay, false);
    boost::intrusive_ptr<AutoplayAnima> anima(new AutoplayAnima);
    anima->SetControl(control.get());
    control->Play();
    // Without a node there is nothing to bind to, but the control and its link are still made.
    if (node) {
        AnimaContainer container;
        container.control = control;
        container.entries.push_back({ "./PlayControl", anima });
        container.BindTo(*node);
    }
    boost::intrusive_ptr<SGxAnimaControl> link(new SGxAnimaControl(node));
    link->control = control;
    return link;
}

} // namespace

// The order of the blocks below is the nesting of the links, because every new link goes around
// what stands so far. An element with "color", "pos" and "name" becomes name, position, colour,
// node from the outside in. Moving a block changes what its link acts on: the position stands
// outside rotation and scale, so its offset is neither turned nor scaled by them.
SGxNodePtr LoadNodeAttribs(
    IOArchive& archive, SGxNodePtr node, SGxNodeLoadingContext& context, SGxLink** innermost, unsigned flags)
{
    SGxLink* first = nullptr;
    // The link passed in has already taken the previous node as its child, so replacing node here
    // does not lose it. The first link stays alive as part of that chain.
    auto wrap = [&](SGxLink* link) {
        node = link;
        if (!first)
            first = link;
    };
    nstd::string text;
    if (SerializeAttrib(archive, "font.id", text)) {
        boost::intrusive_ptr<SGxFont> link(new SGxFont(node));
        // The link is made even when no font is found under the id, and then carries none.
        if (context.resources) {
            boost::any value = context.resources->Get(text);
            if (auto* font = boost::any_cast<boost::intrusive_ptr<Quodle::Font>>(&value))
                link->font = *font;
        }
        wrap(link.get());
    }
    Color colour(255, 255, 255, 255);
    if (SerializeAttrib(archive, "color", colour))
        wrap(new SGxColor(node, colour));
    float angle = 0.0f;
    if (SerializeAttrib(archive, "rot", angle))
        wrap(new SGx2dScreenOri(node, angle));
    float scale[2] = { 1, 1 };
    if (ReadFloats(archive, "scale", scale, 2))
        wrap(new SGx2dScreenScale(node, { scale[0], scale[1] }));
    float position[3] = { 0, 0, 0 };
    if (ReadFloats(archive, "global_pos", position, 3)) {
        // Turns an absolute place into an offset from the current origin: below a group at 100, a
        // child with "global_pos" 120 gets an offset of 20. The origin then moves to 120 for the
        // element's own children, and LoadNode puts it back afterwards.
        Vector3 absolute { position[0], position[1], position[2] };
        Vector3& origin = context.position;
        wrap(new SGxPosition(
            Vector3 { absolute.x - origin.x, absolute.y - origin.y, absolute.z - origin.z }, node));
        // Of the three position attributes only one takes effect: "global_pos" before "pos" before
        // "screen_pos".
        origin = absolute;
    } else if (ReadFloats(archive, "pos", position, 3) || ReadFloats(archive, "screen_pos", position, 3)) {
        Vector3 relative { position[0], position[1], position[2] };
        wrap(new SGxPosition(relative, node));
        context.position = Vector3 { context.position.x + relative.x, context.position.y + relative.y,
            context.position.z + relative.z };
    }
    float visibility = 1.0f;
    if (SerializeAttrib(archive, "vis", visibility))
        wrap(new SGxVisibility(node, visibility));
    float delay = 0.0f;
    if (SerializeAttrib(archive, "autoplay", delay)) {
        SGxNodePtr link = Autoplay(node, delay);
        // Autoplay has already put the node below its link, so it only has to be recorded as the
        // new outermost one.
        wrap(static_cast<SGxLink*>(link.get()));
    }
    text = nstd::string();
    if (SerializeAttrib(archive, "anima", text)) {
        AnimaContainerPtr container;
        if (LoadAnimaContainer(archive, text, container)) {
            // What is searched for the binding is the node with the links made so far, so the
            // animation can reach the colour, rotation, scale, position and visibility made above,
            // but not the links added after this block.
            if (flags & 1) {
                boost::intrusive_ptr<SGxAnimaControl> link(new SGxAnimaControl(node));
                // The empty path makes the later search end at the first group or kind link at or
                // below the node.
                context.pending.push_back({ nstd::string(), container, link, true, node });
                wrap(link.get());
            } else if (node) {
                boost::intrusive_ptr<AnimaControl> control = container->BindTo(*node);
                // When nothing was bound there is no control, and no link is added. The deferred
                // branch adds its link before that is known.
                if (control) {
                    boost::intrusive_ptr<SGxAnimaControl> link(new SGxAnimaControl(node));
                    link->control = control;
                    wrap(link.get());
                    control->Play();
                }
            }
        }
    }
    float factor[3] = { 1, 1, 1 };
    // Factors of 1 1 1 change nothing, so they make no link; numbers left out stay at 1.
    if (ReadFloats(archive, "reject.pos", factor, 3)
        && !(factor[0] == 1 && factor[1] == 1 && factor[2] == 1)) {
        boost::intrusive_ptr<SGxProps> link(new SGxProps(node));
        link->flags |= SGxProps::kScaleTranslation;
        std::copy(factor, factor + 3, link->factor);
        wrap(link.get());
    }
    text = nstd::string();
    if (SerializeAttrib(archive, "name", text)) {
        boost::intrusive_ptr<SGxName> link(new SGxName(node));
        link->name = text;
        wrap(link.get());
    }
    // The slot gets the node with its links. A group may still lack its children here, but the
    // slot shares the node, so they appear in it later. Elements are read in document order, so
    // the slot must be set before a "cash.get" that relies on it.
    int slot = -1;
    if (SerializeAttrib(archive, "cash.set", slot) && slot >= 0 && slot < SGxNodeLoadingContext::kCacheSlots)
        context.cache[slot] = node;
    if (innermost)
        *innermost = first;
    return node;
}

SGxNodePtr LoadNode(IOArchive& archive, SGxNodeLoadingContext& context)
{
    // The attributes of this element and of those inside it move the origin; restoring it lets the
    // next sibling start from the same place.
    Vector3 saved = context.position;
    SGxNodePtr node;
    if (archive.IsSection("Group"))
        node = LoadGroup(archive, context);
    else if (archive.IsSection("Node"))
        node = LoadCachedNode(archive, context);
    else if (archive.IsSection("AnimaCtrl"))
        node = LoadAnimaCtrl(archive, context);
    else if (archive.IsSection("UserProps"))
        node = LoadUserProps(archive, context);
    else if (archive.IsSection("PSystem"))
        node = LoadPSystem(archive, context);
    else if (archive.IsSection("XSprite"))
        node = LoadSprite(archive, context);
    else if (archive.IsSection("Text"))
        node = LoadText(archive, context);
    else if (archive.IsSection("Primitive"))
        node = LoadPrimitive(archive, context);
    else if (archive.IsSection("SoundSource"))
        node = LoadSoundSource(archive, context);
    context.position = saved;
    return node;
}

namespace {

// The tree of the current section, a "SceneGraph".
bool ReadSceneGraph(IOArchive& archive, SGxNodePtr& root, ResMap* resources)
{
    // The resources come first because fonts, images, sounds and particle systems are looked up
    // through them while the nodes are read. The context keeps a pointer to this local section, so
    // it must not outlive this function.
    ResSection section(resources);
    if (!section.Serialize(archive, "Resources"))
        return false;
    SGxNodeLoadingContext context;
    context.resources = &section;
    // The picture is the first element beside the resources.
    archive.ResetSection();
    {
        ArchiveSection first(archive);
        first.EnterNext();
        if (first && archive.IsSection("Resources"))
            first.Next();
        // Just one element is read as the picture. Without one, root keeps the caller's value, so
        // it has to come in empty for the test below to notice.
        if (first)
            root = LoadNode(archive, context);
    }
    if (!root)
        return false;
    // Goes backwards so that inner animas bind before outer ones: a group's own "anima" is queued
    // ahead of those of its children.
    for (auto it = context.pending.end(); it != context.pending.begin();) {
        --it;
        if (!it->node)
            continue;
        const char* path = it->path.c_str();
        SGxNode* node = FindNodeByPath(*it->node, path);
        if (!node)
            continue;
        // Binding may give no control; the link then holds null and nothing is started.
        boost::intrusive_ptr<AnimaControl> control = it->container->BindTo(*node);
        it->link->control = control;
        if (it->play && control)
            control->Play();
    }
    return true;
}

} // namespace

bool LoadObjectFile(IOArchive& archive, SGxNodePtr& root, ResMap* resources)
{
    ArchiveSection graph(archive, "SceneGraph");
    return graph && ReadSceneGraph(archive, root, resources);
}

bool LoadObjectDocument(IOArchive& archive, SGxNodePtr& root, ResMap* resources)
{
    // Keeps the root element entered until the return, so that the search for "SceneGraph" runs
    // among its children.
    ArchiveSection top(archive);
    if (!top.EnterNext())
        return false;
    if (archive.IsSection("SceneGraph"))
        return ReadSceneGraph(archive, root, resources);
    return LoadObjectFile(archive, root, resources);
}

} // namespace VFS

namespace Zeth {

bool LoadAnimaContainer(VFS::IOArchive& archive, const nstd::string& path, AnimaContainerPtr& container)
{
    // Cleared first, so that a failure on any path below leaves the caller with no container.
    container.reset();
    // For an archive named "ui/menu.xml", the path "anims/open" becomes "ui/anims/open.xml".
    vorn::Path file = archive.GetName().Parent() / (path + ".xml");
    std::shared_ptr<std::istream> inp
        = vorn::vfs::OpenStream(file, vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    VORN_ASSERT_MSG(inp, file.c_str());
    if (!inp)
        return false;
    VFS::LoaderXml reader(*inp, file.c_str());
    AnimaContainerPtr loaded;
    if (!LoadResourcesSection(reader, loaded, "Anima.Container"))
        return false;
    container = loaded;
    return true;
}

} // namespace Zeth
