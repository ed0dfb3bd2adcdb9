/*
 * Compares each language's string tables with those of a reference language and reports the keys
 * they lack. ListedLanguages takes the languages and their folders from the properties and picks
 * the reference. CheckLanguages sorts the data's files into a Tables index, resolves every table
 * name to one file per language, and parses a language's file only when it is not the reference's
 * own.
 */
#include "tools/check/LanguageCheck.h"

#include "tools/check/Findings.h"

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/_zeth/serial/AppProps.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace content {

namespace {

// The string tables of the data: those of the base, and those of each folder below "localized",
// by their path relative to it (in lower case, as lookups ignore case).
struct Tables {
    std::map<std::string, std::string> base;
    std::map<std::string, std::map<std::string, std::string>> localized;

    explicit Tables(const std::vector<std::string>& files)
    {
        const std::string below = "localized\\";
        for (const std::string& file : files) {
            const std::string lower = Lower(file);
            if (lower.size() < 8 || lower.compare(lower.size() - 8, 8, ".str.xml") != 0)
                continue;
            const std::size_t folderEnd = lower.find('\\', below.size());
            if (lower.rfind(below, 0) != 0 || folderEnd == std::string::npos)
                base[lower] = file;
            else
                localized[lower.substr(below.size(), folderEnd - below.size())][lower.substr(folderEnd + 1)] = file;
        }
    }

    // The file a language reads for the table: that of its last folder holding one, else the base's.
    std::string Read(const Language& language, const std::string& table) const
    {
        // Walked from the back so that a later folder overrides an earlier one. The table name
        // must already be in lower case, as the index holds it.
        for (auto folder = language.folders.rbegin(); folder != language.folders.rend(); ++folder) {
            const auto tables = localized.find(Lower(*folder));
            if (tables != localized.end() && tables->second.count(table))
                return tables->second.at(table);
        }
        const auto found = base.find(table);
        return found == base.end() ? std::string() : found->second;
    }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& [name, file] : base)
            names.insert(name);
        for (const auto& [folder, tables] : localized) {
            for (const auto& [name, file] : tables)
                names.insert(name);
        }
        return names;
    }
};

// The table as the game reads it; null when it does not read (the table's own check says why).
boost::intrusive_ptr<StringTable> ReadTable(const std::string& file)
{
    Quodle::XMLParser parser;
    boost::intrusive_ptr<StringTable> table(new StringTable);
    if (!parser.OpenFile(file.c_str()) || !table->Read(parser))
        return nullptr;
    return table;
}

std::vector<std::string> FolderList(const boost::any& value)
{
    std::vector<std::string> folders;
    // The pointer form of any_cast gives null for a value of another type; such a language gets no
    // folders and reads the base tables alone.
    if (const auto* list = boost::any_cast<vorn::vector<nstd::string>>(&value)) {
        for (const nstd::string& folder : *list)
            folders.emplace_back(folder.c_str());
    }
    return folders;
}

} // namespace

Languages ListedLanguages(const vorn::AppProps& props)
{
    Languages languages;
    const std::string prefix = "localized.";
    props.Props().ForEach([&](const vorn::PropertyBag::Entry& entry) {
        const std::string name = entry.Name().c_str();
        // The prefix matches in any case, but the name keeps its own: "Localized.en" lists "en". A
        // bare prefix is passed over.
        if (name.size() > prefix.size() && Lower(name.substr(0, prefix.size())) == prefix)
            languages.listed.push_back({ name.substr(prefix.size()), FolderList(entry.Value()) });
    });
    const auto named = [&](const std::string& name) {
        return std::find_if(languages.listed.begin(), languages.listed.end(),
            [&](const Language& language) { return language.name == name; });
    };
    // The game mounts the chosen language's folders, else the English ones; without a choice none,
    // and the tables are then held against the first language listed.
    const std::string chosen = props.GetString("Localize").c_str();
    // With "de" and "en" listed in that order, the choice "en" gives "en", "fr" falls back to
    // "en", and "auto" or no choice gives "de". With nothing listed, the reference has no folders
    // and reads the base.
    auto reference = named(chosen);
    if (reference == languages.listed.end() && !chosen.empty() && chosen != "auto")
        reference = named("en");
    if (reference == languages.listed.end() && !languages.listed.empty())
        reference = languages.listed.begin();
    if (reference != languages.listed.end())
        languages.reference = *reference;
    return languages;
}

void CheckLanguages(const Languages& languages, const std::vector<std::string>& files)
{
    const Tables tables(files);
    for (const std::string& name : tables.Names()) {
        const std::string referenceFile = tables.Read(languages.reference, name);
        const boost::intrusive_ptr<StringTable> reference = referenceFile.empty() ? nullptr : ReadTable(referenceFile);
        // A table that the reference lacks or that does not read leaves no keys to compare.
        if (!reference)
            continue;
        std::set<std::string> keys;
        reference->ForEachId([&](const nstd::string& id) { keys.insert(id.c_str()); });
        for (const Language& language : languages.listed) {
            const std::string file = tables.Read(language, name);
            // Holds for the reference language itself and where both fall back to the base table.
            if (file == referenceFile)
                continue;
            const std::string in = " (language " + language.name + "; " + Shown(referenceFile) + " has it)";
            // Reached only when the reference's table comes from a language folder, since a base
            // table would have served this language too.
            if (file.empty()) {
                Report(referenceFile, "language " + language.name + " has no table of this name");
                continue;
            }
            const boost::intrusive_ptr<StringTable> table = ReadTable(file);
            if (!table)
                continue;
            // One way only: keys that just this language has are not reported.
            for (const std::string& key : keys) {
                if (table->IndexOf(key.c_str()) < 0)
                    Report(file, "key " + key + " is missing" + in);
            }
        }
    }
}

} // namespace content
