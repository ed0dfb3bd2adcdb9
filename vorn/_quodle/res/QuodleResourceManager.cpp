/*
 * Turns XML manifests into groups of resource records and then loads, finds and unloads those
 * records by id. Parsing walks one parser through nested steps that share a ParseContext: a
 * manifest opens groups, and each element in a group is handed to the Section registered under its
 * name. Groups own the records, while the id index holds plain pointers to them, so a record must
 * not be freed while indexed. Loading runs through LoadResource under one lock, with a
 * LoadingCursor carrying the position and the first error. Weak records stay out of the index
 * until IndexResources is called for their group.
 */
#include "vorn/_quodle/res/QuodleResourceManager.h"

#include "vorn/_quodle/res/XMLParser.h"
#include "vorn/core/Debug.h"
#include "vorn/core/PathText.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <array>

namespace Quodle {

namespace {

constexpr std::size_t kBuckets = 16;

// Zero-initialised before any static section registers itself.
std::array<ResourceManager::Section*, kBuckets> gSections;
// NewTypeId increments before returning, so the first id it hands out is 10.
int gTypeCounter = 9;
ResourceManager* gInstance = nullptr;

bool StartsWith(const nstd::string& text, const char* prefix)
{
    const std::size_t n = std::char_traits<char>::length(prefix);
    return text.size() >= n && std::char_traits<char>::compare(text.c_str(), prefix, n) == 0;
}

std::string Key(const nstd::string& text)
{
    return std::string(text.c_str(), text.size());
}

nstd::string Number(int value)
{
    return nstd::string(std::to_string(value).c_str());
}

// The id behind "!ref:", or empty when the path is no reference.
nstd::string RefTarget(const nstd::string& path)
{
    return StartsWith(path, "!ref:") ? path.substr(5) : nstd::string();
}

class SetDefaultsSection : public ResourceManager::Section {
public:
    using Section::Section;
    bool Parse(ResourceManager::ParseContext& context) override
    {
        // Each SetDefaults element starts from nothing: attributes it leaves out fall back to
        // empty instead of keeping the values of an earlier SetDefaults in the same group.
        context.ResetDefaults();
        if (context.HasAttribute("path"))
            context.mDefaultPath = vorn::Path(context.Attribute("path"));
        context.mIdPrefix = context.Attribute("idprefix");
        // Handled after "path", so "relative" wins when both are given. It is taken from the
        // folder of the manifest being parsed.
        if (context.HasAttribute("relative"))
            context.mDefaultPath = vorn::Path(context.mFolder) / context.Attribute("relative");
        // Only the presence of the attribute counts, so weak="false" also makes the following
        // records weak.
        context.mWeak = context.HasAttribute("weak");
        return true;
    }
};

const ResourceManager::ResFactory<ResourceManager::RefRes> gRefSection("Ref");
const ResourceManager::ResFactory<ResourceManager::StringRes> gStringSection("String");
const ResourceManager::ResFactory<ResourceManager::StringTableRes> gStringTableSection("StringTable");
const SetDefaultsSection gSetDefaultsSection("SetDefaults");

} // namespace

// --- Sections ---

std::uint32_t ResourceManager::Section::Hash(const char* name)
{
    // Both the rolling value h and the running sum s enter the result. For a name starting with
    // "R" (82), the first step adds (82 + 18640) ^ 291 = 18433 to 4660, so h and s both become
    // 23093.
    std::uint32_t h = 4660;
    std::uint32_t s = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        h = h + ((*p + 4 * h) ^ (h >> 4));
        s = s + h;
    }
    return (h >> 8) ^ s ^ h;
}

ResourceManager::Section::Section(const char* name)
    : mName(name)
    , mHash(Hash(name))
{
    // New sections go to the head of their bucket's list, so of two sections with the same name
    // the one registered last is found first. The name pointer is compared again in Find, so its
    // text must live as long as the section.
    Section*& head = gSections[mHash % kBuckets];
    mNext = head;
    head = this;
}

ResourceManager::Section::~Section()
{
    // Walking the links rather than the sections lets the head of the bucket and a middle entry be
    // removed by the same assignment.
    for (Section** link = &gSections[mHash % kBuckets]; *link; link = &(*link)->mNext) {
        if (*link == this) {
            *link = mNext;
            break;
        }
    }
}

