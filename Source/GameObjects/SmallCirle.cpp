/*
 * Draws one ring circle from up to three sprites that share a place, alpha and scale. Place stores
 * the ring's values, and accept builds the images the first time the circle is visited while
 * visible. SetFound and ReleaseImages drop them, so the next such visit builds them anew.
 */
#include "GameObjects/SmallCirle.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_zeth/sg/SGxVisitor.h"

#include <algorithm>

namespace {

// The pieces lie in front of one another: picture, frame, mark.
constexpr float kLayerStep = 0.01f;

} // namespace

RingSprite::RingSprite(const boost::intrusive_ptr<Quodle::Image>& image, float depth)
{
    // The colour and scale are made along with the sprite, so a sprite check covers all three.
    if (!image)
        return;
    sprite = new Zeth::SGxSprite(image);
    sprite->position.z = depth;
    colour = new Zeth::SGxSpriteColor;
    scale = new Zeth::SGxSpriteScale;
    sprite->AddParam(colour);
    sprite->AddParam(scale);
}

void RingSprite::Place(float x, float y, int alpha, float factor)
{
    if (!sprite)
        return;
    sprite->position.x = x;
    sprite->position.y = y;
    // The ring's opening comes in as alpha and is held to 0 to 255.
    colour->colour.alpha = std::clamp(alpha, 0, 255);
    scale->x = factor;
    scale->y = factor;
}

int RingSprite::Width() const
{
    return sprite ? sprite->GetCelWidth() : 0;
}

boost::intrusive_ptr<Quodle::Image> RingSprite::Resource(const char* id)
{
    Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
    return resources ? resources->GetImage(id) : nullptr;
}

void SmallCirle::accept(Zeth::SGxVisitor& visitor)
{
    if (visibility <= 0.0f)
        return;
    if (!imagesBuilt)
        BuildImages();
    for (RingSprite& piece : mCircle)
        piece.sprite->accept(visitor);
    if (mMark.sprite)
        mMark.sprite->accept(visitor);
}

void SmallCirle::SetFound(bool value)
{
    if (found == value)
        return;
    found = value;
    // The picture and the mark change with the look.
    ReleaseImages();
}

bool SmallCirle::Stands(const nstd::string& itemName) const
{
    return std::find(items.begin(), items.end(), itemName) != items.end();
}

void SmallCirle::Place(float newX, float newY, float opening, float newScale)
{
    x = newX;
    y = newY;
    visibility = opening;
    scale = newScale;
    if (visibility > 0.0f)
        PlaceImages();
}

void SmallCirle::ReleaseImages()
{
    mCircle.clear();
    mMark = RingSprite();
    imagesBuilt = false;
}

void SmallCirle::BuildImages()
{
    // Set even when pictures are missing, so that they are not requested again at every visit.
    imagesBuilt = true;
    for (const boost::intrusive_ptr<Quodle::Image>& image :
        { Quodle::Image::Get(picturePath + (found ? "_bc" : "_b")),
            RingSprite::Resource(alternate ? "IMAGE_MENU_CIRCLE_SMALL_ALT" : "IMAGE_MENU_CIRCLE_SMALL") }) {
        // Each piece stands 0.01 less deep than the one before: at depth 5 the picture is at 5,
        // the frame at 4.99 and the mark at 4.98. Without a picture the frame moves up to 5.
        RingSprite piece(image, depth - kLayerStep * static_cast<float>(mCircle.size()));
        // Only pieces with a sprite are kept; accept relies on this and does not check them, while
        // the mark may be null.
        if (piece.sprite)
            mCircle.push_back(piece);
    }
    if (found)
        mMark = RingSprite(RingSprite::Resource(alternate ? "IMAGE_MENU_FOUND_ALT" : "IMAGE_MENU_FOUND"), depth - 2 * kLayerStep);
    // Place may have run before there were images, so its stored values are applied now.
    PlaceImages();
}

void SmallCirle::PlaceImages()
{
    const int alpha = static_cast<int>(visibility);
    for (RingSprite& piece : mCircle)
        piece.Place(x, y, alpha, scale);
    mMark.Place(x, y, alpha, scale);
}
