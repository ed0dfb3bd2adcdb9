#include "vorn/_zeth/gui/Reader.h"

#include "sqwrap/Invoker.h"
#include "sqwrap/StackConv.h"

#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/vfs/Vfs.h"

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace VFS {

namespace {

// What a reader costs a script, measured against plain instructions (bench/BindingBudgetBench.cpp):
// opening its file (found or not) and making the reader; then reading and parsing the file, which
// allocates the document's nodes and strings as it goes, about as much as 8 passes over each byte
// (a whole budget of readers of a 64 KiB file takes one to two times a whole budget of plain
// instructions; a call can read a file of some 600 KiB). The parsed document holds a few times its
// file's bytes.
constexpr SQWork kOpenSteps = 8192;
constexpr SQWork kParsePasses = 8;
constexpr std::size_t kKeptPerByte = 4;
// The loader copies a section's or an attribute's name into the frames it keeps, a few passes over it.
constexpr SQWork kNamePasses = 3;

// Charges the script, if a script called, for the loader's passes over a name.
bool PayForName(const char* name)
{
    HSQUIRRELVM vm = Sqwrap::CallingVM();
    return !vm || !name || Sqwrap::PayForText(vm, SQWork(std::strlen(name)), kNamePasses);
}

// The stream's text, paid for a piece at a time as it is read; false when a piece is not paid for.
bool ReadPaid(std::istream& stream, std::string& text, HSQUIRRELVM vm)
{
    std::vector<char> piece(Sqwrap::kWorkPiece);
    while (stream.read(piece.data(), std::streamsize(piece.size())) || stream.gcount() > 0) {
        const std::size_t got = std::size_t(stream.gcount());
        if (vm && SQ_FAILED(sq_chargesteps(vm, Sqwrap::PassSteps(SQWork(got), kParsePasses))))
            return false;
        text.append(piece.data(), got);
    }
    return true;
}

} // namespace

Reader::Reader(const char* path)
{
    HSQUIRRELVM vm = Sqwrap::CallingVM();
    if (vm && SQ_FAILED(sq_chargesteps(vm, kOpenSteps)))
        return;
    const std::shared_ptr<std::istream> stream
        = vorn::vfs::OpenStream(path, vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (!stream || !stream->good())
        return;
    std::string text;
    if (!ReadPaid(*stream, text, vm))
        return;
    if (vm) {
        const std::size_t kept = (text.size() + 1) * kKeptPerByte;
        sq_chargememory(sq_getmemory(vm), kept);
        mMemory = sq_getmemory(vm);
        mCharged = kept;
    }
    std::istringstream input(std::move(text));
    mLoader = std::make_unique<LoaderXml>(input, path);
}

Reader::~Reader()
{
    mLoader.reset();
    if (mMemory)
        sq_creditmemory(mMemory, mCharged);
}

bool Reader::EnterSection(const char* name)
{
    if (!mLoader || !PayForName(name))
        return false;
    if (mMissing > 0) {
        ++mMissing;
        return false;
    }
    if (mLoader->EnterSection(name))
        return true;
    mMissing = 1;
    return false;
}

void Reader::LeaveSection()
{
    if (!mLoader)
        return;
    if (mMissing > 1) {
        --mMissing;
        return;
    }
    mMissing = 0;
    mLoader->LeaveSection();
}

bool Reader::ResetSection()
{
    return mLoader && mMissing == 0 && mLoader->ResetSection();
}

bool Reader::Attrib(const char* name)
{
    mResult = mLoader && mMissing == 0 && PayForName(name) && mLoader->Attrib(name);
    return mResult;
}

bool Reader::Tag(const char* name)
{
    mResult = mLoader && mMissing == 0 && PayForName(name) && mLoader->Tag(name);
    return mResult;
}

bool Reader::Tag()
{
    return Tag(nullptr);
}

nstd::string Reader::Read()
{
    nstd::string text;
    if (mResult && mLoader)
        SerializeValue(mLoader->GetValueStream(), text);
    return text;
}

} // namespace VFS