ResourceManager::Section* ResourceManager::Section::Find(const char* name)
{
    const std::uint32_t hash = Hash(name);
    for (Section* section = gSections[hash % kBuckets]; section; section = section->mNext) {
        // The hash is only a quick filter; the name decides. Comparing strlen + 1 characters
        // includes the terminator, so "String" cannot match the beginning of "StringTable".
        if (section->mHash == hash
            && std::char_traits<char>::compare(section->mName, name, std::strlen(name) + 1) == 0)
            return section;
    }
    return nullptr;
}

// --- Contexts ---

bool ResourceManager::ParseContext::Fail(const nstd::string& message)
{
    // The first error is kept because it is raised closest to the cause; callers further out, such
    // as ParseGroup with "Invalid res", then add nothing. The result is false in every case so
    // that a parse step can return the call directly.
    if (mHasError)
        return false;
    mHasError = true;
    mError = message;
    if (mParser) {
        if (mParser->GetCurrentLineNum() > 0)
            mError += " on Line " + Number(mParser->GetCurrentLineNum());
        if (!mParser->GetFileName().empty())
            mError += " in File '" + vorn::vfs::ShownName(mParser->GetFileName().c_str()) + "'";
    }
    return false;
}

nstd::string ResourceManager::ParseContext::Attribute(const char* name) const
{
    return XMLParser::GetAttribute(*mElement, name);
}

bool ResourceManager::ParseContext::HasAttribute(const char* name) const
{
    return mElement->FindAttribute(name) != nullptr;
}

void ResourceManager::ParseContext::ResetDefaults()
{
    mIdPrefix = nstd::string();
    mDefaultPath = vorn::Path();
    mWeak = false;
}

nstd::string ResourceManager::ParseContext::ResolvePath(const nstd::string& path) const
{
    // Paths starting with "!" are markers such as "!ref:NAME", not file names, and joining a
    // folder in front would hide the marker from RefTarget.
    if (path.empty() || path[0] == '!')
        return path;
    return (mDefaultPath / path).Text();
}

bool ResourceManager::LoadingCursor::Fail(const nstd::string& message)
{
    // Keeps the innermost message, as when an alias fails because its target has already reported
    // why it could not load.
    if (!mHasError) {
        mHasError = true;
        mError = message;
    }
    return false;
}

// --- Records ---

bool ResourceManager::BaseRes::Parse(ParseContext& context)
{
    // The path has to be resolved before the id, since a record without an id attribute is named
    // after its file. The prefix from SetDefaults is put in front of either form.
    mPath = context.ResolvePath(context.Attribute("path"));
    if (context.HasAttribute("id"))
        mId = context.mIdPrefix + context.Attribute("id");
    else
        mId = context.mIdPrefix + vorn::FileNameOf(mPath, true);
    mWeak = context.mWeak;
    return true;
}

bool ResourceManager::RefRes::Load(LoadingCursor& cursor)
{
    ResourceManager& manager = *cursor.mManager;
    // The path is used as an id here. The target is loaded first and remembered only on success,
    // so a loaded alias points at a record that was loaded at that moment. Two aliases naming each
    // other end in failure, because LoadResource refuses a record whose load is still running.
    auto found = manager.mIds.find(Key(mPath));
    if (found == manager.mIds.end() || !manager.LoadResource(*found->second, cursor))
        return cursor.Fail("Ref resource not found: " + mPath);
    mTarget = found->second;
    return true;
}

void ResourceManager::RefRes::Unload()
{
    // Only the link is dropped; the target belongs to its own group and stays loaded.
    mTarget = nullptr;
}

