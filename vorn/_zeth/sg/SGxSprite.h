#pragma once

// A drawable that shows one cel of an image centred on its position, optionally turned, scaled,
// tinted, tiled or cross-faded between two cels, as its params say.

#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/anim/PlayableActionId.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxRenderNode.h"
#include "vorn/_zeth/sg/SGxSpriteParam.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector3.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Zeth {

class SGxSprite : public SGxNode, public SGxRenderNode {
public:
    enum : std::uint32_t {
        kAdditive = 1, // drawn in draw mode 1
        kHidden = 4,
    };

    explicit SGxSprite(const boost::intrusive_ptr<Quodle::Image>& image);
    SGxSprite(Quodle::Image* image, unsigned, bool additive);
    // Detaches and releases every param.
    ~SGxSprite() override;
    SGxSprite(const SGxSprite&) = delete;
    SGxSprite& operator=(const SGxSprite&) = delete;

    void accept(SGxVisitor& visitor) override;
    virtual void GetPosition(Vector3& out) { out = position; }
    void render(vorn::Render& render, const SGxDrawItem& item) override;

    // Shows the first cel of the new image.
    void SetImage(const boost::intrusive_ptr<Quodle::Image>& newImage);
    int GetCelWidth() const;
    int GetCelHeight() const;
    int GetCelCount() const;
    Quodle::TRect<int> GetCelRect() const;

    void AddParam(const boost::intrusive_ptr<SGxSpriteParam>& param);
    void RemoveParam(const boost::intrusive_ptr<SGxSpriteParam>& param);
    void CollectParams(SpriteParamSet& set);
    // Moves the params by the step, then lets the play control pause, resume or rewind the image's
    // own frame animation.
    void UpdateParams(float step);

    std::uint32_t flags = 0;
    boost::intrusive_ptr<Quodle::Image> image;
    Quodle::Image::Frame frame;
    Vector3 position;
    float angle = 0.0f;
    DLinked<SGxSpriteParam> params;
    AnimatorOf<PlayableActionId> playControl;

private:
    void DrawTiled(vorn::Render& render, const SGxDrawItem& item, const SGxSpriteTiler& tiler);
    void DrawQuad(vorn::Render& render, const SGxDrawItem& item, float scaleX, float scaleY);
};

} // namespace Zeth
