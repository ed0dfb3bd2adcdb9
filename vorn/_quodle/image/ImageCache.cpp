/*
 * Shares loaded pictures by path through a search tree whose nodes sit inside the images
 * themselves. GetCached looks a path up, loads the file on a miss and inserts the result, all
 * under one hold of the lock, so a second thread asking for the same path waits and then finds the
 * picture.
 */
#include "vorn/_quodle/image/ImageCache.h"

#include "vorn/_quodle/image/ImageLib.h"
#include "vorn/core/Path.h"

namespace Quodle {

namespace {

nstd::AATree& Tree()
{
    // Never deleted, so images that die during static destruction can still be unlinked.
    static nstd::AATree* tree = new nstd::AATree;
    return *tree;
}

} // namespace

Image* ImageCache::OwnerOf(nstd::AATree::Node* node)
{
    // Valid because Insert links nothing but the mCacheNode of an image.
    return static_cast<Image::CacheNode*>(node)->owner;
}

Image* ImageCache::Find(const char* path)
{
    nstd::AATree::Node* node = Tree().Root();
    while (node != nullptr) {
        Image* image = OwnerOf(node);
        int order = vorn::PathCompare(path, image->mPath.c_str());
        if (order == 0)
            return image;
        node = order < 0 ? node->left : node->right;
    }
    return nullptr;
}

void ImageCache::Insert(Image* image)
{
    nstd::AATree::Node* parent = nullptr;
    int side = nstd::AATree::Left;
    for (nstd::AATree::Node* node = Tree().Root(); node != nullptr;) {
        parent = node;
        // With root "c" and left child "a", "b" goes left, then right, and ends as the right child
        // of "a".
        side = vorn::PathCompare(image->mPath.c_str(), OwnerOf(node)->mPath.c_str()) < 0
            ? nstd::AATree::Left
            : nstd::AATree::Right;
        node = side == nstd::AATree::Left ? node->left : node->right;
    }
    Tree().InsertFixup(parent, side, &image->mCacheNode);
    image->mCacheNode.inCache = true;
}

void ImageCache::Remove(Image* image)
{
    // Lets an image that GetCached has already displaced be removed again without harm.
    if (!image->mCacheNode.inCache)
        return;
    Tree().Erase(&image->mCacheNode);
    image->mCacheNode.inCache = false;
}

boost::intrusive_ptr<Image> Image::GetCached(
    const nstd::string& path, bool* loaded, unsigned flags, const nstd::string& alphaPath, bool disk)
{
    bool loadedHere = false;
    bool& wasLoaded = loaded != nullptr ? *loaded : loadedHere;
    wasLoaded = false;

    // Keyed by the normal form, so that every spelling of one file shares one picture.
    const vorn::Path normal(path, disk);
    std::lock_guard guard(Lock());
    if (Image* cached = ImageCache::Find(normal.c_str())) {
        // A count of 0 means its last holder is destroying it: load a fresh copy instead.
        if (cached->RefCount() > 0)
            return cached;
        ImageCache::Remove(cached);
    }

    boost::intrusive_ptr<Image> image(new Image);
    // Bit 0 only asks for an alpha file, so it is not kept in the image.
    image->mFlags |= flags & ~1u;
    if (!ImageLib::LoadImage(image.get(), normal, (flags & 1) != 0, alphaPath))
        return nullptr;
    wasLoaded = true;
    // Must precede Insert, which orders by mPath.
    image->mPath = normal.Text();
    ImageCache::Insert(image.get());
    return image;
}

} // namespace Quodle