bool ResourceManager::StringRes::Parse(ParseContext& context)
{
    BaseRes::Parse(context);
    mValue = context.Attribute("value");
    const nstd::string defines = context.Attribute("defines");
    // Escapes are left as written unless "defines" contains an n in either case.
    if (defines.find('n') == nstd::string::npos && defines.find('N') == nstd::string::npos)
        return true;
    nstd::string value;
    for (std::size_t i = 0; i < mValue.size(); ++i) {
        // A backslash followed by n or N becomes one newline, so the four characters a\nb become
        // three. A backslash at the end of the text or before another character is copied as it
        // is.
        if (mValue[i] == '\\' && i + 1 < mValue.size() && (mValue[i + 1] == 'n' || mValue[i + 1] == 'N')) {
            value.push_back('\n');
            ++i;
        } else {
            value.push_back(mValue[i]);
        }
    }
    mValue = value;
    return true;
}

bool ResourceManager::StringTableRes::Load(LoadingCursor& cursor)
{
    ResourceManager& manager = *cursor.mManager;
    const nstd::string target = RefTarget(mPath);
    if (!target.empty()) {
        // A table may stand for another by "!ref:" and its id. Both records then share one
        // reference-counted table, which survives the unloading of either record. The type passed
        // to FindResource is what makes the cast below valid.
        BaseRes* other = manager.FindResource(target, kStringTableType);
        if (!other || !manager.LoadResource(*other, cursor))
            return cursor.Fail("String Table Ref not found: " + mPath);
        mTable = static_cast<StringTableRes*>(other)->mTable;
        return true;
    }
    XMLParser parser;
    if (!parser.OpenFile(mPath)) {
        if (!parser.FileFound())
            return cursor.Fail("String Table file not found: " + vorn::vfs::ShownName(mPath.c_str()));
        return cursor.Fail(
            "String Table file " + vorn::vfs::ShownName(mPath.c_str()) + ": " + parser.GetErrorText());
    }
    boost::intrusive_ptr<StringTable> table(new StringTable);
    // A false result from Read counts as an error only if the parser has failed too. The table is
    // built in a local pointer, so mTable is not touched by a failed load.
    if (!table->Read(parser) && parser.HasFailed())
        return cursor.Fail(parser.GetErrorText() + " in File '" + vorn::vfs::ShownName(mPath.c_str()) + "'");
    mTable = table;
    return true;
}

void ResourceManager::StringTableRes::Unload()
{
    mTable = nullptr;
}

// --- The manager ---

ResourceManager* ResourceManager::Create()
{
    // Repeated calls return the same object. Creation and Destroy take no lock, so they must not
    // run while another thread uses the manager.
    if (!gInstance)
        gInstance = new ResourceManager;
    return gInstance;
}

void ResourceManager::Destroy()
{
    delete gInstance;
    gInstance = nullptr;
}

ResourceManager* ResourceManager::Instance()
{
    return gInstance;
}

int ResourceManager::NewTypeId()
{
    return ++gTypeCounter;
}

ResourceManager::~ResourceManager()
{
    // Unloads every record while all groups still exist, before the members are destroyed and the
    // records freed, since records may refer to one another across groups.
    for (auto& [name, group] : mGroups) {
        for (auto& record : group->mResources)
            record->Unload();
    }
}

bool ResourceManager::ParseResourceFile(const nstd::string& path, ParseContext& context)
{
    XMLParser parser;
    context.mParser = &parser;
    context.mManager = this;
    context.mFolder = vorn::DirectoryOf(path);
    std::vector<std::string> includes;
    // The outermost call supplies the list and nested includes share it. It works as a stack of
    // the files now being parsed, so a file may be included twice in turn but not from within
    // itself.
    if (!context.mIncludes)
        context.mIncludes = &includes;
    context.mIncludes->push_back(Key(vorn::Path(path).Text()));
    bool ok = false;
    if (!parser.OpenFile(path)) {
        // Cleared before Fail so that the message gets no line or file from a parser that never
        // opened its file.
        context.mParser = nullptr;
        context.Fail("Resource file not found: " + vorn::vfs::ShownName(path.c_str()));
    } else {
        ok = ParseManifest(context);
    }
    context.mIncludes->pop_back();
    // The list, the parser and the element are locals of this call and of ParseManifest, so the
    // context must not keep pointers to them after the return.
    if (context.mIncludes == &includes)
        context.mIncludes = nullptr;
    context.mParser = nullptr;
    context.mElement = nullptr;
    return ok && !context.mHasError;
}

