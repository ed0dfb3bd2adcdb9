#pragma once

// A group that holds particle-system nodes; finished systems leave it as they are drawn.

#include "vorn/_zeth/sg/SGxVecGroup.h"

namespace Zeth {

class particle_system_manager : public SGxVecGroup { };

} // namespace Zeth
