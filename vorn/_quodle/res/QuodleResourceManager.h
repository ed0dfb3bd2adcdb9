#pragma once

// The framework's resource manager. It reads the resource manifest, keeps every declared resource
// as a record of a group, and loads groups on request: at once ("Init") or one record per step from
// the loading thread, so that a loading screen can follow. Records are found by id and handed out
// through typed getters and, type-erased, to the resource sections of object files.
//
// The kinds of record are registered by element name (Section). The kinds that need the higher
// layers (images, fonts, sounds, particle systems, widget prototypes, cursors) are registered by
// those layers, which also define the typed getters of their kinds.

#include "vorn/_quodle/res/StringTable.h"
#include "vorn/_zeth/serial/ResMap.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/Path.h"
#include "vorn/core/String.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorn::sound {
class Sound;
}

namespace Quodle {

class Font;
class Image;
class XMLParser;
struct XMLElement;

class ResourceManager : public VFS::ResMap {
public:
    // Record types; numbers above these are handed out by NewTypeId.
    enum : int {
        kAnyType = 0,
        kRefType = 1,
        kImageType = 2,
        kSoundType = 3,
        kFontType = 4,
        kStringType = 5,
        kStringTableType = 6,
        kPSystemType = 7,
    };

    class BaseRes;
    struct LoadingCursor;

    struct Group {
        nstd::string mName;
        std::vector<std::unique_ptr<BaseRes>> mResources; // in manifest order
        int mCount = 0;
        bool mLoaded = false;
    };

    // What a manifest is read with: the parser at the current element, the group being read and
    // the defaults of "SetDefaults".
    struct ParseContext {
        XMLParser* mParser = nullptr;
        const XMLElement* mElement = nullptr;
        ResourceManager* mManager = nullptr;
        Group* mCurResGroup = nullptr;
        nstd::string mIdPrefix;
        vorn::Path mDefaultPath;
        bool mWeak = false;
        nstd::string mFolder; // of the manifest being read
        nstd::string mError;
        bool mHasError = false;

        // Records the first error, with the parser's line and file; always false.
        bool Fail(const nstd::string& message);
        nstd::string Attribute(const char* name) const;
        bool HasAttribute(const char* name) const;
        void ResetDefaults();
        // A path attribute joined to the default path; "!" forms and empty paths stay as written.
        nstd::string ResolvePath(const nstd::string& path) const;

    private:
        friend class ResourceManager;
        std::vector<std::string>* mIncludes = nullptr; // the manifests being read, to refuse cycles
    };

    struct LoadingCursor {
        ResourceManager* mManager = nullptr;
        Group* mGroup = nullptr;
        std::size_t mNext = 0;
        nstd::string mGroupName;
        nstd::string mError;
        bool mHasError = false;

        // Records the first error; always false.
        bool Fail(const nstd::string& message);
    };

    class BaseRes {
    public:
        explicit BaseRes(int type)
            : mType(type)
        {
        }
        virtual ~BaseRes() = default;
        BaseRes(const BaseRes&) = delete;
        BaseRes& operator=(const BaseRes&) = delete;

        // Reads the record's attributes; the common ones ("id", "path") first.
        virtual bool Parse(ParseContext& context);
        // Loads what the record names; errors go to the cursor.
        virtual bool Load(LoadingCursor& cursor) = 0;
        virtual void Unload() { }
        // The loaded value, type-erased, for the resource sections of object files.
        virtual void GetValue(boost::any&) const { }

        int mType;
        Group* mGroup = nullptr;
        nstd::string mId;
        nstd::string mPath;
        std::atomic<bool> mLoaded { false };
        bool mWeak = false;

    private:
        friend class ResourceManager;
        bool mLoading = false; // guards against records that refer to each other
    };

    // An alias of the record whose id is the alias's path.
    class RefRes : public BaseRes {
    public:
        RefRes()
            : BaseRes(kRefType)
        {
        }
        bool Load(LoadingCursor& cursor) override;
        void Unload() override;

        BaseRes* mTarget = nullptr;
    };

    class StringRes : public BaseRes {
    public:
        StringRes()
            : BaseRes(kStringType)
        {
        }
        bool Parse(ParseContext& context) override;
        bool Load(LoadingCursor&) override { return true; }

