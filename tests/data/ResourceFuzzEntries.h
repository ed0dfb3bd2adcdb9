#pragma once

// The inputs of the fuzz targets of the descriptor parser and the resource manifest. They are
// defined here, in the header, so that the libFuzzer programs and the corpus replay in the test
// suite share them without a source file of their own.

#include "vorn/_quodle/res/DescParser.h"
#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/core/Debug.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

namespace resource_fuzz {

// Malformed input may assert; nothing may wait for a click while fuzzing.
inline int NoBox(const char*, const char*, unsigned)
{
    return 0;
}

// Serves the input as the one file kManifest; every other name fails to open, so includes and
// string tables read nothing but the input itself.
class MemoryFile : public PakInterface {
public:
    static constexpr const char* kManifest = "properties\\resources.xml";

    MemoryFile(const std::uint8_t* data, std::size_t size)
        : mData(data)
        , mSize(size)
        , mPrevious(PakInterface::Install(this))
    {
    }
    ~MemoryFile() override { PakInterface::Install(mPrevious); }

    PakFileHandle* Open(const vorn::Path& path, const char*) override
    {
        if (vorn::PathCompare(path.c_str(), kManifest) != 0 || mOpen)
            return nullptr;
        mOpen = true;
        mHandle.owner = this;
        mPosition = 0;
        return &mHandle;
    }
    int Close(PakFileHandle*) override
    {
        mOpen = false;
        return 0;
    }
    std::size_t Read(void* buffer, std::size_t size, std::size_t count, PakFileHandle*) override
    {
        const std::size_t bytes = size == 0 ? 0 : std::min(size * count, mSize - mPosition) / size * size;
        std::memcpy(buffer, mData + mPosition, bytes);
        mPosition += bytes;
        return size == 0 ? 0 : bytes / size;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPosition = 0;
    bool mOpen = false;
    PakFileHandle mHandle {};
    PakInterface* mPrevious;
};

// Accepts every command and reads each argument with every utility a handler has.
class ProbeParser : public Quodle::DescParser {
protected:
    int HandleCommand(Quodle::ListDataElement& command) override
    {
        for (std::size_t i = 1; i < command.size(); ++i) {
            nstd::string text;
            std::vector<nstd::string> words;
            std::vector<int> numbers;
            DataToString(command[i], text);
            DataToStringVector(command[i], words);
            DataToIntVector(command[i], numbers);
            DataToList(command[i]);
        }
        return kOk;
    }
};

} // namespace resource_fuzz

// Runs the bytes as a descriptor file.
inline void FuzzDescParser(const std::uint8_t* data, std::size_t size)
{
    vorn::debug::MessageBoxHook = resource_fuzz::NoBox;
    resource_fuzz::ProbeParser parser;
    parser.LoadText(reinterpret_cast<const char*>(data), size);
}

// Reads the bytes as the resource manifest, loads every group and looks up every record.
inline void FuzzManifest(const std::uint8_t* data, std::size_t size)
{
    vorn::debug::MessageBoxHook = resource_fuzz::NoBox;
    resource_fuzz::MemoryFile file(data, size);
    Quodle::ResourceManager manager;
    Quodle::ResourceManager::ParseContext context;
    manager.ParseResourceFile(resource_fuzz::MemoryFile::kManifest, context);
    std::vector<nstd::string> groups;
    for (const char* name : { "Init", "Game", "G", "" }) {
        if (Quodle::ResourceManager::Group* group = manager.FindGroup(name)) {
            manager.IndexResources(*group);
            Quodle::ResourceManager::LoadingCursor cursor;
            manager.LoadGroup(name, cursor);
            for (const auto& record : group->mResources) {
                manager.FindResource(record->mId, 0);
                manager.GetString(record->mId, "x");
                manager.Get(record->mId);
            }
            manager.UnindexResources(*group);
        }
    }
    manager.UnloadGroup("");
}

} // namespace testing_support
