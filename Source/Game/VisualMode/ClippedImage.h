#pragma once

// A scene node that covers the level with a front image except where a mask around the cursor
// lets the scene through: the orb and the flash light. With the multiplying blend the part under
// the mask is a composed image, the front image lightened towards white where the mask is weak;
// the rest of the front image is drawn around it in four strips.

#include "gamelib/GameUpdate.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_zeth/sg/SGxUserNode.h"
#include "vorn/core/String.h"
#include "vorn/core/Subscriber.h"
#include "vorn/core/TRect.h"
#include "vorn/core/TVector2.h"

#include <boost/intrusive_ptr.hpp>
#include <boost/noncopyable.hpp>

#include <cstdint>

class ClippedImage : public Zeth::SGxUserNode,
                     public Zeth::Subscriber<gamelib::event::GameUpdate>,
                     private boost::noncopyable {
public:
    using ImagePtr = boost::intrusive_ptr<Quodle::MemoryImage>;

    static constexpr int kBlendNormal = 0;
    static constexpr int kBlendAdd = 1;
    static constexpr int kBlendMultiply = 3;
    // Where the mask waits while there is nothing to show.
    static constexpr float kParked = -500.0f;

    ClippedImage(const nstd::string& frontPath, const nstd::string& maskPath, int blend,
        const TVector2<float>& imagePosition, float depth);
    ~ClippedImage() override;

    void FollowMouse(const TVector2<float>& point);
    void Release();
    // Loads the front image and the mask again from their paths.
    void Reload();
    // Takes the two pictures (32-bit) and makes an output image of the mask's size.
    void SetImages(const ImagePtr& frontImage, const ImagePtr& maskImage);
    // Starts the fade that ends on (on) or off (off).
    void SetActive(bool on);
    // Writes the output image from the front image and the mask at the clip position.
    void Compose();
    // The mask's rectangle on the screen, centred on the clip position.
    Quodle::TRect<int> MaskRect() const;
    Quodle::TRect<int> FrontRect() const;

    void OnEvent(gamelib::event::GameUpdate& event) override;
    bool isVisible() override;
    void getPosition(Vector3& position) override;
    void render(vorn::Render& render, const Zeth::SGxDrawItem& item) override;

    ImagePtr front;
    ImagePtr mask;
    ImagePtr output;
    nstd::string frontPath;
    nstd::string maskPath;
    bool dirty = false;
    TVector2<float> clip { 512.0f, 384.0f };
    float depth = 0.0f;
    TVector2<float> clipTarget { 512.0f, 384.0f };
    TVector2<float> imagePosition { 512.0f, 384.0f };
    std::int32_t frontWidth = 0;
    std::int32_t frontHeight = 0;
    std::int32_t maskWidth = 0;
    std::int32_t maskHeight = 0;
    std::int32_t blend = kBlendNormal;
    bool active = false;
    bool followsMouse = true;
    float alpha = 255.0f;
    float fadeTime = 0.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    bool fadingOut = false;
    bool fadingIn = false;
    bool reload = false;

private:
    void Park();
    // Advances the running fade; true when it ended in this step.
    bool AdvanceFade(float step);
};

using ClippedImagePtr = boost::intrusive_ptr<ClippedImage>;