bool ResourceManager::ParseManifest(ParseContext& context)
{
    XMLParser& parser = *context.mParser;
    XMLElement element;
    // The context points at this one element, which the loops below overwrite in place; Attribute
    // and HasAttribute thus read whichever element was parsed last.
    context.mElement = &element;
    do {
        if (!parser.NextElement(element))
            return context.Fail(
                parser.HasFailed() ? parser.GetErrorText() : nstd::string("Expecting ResourceManifest tag"));
    } while (element.kind != XMLElement::kStart);
    if (!(element.value == "ResourceManifest"))
        return context.Fail("Expecting ResourceManifest tag");

    while (parser.NextElement(element)) {
        // ParseGroup and ParseInclude each consume their own closing tag, so an end tag seen here
        // closes the manifest itself.
        if (element.kind == XMLElement::kEnd)
            return true;
        if (element.kind == XMLElement::kText)
            return context.Fail("Element Not Expected '" + element.value + "'");
        if (element.kind != XMLElement::kStart)
            continue;
        if (element.value == "Resources") {
            const nstd::string id = context.Attribute("id");
            if (id.empty())
                return context.Fail("No id specified.");
            // A group id that appears again, in this manifest or an included one, adds its records
            // to the existing group.
            std::unique_ptr<Group>& group = mGroups[Key(id)];
            if (!group) {
                group = std::make_unique<Group>();
                group->mName = id;
            }
            context.mCurResGroup = group.get();
            if (!ParseGroup(context))
                return false;
            // Defaults last for one Resources block and must not reach the next one.
            context.ResetDefaults();
            context.mCurResGroup = nullptr;
        } else if (element.value == "Include") {
            if (!ParseInclude(context))
                return false;
        } else {
            return context.Fail("Invalid Section '" + element.value + "'");
        }
    }
    return parser.HasFailed() ? context.Fail(parser.GetErrorText()) : true;
}

bool ResourceManager::ParseGroup(ParseContext& context)
{
    XMLParser& parser = *context.mParser;
    // The cast is valid because the element is a non-const local of ParseManifest; the context
    // merely exposes it as const.
    XMLElement& element = const_cast<XMLElement&>(*context.mElement);
    while (parser.NextElement(element)) {
        if (element.kind == XMLElement::kEnd)
            return true;
        if (element.kind == XMLElement::kText)
            return context.Fail("Element Not Expected '" + element.value + "'");
        if (element.kind != XMLElement::kStart)
            continue;
        Section* section = Section::Find(element.value.c_str());
        if (!section)
            return context.Fail("Invalid Section '" + element.value + "'");
        if (!section->Parse(context))
            return context.Fail("Invalid res");
        // A section reads attributes only, so its closing tag has to come next. Text or a child
        // element inside it stops the parse.
        if (!parser.NextElement(element) || element.kind != XMLElement::kEnd)
            return context.Fail(
                parser.HasFailed() ? parser.GetErrorText() : nstd::string("Unexpected element found."));
    }
    return context.Fail(parser.HasFailed() ? parser.GetErrorText() : nstd::string("Unexpected End of File"));
}

bool ResourceManager::ParseInclude(ParseContext& context)
{
    nstd::string path = context.Attribute("path");
    if (path.empty())
        path = context.Attribute("file");
    if (path.empty())
        return context.Fail("Incorrect Include element");
    const bool abs = context.HasAttribute("abs");
    // With "abs", a path is used as written unless it starts with ".."; without it, only one
    // starting with ".\" is. The rest are joined to the folder of the including manifest.
    const bool asWritten = abs ? !StartsWith(path, "..") : StartsWith(path, ".\\");
    const nstd::string resolved = asWritten ? path : (vorn::Path(context.mFolder) / path).Text();

    // The included file gets its own context, so it inherits no defaults or group from its parent,
    // and the parent's parser and element stay in place for the closing tag below.
    ParseContext included;
    included.mIncludes = context.mIncludes;
    const std::string key = Key(vorn::Path(resolved).Text());
    const bool cycle
        = std::find(context.mIncludes->begin(), context.mIncludes->end(), key) != context.mIncludes->end();
    if (cycle || !ParseResourceFile(resolved, included)) {
        const nstd::string error = included.mError;
        context.Fail("Include parsing failed :" + path);
        // Puts the inner error on the first line and the including file's below it, giving a trace
        // from the cause outwards. A cycle has no inner error, so only the outer line appears.
        context.mError = error.empty() ? context.mError : error + "\n" + context.mError;
        return false;
    }
    XMLElement& element = const_cast<XMLElement&>(*context.mElement);
    if (!context.mParser->NextElement(element) || element.kind != XMLElement::kEnd)
        return context.Fail("Unexpected element found.");
    return true;
}

