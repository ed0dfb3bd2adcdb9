/*
 * Runs the visual change between two levels as a small state machine. Start resets the last
 * change, copies the jump's settings, draws the old level into a picture and plays a random
 * footstep; Update moves the time on, and Draw turns it into a share from 0 to 1 that drives a
 * slide, a ripple or a zoom. A side from 1 to 4 takes precedence over the picture effects. Stop
 * ends the change and keeps the picture for the next one. The two widgets are held as plain
 * pointers, so they must outlive the change or Stop must come first.
 */
#include "Game/TransitionLevel.h"

#include "Settings/GameTunables.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/misc/Random.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/render/Transform2D.h"
#include "vorn/render/TriVertex.h"
#include "vorn/sound/SoundRegistry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

vorn::Render* CurrentRender()
{
    const Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance();
    return app ? app->mRender : nullptr;
}

void DrawAt(Quodle::Graphics& g, Quodle::Widget& level, const Quodle::TPoint<int>& offset)
{
    // The offset goes to a copy of the graphics, so g keeps its own translation for the other
    // level.
    Quodle::Graphics moved(g);
    moved.ExchangeTranslation(offset);
    level.Draw(moved);
}

void StopSound(vorn::sound::SoundInstancePtr& instance, vorn::sound::SoundPtr& sound)
{
    if (instance)
        instance->Stop();
    instance = vorn::sound::SoundInstancePtr();
    sound.reset();
}

} // namespace

TransitionLevel::TransitionLevel()
    : mSparePicture(NewPicture())
{
}

float TransitionLevel::DurationOf(const GameEvent_JumpLevel& jump)
{
    return jump.effect_time > 0.0f ? jump.effect_time : gGameTunables.TransitionLevelTime;
}

float TransitionLevel::Ease(float p)
{
    // Starts and ends slowly: 0.25 gives 0.125 * 1.25 = 0.156, 0.5 gives 0.5, and the ends 0 and 1
    // stay exact.
    return (p * p + p * p) * (1.5f - p);
}

void TransitionLevel::SlideOffsets(std::int32_t side, float p, Quodle::TPoint<int>& newLevel, Quodle::TPoint<int>& oldLevel)
{
    // The two levels move as one strip, a screen apart. For side 1 at half way the new level
    // stands at x = -512 and the old at 512. The casts cut toward zero, so a fraction makes the
    // levels overlap by a pixel and opens no gap: 100.5 pixels of travel put them at -923 and 100.
    const float e = Ease(p);
    const float w = static_cast<float>(kScreenWidth);
    const float h = static_cast<float>(kScreenHeight);
    newLevel = { 0, 0 };
    oldLevel = { 0, 0 };
    switch (side) {
    case 1:
        newLevel.mX = static_cast<int>(e * w - w);
        oldLevel.mX = static_cast<int>(e * w);
        break;
    case 2:
        newLevel.mY = static_cast<int>(e * h - h);
        oldLevel.mY = static_cast<int>(e * h);
        break;
    case 3:
        newLevel.mX = static_cast<int>(w - e * w);
        oldLevel.mX = static_cast<int>(-e * w);
        break;
    case 4:
        newLevel.mY = static_cast<int>(h - e * h);
        oldLevel.mY = static_cast<int>(-e * h);
        break;
    default:
        break;
    }
}

void TransitionLevel::Ripple(
    vorn::TriVertex* vertices, int columns, int rows, float centreX, float centreY, float t, bool strong)
{
    // The added 2 keeps the amplitude from ever reaching zero, so the grid bends even at t = 0.
    const float amplitude
        = strong ? std::fabs(std::sin(t * 0.01f) * 200.0f) + 2.0f : std::fabs(std::sin(t * 0.6f) * 20.0f) + 2.0f;
    for (int i = 0; i <= rows; ++i) {
        for (int j = 0; j <= columns; ++j) {
            vorn::TriVertex& vertex = vertices[i * (columns + 1) + j];
            const float dx = static_cast<float>(j) - centreX;
            const float dy = static_cast<float>(i) - centreY;
            // Distances are counted in cells; the 0.1 keeps the division below from failing on a
            // vertex that lies exactly at the centre.
            const float d = std::sqrt(dx * dx + dy * dy) + 0.1f;
            // The border vertices stay in place, so the bent picture still reaches the edges of
            // its area.
            if (j >= 1 && j < columns && i >= 1 && i < rows) {
                // Dividing by d makes dx and dy nearly a unit direction, so a vertex moves by at
                // most the amplitude, toward the centre or away from it.
                const float a = std::cos(d * 0.6f + t * 10.0f) * amplitude / d;
                vertex.x += a * dx;
                vertex.y += a * dy;
            }
            const float wave = std::cos(t * 9.0f - d * 1.2f);
            // The cosine keeps the grey from 46 to 254 when strong and from 146 to 254 otherwise,
            // so it fits a byte and cannot spill into its neighbours.
            const auto grey = static_cast<std::uint32_t>(
                static_cast<int>(strong ? wave * 104.0f + 150.0f : wave * 54.0f + 200.0f));
            // The alpha byte is kept, as it carries the fade of the whole grid.
            vertex.color = (vertex.color & 0xFF000000u) | grey << 16 | grey << 8 | grey;
        }
    }
}

