/*
 * Reads the puzzle's settings from the archive and turns them into the form the pieces use. A
 * missing or bad number is reported and asks the game to quit, but reading goes on, so one load
 * can report several mistakes. The result is false after any of them.
 */
#include "GameObjects/JigsawPuzzleInfo.h"

#include "GameObjects/ContentErrors.h"
#include "GameObjects/GameEvents.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/IOArchive.h"
#include "vorn/_zeth/serial/SerializeValue.h"

namespace {

// A whole number of at least 1; 1 and false otherwise.
bool ReadPositive(VFS::IOArchive& archive, const char* name, std::int32_t& value)
{
    std::int32_t read = 0;
    bool good = VFS::SerializeAttrib(archive, name, read) && read >= 1;
    value = good ? read : 1;
    return good;
}

} // namespace

bool JigsawPuzzleInfo::Load(VFS::IOArchive& archive, const nstd::string& ownerName, const nstd::string& levelName)
{
    bool good = true;
    auto fail = [&](const char* what) {
        ShowContentError(ownerName + what);
        RequestGameQuit();
        good = false;
    };
    if (!ReadPositive(archive, "delta", delta))
        fail(": JigsawPuzzleMode -> delta is wrong");
    if (!ReadPositive(archive, "speed", speed))
        fail(": JigsawPuzzleMode -> speed is wrong");
    VFS::SerializeAttrib(archive, "auto_solve_obj_name", autoSolveObjName);
    autoSolveObjName = QualifyName(autoSolveObjName, levelName);
    nstd::string type;
    VFS::SerializeAttrib(archive, "type", type);
    // Any other word, or a missing type, means pieces do not turn.
    rotation = type == "rotation";
    if (!archive.Attrib("auto_solve_obj_pos") || !VFS::ReadTriple(archive.GetValueStream(), autoSolveObjPos))
        fail(": JigsawPuzzleMode -> auto_solve_obj_pos is wrong");
    if (VFS::SerializeAttrib(archive, "rect", rect)) {
        // The file gives the rectangle by its centre: 400, 300 with size 200 x 100 becomes the
        // corner 300, 250.
        rect.mX -= rect.mWidth / 2;
        rect.mY -= rect.mHeight / 2;
    } else {
        fail(": JigsawPuzzleMode -> rect is wrong");
    }
    return good;
}
