#pragma once

// One entry of a location's belt-pack catalogue: an item the bar can hold, its picture, its name,
// how many pieces make it whole, and the item it is a part of.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace VFS {
class IOArchive;
}

class NewBeltPackItemInfo : public Zeth::GCRefable {
public:
    // The current "Item" element's attributes, "location" aside.
    void Read(VFS::IOArchive& archive);

    bool IsJumpItem() const { return !level_path.empty(); }

    nstd::string path; // the item's object, relative to the belt pack's folder, without ".xml"
    nstd::string id;
    nstd::string child; // the id of the item this one is a part of
    nstd::string tooltip; // a key of the location's texts until the catalogue is loaded
    nstd::string level_path; // a jump item takes the player to this level
    nstd::string location;
    std::int32_t count = 1; // pieces that make the item whole
    std::uint8_t die1by1 = 0; // using the item takes one piece
    std::uint8_t sound_born = 0;
    std::int32_t partsNeeded = 0; // catalogue items that are parts of this one
    std::int32_t mergeTarget = -1; // catalogue index of the item this one is a part of
};

using NewBeltPackItemInfoPtr = boost::intrusive_ptr<NewBeltPackItemInfo>;
