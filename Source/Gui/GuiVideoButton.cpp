/*
 * Draws a menu button as one group made of a preview picture and the button's own scene, or as a
 * plain node button while it has no preview.
 */
#include "Gui/GuiVideoButton.h"

#include "GameObjects/ContentErrors.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/core/Debug.h"

void GuiVideoButton::SetPreview(const nstd::string& video)
{
    boost::intrusive_ptr<Quodle::Image> picture = Quodle::Image::Get("pxs/previews/" + video);
    if (!picture) {
        if (vorn::gDeveloperMode)
            ShowContentError("GuiVideoButton: no preview picture for " + video);
        return;
    }
    mPreview = new Zeth::SGxVecGroup;
    // Centred on the button, so its size and scene must be loaded before: a 200 by 150 button puts
    // the picture at 100, 75.
    mPreview->AddChild(new Zeth::SGxPosition(
        Vector3 { mWidth / 2.0f, mHeight / 2.0f, -100.0f }, new Zeth::SGxSprite(picture)));
    if (mMain)
        mPreview->AddChild(mMain);
    BindAnimations(*mPreview);
}

void GuiVideoButton::Draw(Quodle::Graphics& g)
{
    if (!mPreview) {
        GuiNodeButton::Draw(g);
        return;
    }
    Zeth::DrawNodeTree(*this, &g, mPreview.get());
    DrawDeveloperOverlay(g);
}