void TransitionLevel::Start(
    Quodle::Widget* from, Quodle::Widget* to, const vorn::vector<nstd::string>& steps, const GameEvent_JumpLevel& jump)
{
    // Stopping first hands the picture of a change still under way back as the spare, which
    // TakePicture then reuses.
    Stop();
    mRunning = true;
    mSide = jump.side;
    mDuration = DurationOf(jump);
    mPivot = jump.pivot;
    mZoomEnd = gGameTunables.TransitionScalePivate;
    mKind = jump.effect;
    mEffectPoint = jump.effect_pos;
    mStrong = jump.effect_modify_type == GameEvent_JumpLevel::kModifyB;
    mFrom = from;
    mTo = to;
    // Without both levels and a render no picture is taken and Draw shows nothing, but the time
    // still runs and the footstep still plays.
    if (mFrom && mTo && CurrentRender()) {
        if (!TakePicture(*mFrom)) {
            Stop();
            return;
        }
        // DrawRipple relies on this mesh; it is made only after the picture succeeded, so a ripple
        // with a picture has its mesh too.
        if (mKind == GameEvent_JumpLevel::kScreenWithAdd) {
            mMesh = std::make_unique<vorn::Grid2dMesh>();
            mMesh->Resize(kRippleColumns, kRippleRows, { 0, 0, kScreenWidth, kScreenHeight });
        }
    }
    // The last jump's sound is cut off even when this jump plays none.
    StopSound(mJumpInstance, mJumpSound);
    // The check for an empty list also keeps the upper bound of the random index from becoming -1.
    if (jump.play_jump_sound && !steps.empty()) {
        const nstd::string& path = steps[static_cast<std::size_t>(vorn::RandomInt(0, static_cast<int>(steps.size()) - 1))];
        mJumpSound = vorn::sound::GetSound(path.c_str(), vorn::sound::Sound::kEffects);
        mJumpInstance = mJumpSound ? mJumpSound->NewInstance() : vorn::sound::SoundInstancePtr();
        if (mJumpInstance) {
            mJumpInstance->mVolume = 1.0f;
            mJumpInstance->Play(0.0f, false);
        }
    }
}

boost::intrusive_ptr<Quodle::Image> TransitionLevel::NewPicture()
{
    // Drawn straight into its texture, which no device restore may throw away: the image holds
    // no pixels of its own.
    boost::intrusive_ptr<Quodle::Image> picture(new Quodle::Image);
    picture->SetSize(kScreenWidth, kScreenHeight, Quodle::Image::PFxRGBA);
    picture->mFlags |= Quodle::Image::kRenderTarget;
    return picture;
}

bool TransitionLevel::TakePicture(Quodle::Widget& level)
{
    vorn::Render* render = CurrentRender();
    // The spare is moved out, so when the scene cannot begin it is released here and the next
    // attempt makes a new picture.
    const boost::intrusive_ptr<Quodle::Image> picture
        = mSparePicture ? std::move(mSparePicture) : NewPicture();
    if (!render->BeginScene(picture.get(), 0xFF000000u))
        return false;
    {
        // The inner scope ends the Graphics before the scene it draws into is closed.
        Quodle::Graphics g(render);
        level.Draw(g);
    }
    render->EndScene(nullptr);
    mPicture = picture;
    return true;
}

bool TransitionLevel::Update(float seconds)
{
    if (!mRunning) {
        Stop();
        return false;
    }
    // Ends on the first update after the time is up; a duration of nothing ends at once.
    if (mTime >= mDuration) {
        Stop();
        return false;
    }
    // The time stops exactly at the duration, so the end state can still be drawn: with a duration
    // of 1 and steps of 0.4 it goes 0.4, 0.8, 1, and the fourth update returns false.
    mTime = std::clamp(mTime + seconds, 0.0f, mDuration);
    if (mJumpInstance && !mJumpInstance->IsPlaying())
        StopSound(mJumpInstance, mJumpSound);
    return true;
}

