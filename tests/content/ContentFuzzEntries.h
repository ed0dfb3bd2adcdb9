#pragma once

// The fuzz entries of the files that players and content makers hand the game: each serves its
// input as the one file of a mounted data folder and reads it through the game's own reader, as
// the game does, then uses what was read. The content suite replays the checked-in corpora
// (tests/fuzz/corpus/<target>) through the same entries.

#include <cstddef>
#include <cstdint>

namespace content_testing {

// "Settings.xml": every tunable that comes out is a finite number, every time 0 or more.
void FuzzSettings(const std::uint8_t* data, std::size_t size);
// "GameStructure.xml", with the location descriptions it names (absent).
void FuzzGameStructure(const std::uint8_t* data, std::size_t size);
// A location's "Location.xml".
void FuzzLocation(const std::uint8_t* data, std::size_t size);
// An object file: its picture and its game part (states, reactions, links), the object joined to a
// level, started, clicked and updated.
void FuzzObjectFile(const std::uint8_t* data, std::size_t size);
// A location's "TaskList.xml", shown as the task list's page.
void FuzzTaskList(const std::uint8_t* data, std::size_t size);
// The diary's description "locations/!Diary/Diary.xml".
void FuzzDiary(const std::uint8_t* data, std::size_t size);
// The belt pack's description "locations/!BeltPack/BeltPack.xml".
void FuzzBeltPack(const std::uint8_t* data, std::size_t size);
// A window description under "guis/".
void FuzzWindow(const std::uint8_t* data, std::size_t size);

} // namespace content_testing