void ResourceManager::AddResource(ParseContext& context, std::unique_ptr<BaseRes> record)
{
    Group* group = context.mCurResGroup;
    VORN_ASSERT(!record->mGroup);
    record->mGroup = group;
    ++group->mCount;
    // Taken before the move, which empties the pointer; the record itself stays at the same
    // address, so the index may point to it.
    BaseRes& added = *record;
    group->mResources.push_back(std::move(record));
    if (!added.mWeak)
        Index(added, context.mParser);
}

void ResourceManager::Index(BaseRes& record, const XMLParser* manifest)
{
    BaseRes*& slot = mIds[Key(record.mId)];
    // Indexing the same record again is no duplicate. Without a manifest, as for weak records,
    // replacing another record's entry is expected and passes without an assert; in both cases the
    // newest record gets the id.
    const bool aFound = slot != nullptr && slot != &record;
    if (manifest)
        VORN_ASSERT_MSG(!aFound,
            "Duplicate resource id: " << record.mId.c_str() << " in " << manifest->GetFileName().c_str());
    slot = &record;
}

void ResourceManager::IndexResources(Group& group)
{
    for (auto& record : group.mResources) {
        if (record->mWeak)
            Index(*record, nullptr);
    }
}

void ResourceManager::UnindexResources(Group& group)
{
    for (auto& record : group.mResources) {
        auto found = mIds.find(Key(record->mId));
        // The entry is erased only if it still points to this record. If weak groups A and B both
        // define X and B was indexed later, unindexing A leaves X pointing to B's record.
        if (record->mWeak && found != mIds.end() && found->second == record.get())
            mIds.erase(found);
    }
}

ResourceManager::Group* ResourceManager::FindGroup(const nstd::string& name) const
{
    auto found = mGroups.find(Key(name));
    return found == mGroups.end() ? nullptr : found->second.get();
}

int ResourceManager::GetGroupCount(const nstd::string& name) const
{
    const Group* group = FindGroup(name);
    return group ? group->mCount : 0;
}

bool ResourceManager::LoadResource(BaseRes& record, LoadingCursor& cursor)
{
    // Load may call LoadResource again for a referenced record, so the lock has to allow the same
    // thread to take it repeatedly.
    std::lock_guard guard(mLoadLock);
    if (record.mLoaded)
        return true;
    // With the lock held, a load still in progress can only be one further up this thread's own
    // call chain, which means a cycle of references.
    if (record.mLoading)
        return false;
    record.mLoading = true;
    const bool ok = record.Load(cursor);
    record.mLoading = false;
    // Set after Load has finished. A failed load leaves both flags false, so a later call tries
    // again.
    record.mLoaded = ok;
    return ok;
}

void ResourceManager::StartLoadGroup(const nstd::string& name, LoadingCursor& cursor)
{
    cursor = LoadingCursor {};
    cursor.mManager = this;
    cursor.mGroupName = name;
    cursor.mGroup = FindGroup(name);
    // An unknown group leaves the cursor without one, and LoadNextResource then stops at once
    // without setting an error.
    if (!cursor.mGroup)
        return;
    // Aliases find their targets again: the targets may have been reloaded since.
    std::lock_guard guard(mLoadLock);
    for (auto& record : cursor.mGroup->mResources) {
        if (record->mType == kRefType) {
            record->Unload();
            record->mLoaded = false;
        }
    }
}

