#pragma once

// The program's own logic from entry to exit: start-up (data, singletons, the framework and the
// game's application object, scripts), the main loop and the shutdown, all on the main thread.

namespace Zeth {
class GameCPU;
}

// What the start-up returns when another game runs on the player's folder (it has said so on
// standard error, and asked that game to come forward where it could).
constexpr int kSecondStart = 2;

// Start-up, loop and shutdown: 3 when the start failed, 1 after a normal end, 0 after a second start.
int AppMain(int wordCount, char** words);
// 0 on success; 3 when the player's folder cannot be locked, or the data folder, the properties or
// the framework's start-up failed (the player has been told why, and the main loop is then
// skipped); kSecondStart before anything in the player's folder is touched.
int AppStartup(int wordCount, char** words);
// One turn of the main loop: 1 once the application has ended, 3 when it ended because the
// start-up's loading failed, else 0.
int AppLoopStep();
// Destroys what the start-up made, in the reverse order; safe after a failed start-up.
void AppShutdown();

// The start-up singletons, each made once in static storage: a second request while one exists
// does nothing. The shutdown destroys them.
void CreateCommandProcessor();
void CreateKeyBindings();
void CreateGameApp();

// The command processor; null outside the start-up .. shutdown span.
Zeth::GameCPU* CommandProcessor();
