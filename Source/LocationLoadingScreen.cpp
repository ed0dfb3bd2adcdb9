/*
 * Loads the bar's node tree once in the constructor, fills its texts from a string table and looks
 * up the bar's animation in it. Each draw then sets that animation to the time that matches the
 * percentage of the build. What is missing is skipped: without the object there is no bar, and
 * without the animation the bar is drawn but not moved from here.
 */
#include "LocationLoadingScreen.h"

#include "gamelib/AppProperty.h"
#include "gamelib/LoadXmlObjectOnce.h"
#include "gamelib/SGxTextSTVisitor.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/SGxPosition.h"

#include <algorithm>

LocationLoadingScreen::LocationLoadingScreen(const boost::intrusive_ptr<LocationLoadingThread>& thread, int)
    : LoadingScreen(*thread, thread->Progress())
    , mThread(thread)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    Zeth::SGxNodePtr object;
    VFS::LoadXmlObjectOnce(object, gamelib::PropertyString("ParalaxLoadingBarObj"), resources);
    if (!object)
        return;
    if (boost::intrusive_ptr<StringTable> texts = resources->GetStringTable("STR_COMMON")) {
        Zeth::SGxTextSTVisitor fill(*texts);
        object->accept(fill);
    }
    if (auto* control = Zeth::FindNodeAs<Zeth::SGxAnimaControl>(*object, "scene/anima_loading"))
        mBarAnimation = control->control;
    mBar = new Zeth::SGxPosition(Vector3 { 512.0f, 384.0f, 0.0f }, object);
}

void LocationLoadingScreen::Draw(Quodle::Graphics& g)
{
    LoadingScreen::Draw(g);
    // The percentage can fall when the total grows: 5 of 10 is 50, 5 of 20 is 25, and the bar
    // stays at 50.
    mShownPercent = std::max(mShownPercent, mProgress.Percent());
    if (mShownPercent == 100 || !mBar)
        return;
    // A share of the animation's length: a length of 4 at 25 percent gives 1.
    if (mBarAnimation)
        mBarAnimation->SetTime((mBarAnimation->end - mBarAnimation->begin) * mShownPercent / 100.0f, true);
    Zeth::DrawNodeTree(*this, &g, mBar.get());
}
