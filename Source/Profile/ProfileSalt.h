#pragma once

// The salt that signs player profiles. It comes from the application property
// "ProfileSignatureSalt"; properties that name none (or an empty one) sign with the game's own
// default, so that the game and the profile signer always agree. Neither ever logs or shows it.

#include "vorn/core/String.h"

namespace vorn {
class AppProps;
}

// The salt that the properties give; the default when there are none.
nstd::string ProfileSalt(const vorn::AppProps* props);
