#pragma once

// The string tables of every language the properties list ("Localized." + language names the
// folders below "localized" that the language mounts over the data). Each table that a language
// reads must hold every key of the same table in the reference language, the one the levels are
// checked in: else the game in that language shows the key in place of its text.

#include <string>
#include <vector>

namespace vorn {
class AppProps;
}

namespace content {

struct Language {
    std::string name;
    std::vector<std::string> folders;
};

struct Languages {
    // In the order of the properties.
    std::vector<Language> listed;
    // The language the properties choose and the folders it mounted; without one, the first listed.
    Language reference;
};

// The languages of the properties, as the game's reading of them has mounted one.
Languages ListedLanguages(const vorn::AppProps& props);

// The files are the data's, as the mount table lists them ('\' separated).
void CheckLanguages(const Languages& languages, const std::vector<std::string>& files);

} // namespace content
