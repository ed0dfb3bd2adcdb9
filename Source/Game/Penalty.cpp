/*
 * Counts clicks on nothing and turns a quick run of them into a freeze. OnMissedClick adds to the
 * count and starts the freeze, while Update runs both timers: the pause that forgets the count,
 * and the freeze itself. Both play the same animation, forwards when the freeze starts and
 * backwards when it ends.
 */
#include "Game/Penalty.h"

#include "Profile/ProfileManager.h"

#include "gamelib/LoadXmlObjectOnce.h"
#include "gamelib/SGxTextSTVisitor.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"

#include <algorithm>

Penalty::Penalty()
{
    if (const vorn::AppProps* props = vorn::AppProps::Instance()) {
        // Times below 0 count as none.
        window = std::max(props->GetFloat("Penalty_TimeBetweenMissClick", window), 0.0f);
        // Update passes both lengths to std::clamp as the upper bound, which must not be below the
        // lower bound of 0.
        freezeLength = std::max(props->GetFloat("Penalty_FreezeTime", freezeLength), 0.0f);
        missLimit = props->GetInt("Penalty_MissedClickCount", missLimit);
    }
}

void Penalty::SetEnabled(bool on)
{
    // Asking for the state already set leaves a running count or freeze alone.
    if (on == enabled)
        return;
    enabled = on;
    if (!on)
        scene.reset();
    else if (prepared)
        scene = std::move(prepared);
    else
        LoadScene();
    Reset();
}

namespace {

Zeth::SGxNodePtr ReadScene()
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    Zeth::SGxNodePtr loaded;
    VFS::LoadXmlObjectOnce(loaded, Penalty::kScenePath, resources);
    if (loaded && resources) {
        if (boost::intrusive_ptr<StringTable> texts = resources->GetStringTable("STR_COMMON")) {
            Zeth::SGxTextSTVisitor fill(*texts);
            loaded->accept(fill);
        }
    }
    return loaded;
}

} // namespace

void Penalty::LoadScene()
{
    scene = ReadScene();
}

void Penalty::PrepareScene()
{
    prepared = ReadScene();
}

bool Penalty::IsShowing() const
{
    if (!enabled || !scene)
        return false;
    if (frozen)
        return true;
    const auto* link = Zeth::FindNodeAs<Zeth::SGxAnimaControl>(*scene, kAnimaName);
    return link && link->control && link->control->playing;
}

void Penalty::Reset()
{
    frozen = false;
    frozenTime = 0.0f;
    ResetCount();
}

void Penalty::ResetCount()
{
    misses = 0;
    sinceLastMiss = -1.0f;
}

bool Penalty::OnMissedClick()
{
    const ProfileManager* profiles = ProfileManager::Instance();
    // Misses during a freeze are not counted, so they cannot lengthen it.
    if (!profiles || profiles->GetCurrentProfile().mGameState.Difficulty < 1 || !enabled || frozen)
        return false;
    ++misses;
    // With a limit of 5, four misses return false here and the fifth starts the freeze.
    if (misses < missLimit) {
        sinceLastMiss = 0.0f;
        return false;
    }
    ResetCount();
    frozen = true;
    if (scene)
        Zeth::PlayAnimaByName(scene, kAnimaName, 1.0f);
    return true;
}

void Penalty::Update(float seconds)
{
    if (!enabled)
        return;
    if (!frozen) {
        if (misses > 0) {
            // The clamp makes the equality test exact: 2.9 + 0.2 becomes 3.0 for a window of 3.0,
            // and the count is dropped.
            sinceLastMiss = std::clamp(sinceLastMiss + seconds, 0.0f, window);
            if (sinceLastMiss == window)
                ResetCount();
        }
        return;
    }
    frozenTime = std::clamp(frozenTime + seconds, 0.0f, freezeLength);
    if (frozenTime == freezeLength) {
        frozen = false;
        frozenTime = 0.0f;
        if (scene)
            Zeth::PlayAnimaByName(scene, kAnimaName, -1.0f);
    }
}
