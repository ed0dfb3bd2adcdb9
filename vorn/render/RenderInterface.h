#pragma once

// The engine's one drawing interface. Everything that reaches the screen becomes primitives handed
// to Draw with a parameter record that names the images and the material; around that the render
// keeps the current colour and draw mode, a stack of transforms, a stack of saved states with
// clip rectangles, the frame pacing settings and the letterbox that maps the game's logical screen
// onto the display.
//
// Only the thread that made the render draws. Image notifications from other threads are kept
// until the next BeginScene, so the textures are only ever touched by the drawing thread.

#include "compat/win32/WinTypes.h"
#include "vorn/_quodle/image/ImageListener.h"
#include "vorn/core/String.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TRect.h"
#include "vorn/render/RenderState.h"
#include "vorn/render/Transform2D.h"
#include "vorn/render/TriVertex.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Quodle {
class Image;
}

namespace vorn {

class Cursor;
class PropertyBag;
class TextureManager;
struct RenderBatch;

class Render : public Quodle::ImageListener, public RenderState {
public:
    using Rect = Quodle::TRect<int>;

    // Result codes of Init.
    enum Result : int {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_UNKNOWN = 7,
    };

    // Primitive code bits.
    enum : std::uint32_t {
        kKindMask = 0xF,
        kLines = 1,
        kLineStrip = 2,
        kFan = 5,
        kQuads = 6,
        kGrid = 7,
        kUseCurrentColor = 0x10,
        kModulateColor = 0x20,
        kUntextured = 0x40,
        kPixelUV0 = 0x300,
        kPixelUV1 = 0x400,
        kOpaque = 0x800,
    };

    static constexpr int kStackSize = 32;

    class Params;

    // Sets up the device for a batch and draws it. The render embeds the two materials; the device
    // implements them, and only the device flushes batches, so only it calls them.
    class Material {
    public:
        class Impl;
        virtual ~Material() = default;
        virtual void Setup(Render& render, const Params& params, const Material* previous) = 0;
        virtual void Draw(Render& render, const RenderBatch& batch, int vertexCount, int indexCount) = 0;
        virtual void Cleanup(Render& render) = 0;
    };
    // Two cels of one image blended by the params' colour (defined below, after the render).
    class Crossfade;

    // The draw parameters of one primitive.
    class Params {
    public:
        explicit Params(Material* material, Quodle::Image* image = nullptr);

        // Adds the second image (a cross-fade's second cel).
        void SetImage(Quodle::Image* second);
        void SetColor(const Zeth::Color& color);

        // Same flags, same device texture for every image, and the same colour when one is set.
        bool operator==(const Params& other) const;

        Material* mMaterial;
        Quodle::Image* mImages[2] = { nullptr, nullptr };
        std::uint32_t mDrawMode : 4 = 0;
        std::uint32_t mFiltering : 1 = 0;
        std::uint32_t mHasColor : 1 = 0;
        std::uint32_t mNumTexs : 2 = 0;
        std::uint16_t mTexIndex[2] = { 0, 0 }; // which texture of a split image, one per image
        std::uint32_t mColor = 0; // 0xAARRGGBB, valid with mHasColor
    };

    struct DisplayMode {
        int width = 0;
        int height = 0;
        int aspectX = 1;
        int aspectY = 1;

        static DisplayMode Of(int width, int height);
        bool SameAspect(const DisplayMode& other) const
        {
            return aspectX == other.aspectX && aspectY == other.aspectY;
        }
    };

    // What one frame cost the device, for the statistics overlay: the bytes of vertices and
    // indices handed to it and the area its triangles covered, in game screens.
    struct FrameStats {
        std::uint32_t bytes = 0;
        float fill = 0.0f;
    };

    struct StateEntry {
        Zeth::Color color;
        std::int32_t drawMode = 0;
        std::int32_t filtering = 0;
        int transformIndex = -1;
        Rect clip;
    };

    Render();
    ~Render() override;
    Render(const Render&) = delete;
    Render& operator=(const Render&) = delete;

