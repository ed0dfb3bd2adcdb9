#pragma once

// The settings of a level's jigsaw puzzle ("JigsawPuzzleMode"): how close a piece must come to
// snap, how fast pieces move, the piece that solves the puzzle by itself, the puzzle's area and
// whether pieces turn.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TRect.h"
#include "vorn/core/Vector3.h"

#include <cstdint>

namespace VFS {
class IOArchive;
}

class JigsawPuzzleInfo : public Zeth::GCRefable {
public:
    // A setting the puzzle cannot run with is reported under the owner's name and ends the game;
    // delta and speed then stay at 1, so nothing divides by 0 meanwhile.
    bool Load(VFS::IOArchive& archive, const nstd::string& ownerName, const nstd::string& levelName);

    // The level's jigsaw pieces, counted by the object factory.
    std::int32_t pieceCount = 0;
    std::int32_t delta = 1;
    std::int32_t speed = 1;
    nstd::string autoSolveObjName;
    Vector3 autoSolveObjPos;
    // Top-left corner and size.
    Quodle::TRect<int> rect;
    bool rotation = false;

    // While the puzzle solves itself: the pieces brought to their places so far. It belongs to
    // this puzzle alone, so that a puzzle left during its solving counts nothing into another.
    std::int32_t placed = 0;
};
