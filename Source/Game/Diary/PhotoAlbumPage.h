#pragma once

// A page of the photo album: the thumbnails of the player's photos in the album page's frames; a
// click on one shows the photo itself.

#include "Game/Diary/Page.h"

class PhotoAlbumPage : public Page {
public:
    struct Photo {
        nstd::string thumbnail; // disk paths in the player's folder
        nstd::string photo;
        Quodle::TRect<int> rect; // relative to the page's centre
    };

    // group: the thumbnails' sprites and then the album page's object.
    PhotoAlbumPage(const Zeth::SGxNodePtr& group, const vorn::vector<Photo>& photos);

    BigImage HitObject(int x, int y) const override;

    const vorn::vector<Photo>& Photos() const { return mPhotos; }

private:
    vorn::vector<Photo> mPhotos;
};
