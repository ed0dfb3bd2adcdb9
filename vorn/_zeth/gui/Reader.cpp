#include "vorn/_zeth/gui/Reader.h"

#include "sqwrap/Invoker.h"

#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/vfs/Vfs.h"

#include <iterator>
#include <sstream>
#include <string>
#include <utility>

namespace VFS {

namespace {

// Parsing a byte costs about as much as a few instructions (256 bytes charged are four steps), and
// the parsed document holds a few times its file's bytes.
constexpr SQInteger kParseCostPerByte = 256;
constexpr std::size_t kKeptPerByte = 4;

} // namespace

Reader::Reader(const char* path)
{
    const std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(path);
    if (!stream || !stream->good())
        return;
    std::string text { std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>() };
    if (HSQUIRRELVM vm = Sqwrap::CallingVM()) {
        if (SQ_FAILED(sq_chargebytes(vm, static_cast<SQInteger>(text.size()) * kParseCostPerByte)))
            return;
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
    return mLoader && mLoader->EnterSection(name);
}

void Reader::LeaveSection()
{
    if (mLoader)
        mLoader->LeaveSection();
}

bool Reader::ResetSection()
{
    return mLoader && mLoader->ResetSection();
}

bool Reader::Attrib(const char* name)
{
    mResult = mLoader && mLoader->Attrib(name);
    return mResult;
}

bool Reader::Tag(const char* name)
{
    mResult = mLoader && mLoader->Tag(name);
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
