#include "tools/check/Findings.h"

#include "vorn/core/Debug.h"

#include <algorithm>

namespace content {

namespace {

std::vector<ContentError>* gErrors = nullptr;
std::string gCurrentFile;
vorn::debug::MessageBoxFn gPreviousBox = nullptr;

// Assertions of the readers arrive as message boxes: each becomes a fault of the file being read.
int RecordBox(const char* text, const char*, unsigned)
{
    Report(gCurrentFile, text ? text : "assertion");
    return 0;
}

} // namespace

FindingsScope::FindingsScope(std::vector<ContentError>& errors)
{
    gErrors = &errors;
    gCurrentFile.clear();
    gPreviousBox = vorn::debug::MessageBoxHook.exchange(RecordBox);
}

FindingsScope::~FindingsScope()
{
    vorn::debug::MessageBoxHook.store(gPreviousBox);
    gErrors = nullptr;
}

void ReadingFile(const std::string& file)
{
    gCurrentFile = file;
}

void Report(const std::string& file, const std::string& message)
{
    gErrors->push_back({ Shown(file), message });
}

std::string Shown(const std::string& path)
{
    std::string shown = path.rfind("./", 0) == 0 || path.rfind(".\\", 0) == 0 ? path.substr(2) : path;
    std::replace(shown.begin(), shown.end(), '\\', '/');
    return shown;
}

} // namespace content
