#pragma once

// The levels of the game, checked as the game builds them: each location of the game structure,
// each level its description lists, and in each level file the object files and particle files
// that its links name, the pictures of its layers, the texts of its objects' pictures, its
// tooltips and its hidden-object list, each looked for where the game looks and each text key in
// the location's string table, the shapes of its cursor modes, and the cursors that it and its
// objects choose.

namespace content {

// Reports under the mounted data's files; nothing when the data has no game structure.
void CheckLevels();

} // namespace content
