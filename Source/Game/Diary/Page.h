#pragma once

// A page of the diary: a scene object laid on one half of the open book over the double-page
// background, with hot spots that show a big picture or object over the book when clicked, and
// the times at which its animations stand, which the player's profile keeps.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector.h"

#include <boost/intrusive_ptr.hpp>

class StringTable;

namespace VFS {
class IOArchive;
}
namespace vorn {
class Render;
}

class Page : public Zeth::GCRefable {
public:
    struct HotSpot {
        bool hover = false;
        bool do_big_image_offset = false;
        nstd::string id;
        nstd::string image;
        Quodle::TRect<int> rect; // relative to the page
    };

    struct AnimState {
        nstd::string name; // the path of an animation node in the page object
        float time = 0.0f;
    };

    // What a click on the page shows over the book.
    struct BigImage {
        nstd::string path; // empty: nothing
        bool object = false; // a scene object file (path + ".xml"), else an image
        bool doOffset = false;
        bool disk = false; // a file of the player's folder, not of the game's data
    };

    // The object file at path; its texts are filled from the table when there is one.
    Page(const nstd::string& name, const nstd::string& path, const StringTable* table);

    // Point relative to the page.
    virtual BigImage HitObject(int x, int y) const;
    // Draws the placed page with the drawing origin at the page's top left corner; its animations
    // advance by step seconds.
    void Draw(vorn::Render& render, float step) const;

    // Without a background or an object nothing is placed, and the page draws nothing.
    void Place(const Quodle::TRect<int>& rect, int offset, const Zeth::SGxNodePtr& background);

    void SetAnimState(const nstd::string& name, float time);
    void ApplyAnimStates();
    const vorn::vector<AnimState>& AnimStates() const { return mAnimStates; }
    void SetAnimStates(const vorn::vector<AnimState>& states) { mAnimStates = states; }

    void AddHotSpot(const HotSpot& spot) { mHotSpots.push_back(spot); }
    // Marks the hot spots that hold the point and clears the others (the developer overlay shows
    // them).
    void MarkHotSpots(int x, int y);
    void ClearMarks();
    const vorn::vector<HotSpot>& HotSpots() const { return mHotSpots; }

    const nstd::string& Name() const { return mName; }
    const Quodle::TRect<int>& Rect() const { return mRect; }
    const Zeth::SGxNodePtr& Object() const { return mObject; }

protected:
    Page(const nstd::string& name, const Zeth::SGxNodePtr& object);

    // Left and top edges inside, right and bottom ones outside.
    static bool Holds(const Quodle::TRect<int>& r, int x, int y)
    {
        return x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
    }

private:
    vorn::vector<HotSpot> mHotSpots;
    vorn::vector<AnimState> mAnimStates;
    Quodle::TRect<int> mRect;
    nstd::string mName;
    int mOffset = 0;
    Zeth::SGxNodePtr mObject;
    Zeth::SGxNodePtr mPlaced;
};

using PagePtr = boost::intrusive_ptr<Page>;

// The folder of the diary's description, pages and pictures.
inline constexpr const char* kDiaryFolder = "locations/!Diary/";

// Reads the "Page" children of the archive's current element into list; names get the prefix.
// A page without an object path is not made; a hot spot needs an id and a readable "rect".
void ReadDiaryPages(VFS::IOArchive& archive, vorn::vector<PagePtr>& list, const nstd::string& prefix,
    const nstd::string& folder, const StringTable* table);
