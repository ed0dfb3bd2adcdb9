/*
 * Finds the album photo under a click by testing the photos in list order, so the first match
 * wins.
 */
#include "Game/Diary/PhotoAlbumPage.h"

PhotoAlbumPage::PhotoAlbumPage(const Zeth::SGxNodePtr& group, const vorn::vector<Photo>& photos)
    : Page(nstd::string(), group)
    , mPhotos(photos)
{
}

// Photos are pictures whatever their names say.
Page::BigImage PhotoAlbumPage::HitObject(int x, int y) const
{
    // Photos count from the page's centre: on a page 400 wide, x 250 becomes 50.
    const int px = x - Rect().mWidth / 2;
    const int py = y - Rect().mHeight / 2;
    for (const Photo& photo : mPhotos) {
        if (Holds(photo.rect, px, py))
            return { photo.photo, false, false, true };
    }
    return {};
}
