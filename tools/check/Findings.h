#pragma once

// The faults that one content check finds, each under the file it belongs to. Paths are shown as
// the operating system writes them: '/' separated, without the game's leading "./".

#include "tools/check/ContentCheck.h"

#include <string>
#include <vector>

namespace content {

// While it lives, faults go into the list (each once), the assertions that the engine's and the
// game's readers raise become faults of the file being read, and the content errors they report
// are kept to be heard. One at a time.
class FindingsScope {
public:
    explicit FindingsScope(std::vector<ContentError>& errors);
    ~FindingsScope();
    FindingsScope(const FindingsScope&) = delete;
    FindingsScope& operator=(const FindingsScope&) = delete;
};

// Names the file that assertions belong to, until the next one is named.
void ReadingFile(const std::string& file);

void Report(const std::string& file, const std::string& message);

// The content errors that the readers reported since the last call, oldest first.
std::vector<std::string> TakeHeard();
// Whether they reported any since then.
bool HeardAny();

// A reader's report as a fault of the file: its text without the file's name in front.
std::string AboutFile(const std::string& heard, const std::string& file);

// What is said of an object file whose picture does not build.
inline constexpr char kNoPicture[] = "object file: no \"SceneGraph\" that builds a node tree";

// A path of the game's as the check shows it: as the game's reports name the file.
std::string Shown(const std::string& path);

// The file's bytes as the game reads them; empty when it cannot be read.
std::string ReadAll(const std::string& file);

std::string Lower(std::string text);

// The names as a sentence lists them: "a, b and c".
std::string Listed(const std::vector<std::string>& names);

} // namespace content