void TransitionLevel::Draw(Quodle::Graphics& g)
{
    if (!mRunning || !mFrom || !mTo)
        return;
    // A duration of nothing is over at once.
    const float p = mDuration > 0.0f ? mTime / mDuration : 1.0f;
    if (mSide >= 1 && mSide <= 4) {
        Quodle::TPoint<int> newOffset;
        Quodle::TPoint<int> oldOffset;
        SlideOffsets(mSide, p, newOffset, oldOffset);
        DrawAt(g, *mTo, newOffset);
        DrawAt(g, *mFrom, oldOffset);
    } else if (mPicture && mKind == GameEvent_JumpLevel::kScreenWithAdd) {
        DrawRipple(g, p);
    } else if (mPicture) {
        DrawZoom(g, p);
    }
}

void TransitionLevel::DrawZoom(Quodle::Graphics& g, float p)
{
    const float scale = 1.0f + (mZoomEnd - 1.0f) * p;
    // The old level's picture goes from opaque to fully transparent; at half way the alpha is 255
    // - 127 = 128.
    const int alpha = 255 - static_cast<int>(p * 255.0f);
    // The shift holds the pivot still while the picture grows around it: for a pivot x of 512 and
    // a scale of 1.5 it is -256, and 512 * 1.5 - 256 is 512 again.
    const Vector3 shift { mPivot.x - mPivot.x * scale, mPivot.y - mPivot.y * scale, 0.0f };
    Quodle::Graphics faded(g);
    faded.SetColor({ 255, 255, 255, alpha });
    faded.DrawImageTransformed(mPicture.get(), Transform2D::Scale(shift, scale, scale), false);
}

void TransitionLevel::DrawRipple(Quodle::Graphics& g, float p)
{
    constexpr float kTwoThirds = 2.0f / 3.0f;
    float t;
    int alpha;
    // The wave time runs from 0 to 1 over the first two thirds at full opacity, then from 0 to 1
    // again while the picture fades. A share of 0.5 gives t = 0.75, and 5/6 gives t = 0.5 with an
    // alpha of 127.
    if (p <= kTwoThirds) {
        t = p * 3.0f * 0.5f;
        alpha = 255;
    } else {
        t = (p - kTwoThirds) * 3.0f;
        alpha = static_cast<int>(255.0f - t * 255.0f);
    }
    mMesh->mRed = 255;
    mMesh->mGreen = 255;
    mMesh->mBlue = 255;
    mMesh->mAlpha = alpha;
    vorn::TriVertex* vertices = mMesh->Vertices();
    // Ripple adds to the positions it finds, so the vertices are laid out afresh each frame;
    // otherwise the bends would pile up.
    mMesh->Update(vertices, mMesh->Area());
    // The picture's texture may be larger than the picture (a power-of-two size), so the grid's
    // coordinates of 0 to 1 over the texture would show only part of it: each vertex takes the
    // picture pixel under it instead, which the render scales to the texture.
    for (int i = 0; i <= kRippleRows; ++i) {
        for (int j = 0; j <= kRippleColumns; ++j)
            vertices[i * (kRippleColumns + 1) + j].tex0 = vorn::TriVertex::PackPixel(
                static_cast<unsigned>(j * kScreenWidth / kRippleColumns), static_cast<unsigned>(i * kScreenHeight / kRippleRows));
    }
    // The effect point goes from screen pixels to cells, the unit Ripple measures in: (512, 384)
    // becomes (16, 12).
    const float centreX = static_cast<float>(mEffectPoint.mX) * (1.0f / kScreenWidth) * kRippleColumns;
    const float centreY = static_cast<float>(mEffectPoint.mY) / kScreenHeight * kRippleRows;
    Ripple(vertices, kRippleColumns, kRippleRows, centreX, centreY, t, mStrong);
    g.Apply();
    g.GetRender().DrawPrimitive(
        mPicture.get(), mMesh->Code() | vorn::Render::kPixelUV0, mMesh->VertexCount(), vertices);
    g.Unapply();
}

void TransitionLevel::Stop()
{
    // Update calls Stop on idle frames too, so the images are restored only when a change was
    // really running.
    if (mRunning) {
        if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
            app->RestoreImages();
    }
    mTime = 0.0f;
    mRunning = false;
    mFrom = nullptr;
    mTo = nullptr;
    // Without the check an empty picture would overwrite the spare. The jump sound is left alone
    // here, so one longer than the change plays on.
    if (mPicture)
        mSparePicture = std::move(mPicture);
    mKind = GameEvent_JumpLevel::kNoEffect;
    mMesh.reset();
}
