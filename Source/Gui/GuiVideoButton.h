#pragma once

// A button of the video menu: its scene over a still picture of its video.

#include "Gui/GuiNodeButton.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"

class GuiVideoButton : public GuiNodeButton {
public:
    using GuiNodeButton::GuiNodeButton;

    // The picture "pxs/previews/" + the video's name behind the button's scene.
    void SetPreview(const nstd::string& video);
    void Draw(Quodle::Graphics& g) override;

private:
    boost::intrusive_ptr<Zeth::SGxVecGroup> mPreview;
};
