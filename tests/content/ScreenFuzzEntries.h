#pragma once

// The fuzz entries of content as the player meets it on the screen: a location's levels, built as
// the loading thread builds it, and a scripted panel, each put on the screen, updated, pointed at
// and clicked, and drawn through the Direct3D device, frame after frame. The content suite replays the
// checked-in corpora (tests/fuzz/corpus/<target>) through the same entries.

#include <cstddef>
#include <cstdint>

namespace content_testing {

// A level's "gameobjects.xml" (its objects, their pictures, states and reactions, its script,
// orb and cursor modes), beside a popup level and a picture and object file it may name.
void FuzzLevelScene(const std::uint8_t* data, std::size_t size);
// A level's script, the level holding objects with pictures, a close-up container and a popup, so
// that every method of the level's script class reaches something to act on.
void FuzzLevelScript(const std::uint8_t* data, std::size_t size);
// A panel's script (the window's "class"), the panel holding buttons, a list, a check box, text and
// picture children, told commands and texts as its window and its owner tell them.
void FuzzPanelScript(const std::uint8_t* data, std::size_t size);

} // namespace content_testing
