#pragma once

// An XML text read through the serialization archive, standing on its root element.

#include "vorn/_zeth/serial/LoaderXml.h"

#include <sstream>
#include <string>

namespace game_testing {

class XmlArchive {
public:
    explicit XmlArchive(const std::string& text)
        : mInput(text)
        , mLoader(mInput, "test.xml")
    {
        mLoader.EnterNextSection();
    }
    ~XmlArchive() { mLoader.LeaveSection(); }

    VFS::LoaderXml& operator*() { return mLoader; }
    VFS::LoaderXml* operator->() { return &mLoader; }

private:
    std::istringstream mInput;
    VFS::LoaderXml mLoader;
};

} // namespace game_testing
