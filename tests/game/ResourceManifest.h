#pragma once

// The data's resource manifest read and one of its groups loaded, as the loading thread does
// before the game's boards are built.

#include "vorn/_quodle/res/QuodleResourceManager.h"

#include <gtest/gtest.h>

namespace game_testing {

inline void LoadResourceGroup(const char* group)
{
    Quodle::ResourceManager* manager = Quodle::ResourceManager::Instance();
    ASSERT_TRUE(manager);
    Quodle::ResourceManager::ParseContext context;
    ASSERT_TRUE(manager->ParseResourceFile("properties\\resources.xml", context)) << context.mError.c_str();
    Quodle::ResourceManager::LoadingCursor cursor;
    ASSERT_TRUE(manager->LoadGroup(group, cursor)) << cursor.mError.c_str();
}

} // namespace game_testing
