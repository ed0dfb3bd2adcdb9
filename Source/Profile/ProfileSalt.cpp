#include "Profile/ProfileSalt.h"

#include "Profile/ProfileManager.h"

#include "vorn/_zeth/serial/AppProps.h"

namespace {

// What properties without a salt of their own sign with.
constexpr const char* kDefaultSalt = "tesk4093Lanternmoss";

} // namespace

nstd::string ProfileSalt(const vorn::AppProps* props)
{
    nstd::string salt = props ? props->GetString(ProfileManager::kSaltProperty) : nstd::string();
    return salt.empty() ? nstd::string(kDefaultSalt) : salt;
}
