#pragma once

// The resource manifest's "Cursor" records: an image cursor animated over the cels of the image
// record that the path names, else a system cursor from the ".cur" or ".ani" file at the path, or,
// for a path "!ref:" + id, the cursor of another "Cursor" record.

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/render/Cursor.h"

class CursorRes : public Quodle::ResourceManager::BaseRes {
public:
    CursorRes();

    // The record type number, handed out when the shell's resource kinds register.
    static int TypeId();

    // The common attributes and "hotspot" as "x,y".
    bool Parse(Quodle::ResourceManager::ParseContext& context) override;
    bool Load(Quodle::ResourceManager::LoadingCursor& cursor) override;
    void Unload() override { mCursor = nullptr; }
    void GetValue(boost::any& value) const override { value = mCursor; }

    int mHotspotX = 0;
    int mHotspotY = 0;
    boost::intrusive_ptr<vorn::Cursor> mCursor;
};
