/*
 * Points the global application info and properties at a temporary folder and the test salt, then
 * takes those globals down again.
 */
#include "ProfileTestEnv.h"

#include "Profile/ProfileManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/misc/AppProps.h"

namespace profile_samples {

ProfileTestEnv::ProfileTestEnv()
{
    vorn::AppInfo* info = vorn::AppInfo::Create();
    info->SetUserDataFolder(vorn::Path(mDir.path().c_str(), true));
    info->SetTitle("Korvane");
    vorn::AppProps::Create()->Props()[ProfileManager::kSaltProperty] = nstd::string(kSalt);
}

// The members outlive this body, so mDir still exists while the manager and the properties are
// torn down.
ProfileTestEnv::~ProfileTestEnv()
{
    ProfileManager::Destroy();
    vorn::AppProps::Destroy();
    vorn::AppInfo::Destroy();
}

std::vector<std::string> ProfileTestEnv::Messages() const
{
    std::vector<std::string> texts;
    for (const auto& box : mBoxes.boxes())
        texts.push_back(box.text);
    return texts;
}

} // namespace profile_samples
