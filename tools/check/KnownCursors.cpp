#include "tools/check/KnownCursors.h"

#include "tools/check/Findings.h"

#include "vorn/_quodle/app/CursorNames.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"

#include <algorithm>
#include <vector>

namespace content {

KnownCursors::KnownCursors()
{
    Quodle::ResourceManager* manager = Quodle::ResourceManager::Create();
    Quodle::ResourceManager::ParseContext context;
    // A manifest that does not read is the manifest check's to report.
    if (manager->ParseResourceFile("properties\\resources.xml", context)) {
        if (const Quodle::ResourceManager::Group* group = manager->FindGroup("Cursors")) {
            // As the game loads the group: a record of a built-in cursor's name takes that cursor's
            // place, any other name is added once.
            for (const auto& record : group->mResources) {
                if (Quodle::CursorIndexAmong(record->mId.c_str(), mCustom) == -1)
                    mCustom.push_back(record->mId);
            }
        }
    }
    Quodle::ResourceManager::Destroy();
}

bool KnownCursors::Named(const char* name) const
{
    return Indexed(Quodle::CursorIndexAmong(name, mCustom));
}

bool KnownCursors::Indexed(int index) const
{
    return index >= 0 && index <= LastIndex();
}

std::string KnownCursors::CustomNames() const
{
    std::vector<std::string> names;
    for (const nstd::string& name : mCustom)
        names.emplace_back(name.c_str());
    return Listed(names);
}

int KnownCursors::LastIndex() const
{
    // A custom cursor past the slots has nowhere to go.
    return std::min(Quodle::kBuiltInCursors + static_cast<int>(mCustom.size()),
               Quodle::QuodleAppBase::kCursorSlots)
        - 1;
}

} // namespace content
