#pragma once

// The program-wide word that long loads are to stop: set once the game is asked to quit, read by
// every reader, inflater and decoder between its steps so that a load of any size gives the thread
// back within a moment. A load that sees it ends as failed, and reports nothing.

namespace vorn::thread {

// Asks every load in progress, on any thread, to stop; later loads stop at once.
void RequestLoadStop();
// Whether loads are to stop.
bool LoadStopRequested();
// Lets loads run again (a new application object, a test).
void ResetLoadStop();

} // namespace vorn::thread
