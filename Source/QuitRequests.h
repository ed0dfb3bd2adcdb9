#pragma once

// Requests to end that come from outside the game: SIGTERM, SIGINT or SIGHUP (the session or the
// terminal that started the game goes away), and the X display's connection breaking. A signal
// stops every load at once and ends the game as a player's quit does, at the main loop's next turn,
// whatever box is up; a second
// one while that runs ends the process at once, so that a game that no longer turns can still be
// stopped. A broken display cannot be drawn to any more: the game saves as a
// quit does and the process ends there.

// Takes SIGTERM, SIGINT and SIGHUP, and forgets earlier signals. Undone by RemoveQuitSignals.
void InstallQuitSignals();
void RemoveQuitSignals();
// Whether a quit signal came since InstallQuitSignals.
bool QuitSignalled();

// Called on the thread that found the display's connection broken, before the process ends
// with 1; null gives the display library's own handling back.
void OnDisplayLost(void (*save)());