bool ResourceManager::LoadNextResource(LoadingCursor& cursor)
{
    // False means either finished or failed, and mHasError tells which. With three records, three
    // calls can succeed and the fourth returns false.
    if (!cursor.mGroup || cursor.mHasError || cursor.mNext >= cursor.mGroup->mResources.size())
        return false;
    BaseRes& record = *cursor.mGroup->mResources[cursor.mNext++];
    // Each kind records its own error text in the cursor.
    if (!LoadResource(record, cursor)) {
        cursor.mHasError = true;
        return false;
    }
    // Set from the first loaded record on, so that unloading all groups also covers one whose
    // loading stopped halfway.
    cursor.mGroup->mLoaded = true;
    return true;
}

bool ResourceManager::LoadGroup(const nstd::string& name, LoadingCursor& cursor)
{
    StartLoadGroup(name, cursor);
    while (LoadNextResource(cursor)) { }
    return !cursor.mHasError;
}

void ResourceManager::UnloadGroup(const nstd::string& name)
{
    std::lock_guard guard(mLoadLock);
    for (auto& [key, group] : mGroups) {
        // An empty name selects every group marked loaded; a given name selects its group whether
        // marked or not. Unload therefore also runs on records that were never loaded and has to
        // cope with that.
        if (!(name.empty() ? group->mLoaded : group->mName == name))
            continue;
        for (auto& record : group->mResources) {
            record->Unload();
            record->mLoaded = false;
        }
        group->mLoaded = false;
    }
}

ResourceManager::BaseRes* ResourceManager::FindResource(const nstd::string& id, int type) const
{
    auto found = mIds.find(Key(id));
    if (found == mIds.end())
        return nullptr;
    BaseRes* record = found->second;
    // An alias of an alias is followed as far as its targets are loaded (a cycle never loads).
    while (type != kRefType && record && record->mType == kRefType)
        record = static_cast<RefRes*>(record)->mTarget;
    // The type is checked after aliases are followed, so it applies to the target. An alias that
    // has not been loaded has no target and gives null, unless the caller asked for kRefType
    // itself.
    if (!record || (type != kAnyType && record->mType != type))
        return nullptr;
    return record;
}

ResourceManager::BaseRes* ResourceManager::RequireResource(const nstd::string& id, int type) const
{
    BaseRes* aRes = FindResource(id, type);
    // Unlike LoadedResource, this does not load anything: the caller must have loaded the group
    // before.
    VORN_ASSERT_MSG(
        aRes && aRes->mLoaded, (aRes ? "Resource not loaded: " : "Resource not found: ") << id.c_str());
    return aRes && aRes->mLoaded ? aRes : nullptr;
}

ResourceManager::BaseRes* ResourceManager::LoadedResource(const nstd::string& id, int type)
{
    BaseRes* record = FindResource(id, type);
    // This check runs without the lock, and LoadResource repeats it under the lock before loading.
    // The cursor is local, so the error text of a failed load is dropped and the caller sees only
    // null.
    if (!record || record->mLoaded)
        return record;
    LoadingCursor cursor;
    cursor.mManager = this;
    return LoadResource(*record, cursor) ? record : nullptr;
}

boost::intrusive_ptr<StringTable> ResourceManager::GetStringTable(const nstd::string& id) const
{
    // The loaded flag is set after the table: a table still loading on the other thread is not read.
    BaseRes* record = FindResource(id, kStringTableType);
    return record && record->mLoaded ? static_cast<StringTableRes*>(record)->mTable : nullptr;
}

nstd::string ResourceManager::GetString(const nstd::string& tableId, const nstd::string& key) const
{
    // Holding a counted pointer keeps the table alive during the lookup even if its record is
    // unloaded meanwhile. A missing or unloaded table gives an empty string.
    boost::intrusive_ptr<StringTable> table = GetStringTable(tableId);
    return table ? table->GetByString(key) : nstd::string();
}

boost::any ResourceManager::Get(const nstd::string& id)
{
    boost::any value;
    // An id leads to one record, so normally one of the three types matches. If none does, or the
    // load fails, the returned value is empty.
    for (int type : { kImageType, kFontType, kSoundType }) {
        if (BaseRes* record = LoadedResource(id, type)) {
            record->GetValue(value);
            return value;
        }
    }
    return value;
}

} // namespace Quodle