    void OnDestroyed(Quodle::Image* image) override;
    void OnInvalidated(Quodle::Image* image) override;
    // Drops everything the texture manager holds for the image.
    virtual void ReleaseImageData(Quodle::Image* image);

    virtual int Init(HWND window, int width, int height, bool windowed, const PropertyBag* properties);
    virtual void Release();
    virtual bool BeginScene(Quodle::Image* target, std::uint32_t clearColor);
    // Bit 0 red, 1 green, 2 blue, 3 alpha.
    virtual void SetColorWriteMask(std::uint32_t ignored, std::uint32_t mask) = 0;
    virtual void SetClipRect(const Rect& rect) = 0;
    virtual void EndScene(Cursor* overlay);
    // Draws everything batched; with endFrame also finishes the frame.
    virtual void Flush(bool endFrame, Cursor* overlay) = 0;
    virtual void Draw(Params& params, std::uint32_t code, int count, const TriVertex* vertices) = 0;

    void DrawPrimitive(Quodle::Image* image, std::uint32_t code, int count, const TriVertex* vertices);

    void PushTransform(const Transform2D& transform);
    void PushTranslate(float x, float y);
    void PopTransform();
    void PushClip(const Rect& rect, Quodle::TPoint<int> offset = {});
    void PopClip();
    Zeth::Color SwapColor(const Zeth::Color& color);

    void DrawImageAt(Quodle::Image* image, int x, int y, const Rect& source);
    void DrawImageTransformed(Quodle::Image* image, const Rect* source, bool centred);
    void DrawImageRect(Quodle::Image* image, Quodle::TPoint<int> point, const Rect* source, bool mirror,
        const Rect* destination);
    static void MakeImageQuad(const Rect& source, TriVertex* quad, bool centred, Quodle::TPoint<int> point);

    static const char* ResultCodeName(int code);
    void UpdateViewport(bool modeChanged);
    // Windowed, the back buffer keeps the game's size whatever the window's: the window layer names
    // the part of it that is shown (source, the whole game screen, which is then also the game
    // viewport) and where that lands in the client area (destination).
    void SetPresentRects(const Rect& source, const Rect& destination);
    // The window's client area after a resize (windowed, the display is the client area).
    void SetDisplaySize(int width, int height);
    // Where the game viewport lands in the window's client area. BeginScene leaves it alone, so the
    // mouse can be mapped through it in the middle of a frame.
    const Rect& PresentedViewport() const { return mPresented; }
    // A point of the client area on the game screen, rounded as the widget manager maps the mouse,
    // so that the cursor is drawn where the widgets see it.
    Quodle::TPoint<int> ClientToGame(Quodle::TPoint<int> client) const;

    // The transform that vertices go through now: identity when none is pushed.
    const Transform2D& TopTransform() const;
    // The innermost saved state, or null when none is pushed.
    const StateEntry* TopState() const;
    int TransformIndex() const { return mTransformIndex; }
    int StateIndex() const { return mStateIndex; }

    TextureManager& Textures() { return *mTextureManager; }
    // True when the image's textures were made on this render's current device.
    bool HoldsTextures(const Quodle::Image& image) const;
    bool InScene() const { return mInScene; }
    Quodle::Image* SceneTarget() const { return mSceneTarget; }
    std::uint32_t FrameCounter() const { return mFrameCounter; }
    Material& DefaultMaterial();
    Material& CrossfadeMaterial();

    const DisplayMode& GameMode() const { return mGameMode; }
    const DisplayMode& DisplayModeInUse() const { return mDisplayMode; }
    const Rect& GameViewport() const { return mViewport; }
    const Rect& ViewportCopy() const { return mViewportCopy; }
    const Rect& ScaledViewport() const { return mScaledViewport; }
    Quodle::TPoint<int> MousePosition() const { return mMouse; }

