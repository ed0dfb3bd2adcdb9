/*
 * Collects a check's faults through globals that a FindingsScope sets up and takes down. Its
 * constructor points them at the caller's list and installs two callbacks: RecordBox turns a
 * message box into a fault of the file last given to ReadingFile, while Hear only queues texts
 * until TakeHeard drains them. Report writes through gErrors, so it needs a live scope.
 */
#include "tools/check/Findings.h"

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/core/CaseCompare.h"
#include "vorn/core/Debug.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

namespace content {

namespace {

std::vector<ContentError>* gErrors = nullptr;
std::string gCurrentFile;
vorn::debug::MessageBoxFn gPreviousBox = nullptr;
Quodle::ContentErrorListener gPreviousListener = nullptr;
std::vector<std::string> gHeard;

// Assertions of the readers arrive as message boxes: each becomes a fault of the file being read.
int RecordBox(const char* text, const char*, unsigned)
{
    Report(gCurrentFile, text ? text : "assertion");
    return 0;
}

void Hear(const nstd::string& text)
{
    gHeard.emplace_back(text.c_str());
}

} // namespace

FindingsScope::FindingsScope(std::vector<ContentError>& errors)
{
    gErrors = &errors;
    gCurrentFile.clear();
    gHeard.clear();
    gPreviousBox = vorn::debug::MessageBoxHook.exchange(RecordBox);
    gPreviousListener = Quodle::SetContentErrorListener(Hear);
}

FindingsScope::~FindingsScope()
{
    Quodle::SetContentErrorListener(gPreviousListener);
    vorn::debug::MessageBoxHook.store(gPreviousBox);
    gHeard.clear();
    gErrors = nullptr;
}

void ReadingFile(const std::string& file)
{
    gCurrentFile = file;
}

void Report(const std::string& file, const std::string& message)
{
    // A file that several readers load (an object file of the game's and of a level) is said once.
    const ContentError error { Shown(file), message };
    // Compared by shown path, so two spellings that show alike count as one file.
    const auto same = [&](const ContentError& other) {
        return other.file == error.file && other.message == error.message;
    };
    if (std::none_of(gErrors->begin(), gErrors->end(), same))
        gErrors->push_back(error);
}

std::vector<std::string> TakeHeard()
{
    return std::exchange(gHeard, {});
}

bool HeardAny()
{
    return !gHeard.empty();
}

std::string AboutFile(const std::string& heard, const std::string& file)
{
    // For file "a.xml", the report "a.xml: no root" gives end 5 and rest 7, so "no root" is left.
    // A report that begins with another name, or has nothing after this one, comes back whole.
    const std::size_t end = heard.find_first_of(":\n");
    if (end == std::string::npos || !vorn::EqualsNoCase(Shown(heard.substr(0, end)).c_str(), Shown(file).c_str()))
        return heard;
    const std::size_t rest = heard.find_first_not_of(": \n", end);
    return rest == std::string::npos ? heard : heard.substr(rest);
}

std::string Shown(const std::string& path)
{
    return vorn::vfs::ShownName(path.c_str()).c_str();
}

std::string ReadAll(const std::string& file)
{
    std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(file.c_str());
    if (!stream || !*stream)
        return {};
    std::ostringstream bytes;
    bytes << stream->rdbuf();
    return bytes.str();
}

std::string Lower(std::string text)
{
    // tolower takes an int in the range of unsigned char, so a negative char must be converted
    // first.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Listed(const std::vector<std::string>& names)
{
    std::string listed;
    // The first name is tested before the last, so a single name gets no " and " before it.
    for (std::size_t i = 0; i < names.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return listed;
}

} // namespace content
