#pragma once

// One circle of a key object's ring: the picture of the item it waits for in a small frame, and a
// found mark once the item has been placed. Its images are made on the first showing and follow
// the ring's opening (alpha) and swing (position, scale).

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxSpriteColor.h"
#include "vorn/_zeth/sg/SGxSpriteScale.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

// A sprite that fades and scales: the big circle and the pieces of each small circle.
struct RingSprite {
    // Null sprite when the image is missing.
    RingSprite() = default;
    RingSprite(const boost::intrusive_ptr<Quodle::Image>& image, float depth);

    void Place(float x, float y, int alpha, float scale);
    // The cel width; 0 without an image.
    int Width() const;
    // An image of the resource manifest; null when missing.
    static boost::intrusive_ptr<Quodle::Image> Resource(const char* id);

    boost::intrusive_ptr<Zeth::SGxSprite> sprite;
    boost::intrusive_ptr<Zeth::SGxSpriteColor> colour;
    boost::intrusive_ptr<Zeth::SGxSpriteScale> scale;
};

class SmallCirle : public Zeth::SGxNode {
public:
    // Nothing is drawn or visited while the circle is not visible at all.
    void accept(Zeth::SGxVisitor& visitor) override;

    // Changes the look: a found circle shows the given picture and the found mark.
    void SetFound(bool value);
    bool IsFound() const { return found; }
    bool Stands(const nstd::string& itemName) const;
    // Passes the ring's values to the images.
    void Place(float x, float y, float opening, float scale);
    // Drops the images; the next showing makes them again.
    void ReleaseImages();
    bool HasImages() const { return imagesBuilt; }

    vorn::vector<nstd::string> items;
    bool alternate = false;
    // The level folder and the item's "path": "_b" and "_bc" name the pictures.
    nstd::string picturePath;
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    float visibility = 0.0f;
    float scale = 1.0f;

private:
    void BuildImages();
    void PlaceImages();

    bool found = false;
    bool imagesBuilt = false;
    vorn::vector<RingSprite> mCircle;
    RingSprite mMark;
};

using SmallCirlePtr = boost::intrusive_ptr<SmallCirle>;