        nstd::string mValue;
    };

    class StringTableRes : public BaseRes {
    public:
        StringTableRes()
            : BaseRes(kStringTableType)
        {
        }
        bool Load(LoadingCursor& cursor) override;
        void Unload() override;

        boost::intrusive_ptr<StringTable> mTable;
    };

    // Kinds defined by the layers that load them.
    class ImageRes;
    class FontRes;
    class SoundRes;

    // An element name that may appear in a manifest group. Sections are static objects of the
    // layer that owns the kind; they register themselves when constructed.
    class Section {
    public:
        explicit Section(const char* name);
        virtual ~Section();
        Section(const Section&) = delete;
        Section& operator=(const Section&) = delete;

        virtual bool Parse(ParseContext& context) = 0;

        static Section* Find(const char* name);
        static std::uint32_t Hash(const char* name);

        const char* mName;
        std::uint32_t mHash;
        Section* mNext = nullptr;
    };

    // The section of a record kind: parses the element into a new record and adds it to the group.
    template <class Record> class ResFactory : public Section {
    public:
        using Section::Section;
        bool Parse(ParseContext& context) override
        {
            auto record = std::make_unique<Record>();
            if (!record->Parse(context))
                return false;
            context.mManager->AddResource(context, std::move(record));
            return true;
        }
    };

    static ResourceManager* Create();
    static void Destroy();
    static ResourceManager* Instance();
    // A type number for a record kind of a higher layer: 10, 11 ... in order of the calls.
    static int NewTypeId();

    ResourceManager() = default;
    ~ResourceManager() override;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    bool ParseResourceFile(const nstd::string& path, ParseContext& context);
    // True when no error was recorded.
    bool LoadGroup(const nstd::string& name, LoadingCursor& cursor);
    void StartLoadGroup(const nstd::string& name, LoadingCursor& cursor);
    // Loads the cursor's next record; false at the end of the group or at the first failure.
    bool LoadNextResource(LoadingCursor& cursor);
    int GetGroupCount(const nstd::string& name) const;
    // An empty name unloads every loaded group.
    void UnloadGroup(const nstd::string& name);
    Group* FindGroup(const nstd::string& name) const;
    // Enters the group's weak records into the id index, or takes them out again.
    void IndexResources(Group& group);
    void UnindexResources(Group& group);

    // Type 0 matches any type; aliases are followed unless type 1 is asked for.
    BaseRes* FindResource(const nstd::string& id, int type) const;
    // As FindResource, but reports a record that is missing or not loaded.
    BaseRes* RequireResource(const nstd::string& id, int type) const;
    // The record of that type, loaded now when it is not yet; null when missing or failing.
    BaseRes* LoadedResource(const nstd::string& id, int type);
    // Loads one record (and what it refers to); a record already being loaded fails.
    bool LoadResource(BaseRes& record, LoadingCursor& cursor);

    boost::intrusive_ptr<StringTable> GetStringTable(const nstd::string& id) const;
    nstd::string GetString(const nstd::string& tableId, const nstd::string& key) const;
    // Defined with the image, font and sound record kinds.
    boost::intrusive_ptr<Image> GetImage(const nstd::string& id);
    boost::intrusive_ptr<Font> GetFont(const nstd::string& id);
    boost::intrusive_ptr<Font> RequireFont(const nstd::string& id);
    boost::intrusive_ptr<vorn::sound::Sound> GetSound(const nstd::string& id);
    boost::intrusive_ptr<vorn::sound::Sound> RequireSound(const nstd::string& id);

    // An image of that id, else a font, else a sound; empty when none.
    boost::any Get(const nstd::string& id) override;

    void AddResource(ParseContext& context, std::unique_ptr<BaseRes> record);

private:
    bool ParseManifest(ParseContext& context);
    bool ParseGroup(ParseContext& context);
    bool ParseInclude(ParseContext& context);
    // A duplicate id is reported with the manifest being read; a null manifest reports none.
    void Index(BaseRes& record, const XMLParser* manifest);

    std::map<std::string, std::unique_ptr<Group>> mGroups;
    std::map<std::string, BaseRes*> mIds;
    // Loads run on the loading thread while the main thread may load a record on first use.
    mutable std::recursive_mutex mLoadLock;
};

} // namespace Quodle
