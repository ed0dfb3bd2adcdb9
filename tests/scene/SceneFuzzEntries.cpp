/*
 * Treats raw bytes as XML scene data, loads them and then exercises whatever came out. Input that
 * does not load ends the run early. Loaded animas are evaluated at a spread of times, and a loaded
 * particle system is advanced and drawn. No result is compared, so a run succeeds by returning.
 */
#include "scene/SceneFuzzEntries.h"

#include "data/FuzzInput.h"

#include "vorn/_quodle/app/GraphicsNullRender.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/anim/FrameToFrame.h"
#include "vorn/_zeth/anim/PlayableActionId.h"
#include "vorn/_zeth/psys/particle_system.h"
#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/AnimaContainer.h"
#include "vorn/_zeth/sg/LoadResourcesSection.h"
#include "vorn/_zeth/sg/SGxRenderNode.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector3.h"
#include "vorn/misc/Color.h"

#include <sstream>
#include <string>

namespace scene_test {

namespace {

template <class T> void EvaluateAs(Zeth::AbstractAnima& anima)
{
    // ValueUntyped writes through an untyped pointer, so the anima's value type must be T or it
    // would write some other type into value.
    if (!anima.IsValueType(typeid(T)))
        return;
    T value {};
    anima.ValueUntyped(&value);
}

void Evaluate(Zeth::AbstractAnima& anima)
{
    EvaluateAs<float>(anima);
    EvaluateAs<Zeth::Color>(anima);
    EvaluateAs<TVector2<float>>(anima);
    EvaluateAs<Vector3>(anima);
    EvaluateAs<Zeth::PlayableActionId>(anima);
    EvaluateAs<Zeth::FrameToFrame>(anima);
}

std::istringstream Text(const std::uint8_t* data, std::size_t size)
{
    // The explicit size keeps zero bytes in the input and needs no terminator.
    return std::istringstream(std::string(reinterpret_cast<const char*>(data), size));
}

} // namespace

void FuzzAnima(const std::uint8_t* data, std::size_t size)
{
    testing_support::SilenceBoxes();
    std::istringstream input = Text(data, size);
    VFS::LoaderXml archive(input, "fuzz.xml");
    Zeth::AnimaContainerPtr container;
    if (!LoadResourcesSection(archive, container, "Anima.Container") || !container)
        return;
    // Used when the container brings no control of its own.
    Zeth::AnimaControl own(0.0f, 1.0f, Zeth::ClampMode::kConst, Zeth::ClampMode::kConst);
    Zeth::AnimaControl& control = container->control ? *container->control : own;
    for (const Zeth::AnimaContainer::Entry& entry : container->entries) {
        // An anima that already has a control keeps it.
        if (entry.anima && !entry.anima->control)
            entry.anima->SetControl(&control);
    }
    // Times before, inside and far beyond the 0 to 1 range of own.
    for (float t : { -1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 3.75f, 1e6f }) {
        control.SetTime(t, false);
        for (const Zeth::AnimaContainer::Entry& entry : container->entries) {
            if (entry.anima)
                Evaluate(*entry.anima);
        }
    }
    // The container was declared first and so outlives own; animas still linked to it would be
    // left with a dangling control.
    for (const Zeth::AnimaContainer::Entry& entry : container->entries) {
        if (entry.anima && entry.anima->control == &own)
            entry.anima->SetControl(nullptr);
    }
}

void FuzzParticles(const std::uint8_t* data, std::size_t size)
{
    testing_support::SilenceBoxes();
    std::istringstream input = Text(data, size);
    VFS::LoaderXml archive(input, "fuzz.xml");
    Zeth::particle_system_desc desc;
    if (!VFS::SerializeParticleSystem(archive, desc))
        return;
    desc.ResolveResources(nullptr);
    const Zeth::particle_system_definition definition(desc);
    Zeth::particle_system system(definition, { 100, 100 }, 0.0f, { 5, -5 });
    const Zeth::SGxDrawItem item { nullptr, Zeth::SpriteDrawParams() };
    // At most 40 steps of 0.05 s, or 2 s, so a system that never finishes cannot hang the run.
    for (int step = 0; step < 40; ++step) {
        if (!system.Advance(0.05f, item))
            break;
        system.Draw(Quodle::GraphicsNullRender::Instance(), item);
    }
}

} // namespace scene_test
