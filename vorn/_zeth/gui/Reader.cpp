#include "vorn/_zeth/gui/Reader.h"

#include "vorn/_zeth/serial/SerializeValue.h"
#include "vorn/vfs/Vfs.h"

namespace VFS {

Reader::Reader(const char* path)
{
    const std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(path);
    if (stream && stream->good())
        mLoader = std::make_unique<LoaderXml>(*stream, path);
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
