#pragma once

// The camera of a location. Taking a photo runs a short sequence on screen (a white flash in and
// out, the photo shown until a click, then the photo flying to its place in the album), stores the
// photo and its thumbnail as PNG files in the player's folder, and remembers the photographed
// object so that it is not taken twice.

#include "Game/NodeAttachment.h"
#include "Game/PhotoSettings.h"

#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_zeth/sg/SGxWidget.h"

#include <memory>
#include <set>

class LocationBoard;
class Photo;

// The full-screen widget of the sequence: it takes the mouse while the sequence runs.
class Photo_Resident : public Zeth::SGxWidget<Quodle::Widget> {
public:
    explicit Photo_Resident(Photo& photo);

    void Draw(Quodle::Graphics& g) override;
    bool IsPointVisible(int x, int y) override;
    void MouseUp(int x, int y, int button, int clicks) override;

private:
    Photo& mPhoto;
};

class Photo {
public:
    enum Phase : std::int32_t { kIdle = 0, kFlashIn = 1, kFlashOut = 2, kShown = 3, kFlying = 4 };
    // How a photo is drawn: the composed photo, a prepared picture, or unscaled without decorations.
    enum Mode : int { kComposed = 0, kPrepared = 1, kPlain = 2 };

    static constexpr int kPhotoWidth = 512;
    static constexpr int kPhotoHeight = 384;
    static constexpr int kThumbWidth = 230;
    static constexpr int kThumbHeight = 174;

    explicit Photo(std::shared_ptr<const PhotoSettings> settings);
    ~Photo();

    // The prepared picture of the object: "locations/!Photo/photos/" + its name, else the path its
    // record names below "locations/!Photo/", else that path among the prepared pictures in
    // "locations/!Photo/photos/". Nothing when none exists, which is reported once for the object,
    // and nothing for an object already photographed.
    void TakeObjectPhoto(const nstd::string& name, const nstd::string& path);
    // The level's scene, taken at the end of the flash with hide detached, and kept in the album
    // under the subject's name (the level's): nothing when the album has it already.
    void TakeScenePhoto(const nstd::string& subject, Zeth::SGxNodePtr scene, std::shared_ptr<NodeAttachment> hide);
    bool HasPhoto(const nstd::string& name) const;
    void SavePhotoNames(const nstd::string& location);
    void RestorePhotos(LocationBoard* owner, const nstd::string& location);
    void DeleteAllPhotos();

    void Update(float dt);
    void Draw(Quodle::Graphics& g);
    void FinishShowing();

    static void DrawPhoto(const PhotoSettings& settings, Quodle::Graphics& g, Quodle::Image* image, int mode,
        float progress, const TVector2<float>& offset);

    std::int32_t GetPhase() const { return mPhase; }
    const std::set<std::int32_t>& NumbersInUse() const { return mNumbers; }
    const vorn::vector<nstd::string>& Names() const { return mNames; }
    Quodle::MemoryImage* PhotoImage() const { return mPhotoImage.get(); }
    Photo_Resident& Resident() { return *mResident; }

private:
    std::int32_t TakeNumber();
    // Composes the scene into a photo and its thumbnail and writes both files.
    void Store(Zeth::SGxNode& scene);
    vorn::Path PhotoFile(const vorn::Path& folder, std::int32_t number) const;
    bool FolderUsable() const;

    std::set<std::int32_t> mNumbers;
    std::int32_t mPhase = kIdle;
    float mElapsed = 0.0f;
    std::shared_ptr<const PhotoSettings> mSettings;
    boost::intrusive_ptr<Quodle::MemoryImage> mPhotoImage;
    Zeth::SGxNodePtr mScene;
    std::shared_ptr<NodeAttachment> mHide;
    bool mPremade = false;
    vorn::vector<nstd::string> mNames;
    // Objects whose prepared picture was found neither way and has been reported.
    std::set<nstd::string> mMissingPictures;
    boost::intrusive_ptr<Quodle::Image> mPremadeImage;
    boost::intrusive_ptr<Photo_Resident> mResident;
    LocationBoard* mOwner = nullptr;
};