    int MinFrameSleep() const { return mMinFrameSleep; }
    bool VSync() const { return mVSync; }
    bool Windowed() const { return mWindowed; }
    int FramePeriod() const { return mFramePeriod; }
    int InitCount() const { return mInitCount; }
    // The last frame presented.
    const FrameStats& LastFrameStats() const { return mLastStats; }
    // How long, in clock milliseconds, the last present of a frame took: mostly the wait for the
    // display's refresh with vertical sync on, for the loop's pace with it off; no work of the
    // frame's.
    std::uint32_t LastPresentMs() const { return mLastPresentMs; }
    // When the last frame presented reached the screen: with vertical sync on, the display's
    // refresh that showed it; otherwise the end of its present. What follows the present in the
    // frame (the loading throttle's sleep) is not between two frames a player sees.
    std::chrono::steady_clock::time_point LastShown() const { return mLastShown; }
    // The main loop's pacing with vertical sync off: while a period is set, each frame presented
    // waits until one period after the moment the one before was due (or went, when late), at
    // most 40 ms, as it would wait for the display's refresh with vertical sync on; frames are
    // shown a period apart whatever their work. 0 presents at once.
    void PacePresents(int periodMs) { mPacePeriod = periodMs; }
    // The memory the device offers for textures, in bytes; 0 when it does not tell.
    std::uint64_t VideoMemory() const { return mVideoMemory; }
    bool DeviceReady() const { return mDeviceReady; }
    const nstd::string& LastError() const { return mLastError; }

protected:
    void SetTextureManager(std::unique_ptr<TextureManager> manager);
    // Applies the image notifications that arrived from other threads.
    void ApplyForeignInvalidations();
    // Waits before a present for the pace the main loop asked.
    void WaitForPace();
    // The device counts what it was handed: bytes, and the pixels its triangles covered.
    void CountDrawn(std::uint32_t bytes, float pixels);
    bool OnRenderThread() const { return std::this_thread::get_id() == mThreadId; }

    Transform2D mTransforms[kStackSize];
    int mTransformIndex = -1;
    StateEntry mStates[kStackSize];
    int mStateIndex = -1;

    bool mInScene = false;
    Quodle::Image* mSceneTarget = nullptr;
    std::thread::id mThreadId;
    std::uint32_t mFrameCounter = 0;

    std::unique_ptr<TextureManager> mTextureManager;

    DisplayMode mGameMode;
    DisplayMode mDesktopMode;
    DisplayMode mDisplayMode;
    DisplayMode mFullScreenMode;
    Rect mSourceRect;
    Rect mDestRect;
    Rect mViewport;
    Rect mViewportCopy;
    Rect mScaledViewport;
    int mViewportArea = 0;
    Rect mPresented;

    Quodle::TPoint<int> mMouse;

    int mMinFrameSleep = 1;
    bool mVSync = true;
    bool mWindowed = true;
    int mFramePeriod = 10;
    int mInitCount = 0;
    std::uint32_t mLastPresentMs = 0;
    std::chrono::steady_clock::time_point mLastShown;
    int mPacePeriod = 0;
    std::chrono::steady_clock::time_point mPaceDue;
    bool mDeviceReady = false;
    nstd::string mLastError;
    std::uint64_t mVideoMemory = 0;

private:
    // The game viewport carried through the presentation from the back buffer onto the client area.
    void UpdatePresented();

    // The materials are stateless, so every render shares one of each.
    static Material::Impl sMaterial;
    static Crossfade sCrossfade;
    FrameStats mFrameStats;
    FrameStats mLastStats;
    std::mutex mForeignLock;
    std::vector<Quodle::Image*> mForeignInvalidations;
};

// Ordinary drawing: texture x diffuse on one stage.
class Render::Material::Impl : public Render::Material {
public:
    void Setup(Render& render, const Params& params, const Material* previous) override;
    void Draw(Render& render, const RenderBatch& batch, int vertexCount, int indexCount) override;
    void Cleanup(Render& render) override;
};

// Two cels of one image blended by the params' colour, channel by channel.
class Render::Crossfade : public Render::Material::Impl {
public:
    void Setup(Render& render, const Params& params, const Material* previous) override;
    void Cleanup(Render& render) override;
};

inline Render::Material& Render::DefaultMaterial() { return sMaterial; }
inline Render::Material& Render::CrossfadeMaterial() { return sCrossfade; }

} // namespace vorn
