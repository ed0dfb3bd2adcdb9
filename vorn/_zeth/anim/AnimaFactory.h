#pragma once

// Animas are made from the type tag that files give them. Further factories join the chain by
// saving the hook's current value as their next factory and storing themselves in the hook during
// static initialisation.

#include "vorn/_zeth/anim/AbstractAnima.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

using AnimaFactoryFn = boost::intrusive_ptr<AbstractAnima> (*)(const char* typeTag);

// The key-framed animas of float, colour, 2-D and 3-D vectors and play controls, and the play
// control without keys; tags compare without regard to case. Empty for any other tag.
boost::intrusive_ptr<AbstractAnima> Create(const char* typeTag);

// The front of the chain; starts as Create.
extern AnimaFactoryFn gAnimaFactory;

} // namespace Zeth
