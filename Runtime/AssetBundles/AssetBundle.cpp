/*
 * Stores an asset bundle's tables and loads the assets they name. A container entry ties a path to
 * an object and to a run, a range of slots in the preload table. A load looks up the path, turns
 * the run into instance IDs, passes them with the dependencies to the bundle manager and
 * dereferences the resulting list. Reading ends with a check that empties runs outside the table,
 * so later code can walk them. Requested names are lowered and given forward slashes while keys
 * are compared as they stand, so keys must already have that form.
 */
#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleTransfer.h"
#include "Runtime/AssetBundles/LoadAssetBundleOperation.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Web/WebStream.h"

#include <string_view>
#include <type_traits>

namespace
{
// One stored container entry.
using AssetBundleContainerEntry = StoredPair<EngineString, AssetInfo>;

// A container entry of the first stored version: the path and the object alone.
using AssetBundleOldContainerEntry = StoredPair<EngineString, PPtr<Object>>;

// Turns "Art\Hero.PNG" into "art/hero.png". Just the letters A to Z are lowered; other bytes, such
// as those of accented letters, pass unchanged.
EngineString LowerCaseWithSlashes(const EngineString& name)
{
    EngineString result = name;
    for (char& c : result)
    {
        if (c >= 'A' && c <= 'Z')
        {
            c = char(c - 'A' + 'a');
        }
        else if (c == '\\')
        {
            c = '/';
        }
    }
    return result;
}

// The initializer runs at program start, and registering the class is its purpose; the bool merely
// gives it something to initialize.
const bool g_AssetBundleRegistered = []
{
    RegisterClassImplementation(
        AssetBundle::kClassID,
        ClassImplementation{&ProduceObject<AssetBundle>, int32_t(sizeof(AssetBundle)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

// With a table of 5, index 3 and size 2 pass, as 3 + 2 = 5, and size 3 does not. An empty or
// negative size passes with any index, so code that walks a run must test the size itself.
bool IsPreloadRunInside(int32_t preloadIndex, int32_t preloadSize, size_t tableSize)
{
    if (preloadSize <= 0)
    {
        return true;
    }
    // In 64 bits the sum cannot overflow.
    return preloadIndex >= 0 && int64_t(preloadIndex) + int64_t(preloadSize) <= int64_t(tableSize);
}

AssetBundle::AssetBundle(MemLabelIdentifier label)
    : NamedObject(label)
    , m_PreloadTable(kMemDynamicArray)
{
    SetHideFlags(61);
}

AssetBundle::~AssetBundle()
{
    SetSourceStream(nullptr);
}

void AssetBundle::SetSourceStream(WebStream* stream)
{
    // Retained before the old one is released: if both are the same stream, releasing first could
    // drop its last reference. Null just lets go of the current stream.
    if (stream != nullptr)
    {
        stream->Retain();
    }
    if (m_SourceStream != nullptr)
    {
        m_SourceStream->Release();
    }
    m_SourceStream = stream;
}

// One body serves writing, reading, remapping and the type tree, so the order of the fields is the
// stored order. The tables go through temporary vectors and are copied back when the transfer may
// have changed them.
template <class TransferT>
void AssetBundle::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kSerializedVersion);
    NamedObject::Transfer(transfer);
    constexpr bool kReading = kIsReadingTransfer<TransferT>;
    constexpr bool kRemap = std::is_same_v<TransferT, RemapTransfer>;
    if constexpr (kReading)
    {
        // The version 1 branch returns without reading this field, so without the reset a reused
        // object would keep its earlier value.
        m_RuntimeCompatibility = 0;
    }
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Version 1 stores a path and an object for each entry and no runs. Every asset therefore
        // gets the empty run 0, 0, and the function returns before the fields of the later layout.
        if (transfer.FileVersionEquals(1))
        {
            std::vector<AssetBundleOldContainerEntry> old;
            for (const auto& [path, info] : m_Container)
            {
                old.push_back({path, info.asset});
            }
            TransferContainerAs(transfer, old, "m_Container", "map");
            PPtr<Object> main = m_MainAsset.asset;
            transfer.Transfer(main, "m_MainAsset");
            m_Container.clear();
            for (const AssetBundleOldContainerEntry& entry : old)
            {
                m_Container.emplace(entry.first, AssetInfo{0, 0, entry.second});
            }
            m_MainAsset = AssetInfo{0, 0, main};
            CheckPreloadRuns();
            return;
        }
    }

    std::vector<PPtr<Object>> preload(m_PreloadTable.begin(), m_PreloadTable.end());
    transfer.Transfer(preload, "m_PreloadTable");
    std::vector<AssetBundleContainerEntry> container;
    container.reserve(m_Container.size());
    for (const auto& [path, info] : m_Container)
    {
        container.push_back({path, info});
    }
    TransferContainerAs(transfer, container, "m_Container", "map");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
    // Remapping changes the object references in the temporaries, so it needs the copy back as
    // much as a read does. A plain write leaves the members alone.
    if constexpr (kReading || kRemap)
    {
        m_PreloadTable.assign(preload.data(), preload.data() + preload.size());
        m_Container.clear();
        for (AssetBundleContainerEntry& entry : container)
        {
            m_Container.emplace(std::move(entry.first), entry.second);
        }
    }
    // The remaining fields hold no object references, so a remap has nothing to do in them.
    if constexpr (!kRemap)
    {
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
        EngineString name(m_AssetBundleName.c_str());
        transfer.Transfer(name, "m_AssetBundleName");
        std::vector<EngineString> dependencies;
        for (const SharedString& dependency : m_Dependencies)
        {
            dependencies.emplace_back(dependency.c_str());
        }
        transfer.Transfer(dependencies, "m_Dependencies");
        transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
        transfer.Align();
        if constexpr (kReading)
        {
            m_AssetBundleName.SetCString(name.c_str());
            m_Dependencies.clear();
            for (const EngineString& dependency : dependencies)
            {
                m_Dependencies.emplace_back(dependency.c_str());
            }
            // Comes last because the check needs the table's size and its message needs the
            // bundle's name.
            CheckPreloadRuns();
        }
    }
}

// A bad run is emptied, not shortened: with a table of 6, index 4 and size 3 become 0 and 0. The
// entry keeps its asset, which can still be loaded, and one error is logged however many runs were
// bad.
void AssetBundle::CheckPreloadRuns()
{
    bool damaged = false;
    auto check = [&](AssetInfo& info)
    {
        if (!IsPreloadRunInside(info.preloadIndex, info.preloadSize, m_PreloadTable.size()))
        {
            damaged = true;
            info.preloadIndex = 0;
            info.preloadSize = 0;
        }
    };
    check(m_MainAsset);
    for (auto& entry : m_Container)
    {
        check(entry.second);
    }
    if (damaged)
    {
        m_DamagedRuns = true;
        ErrorString(FormatString("The AssetBundle '%s' holds a preload run outside its preload table of %zu entries.",
                                 m_AssetBundleName.c_str(), m_PreloadTable.size())
                        .c_str());
    }
}

void AssetBundle::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void AssetBundle::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void AssetBundle::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void AssetBundle::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "AssetBundle", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void AssetBundle::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void AssetBundle::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "AssetBundle");
}

// A name without a slash is compared with the last part of each key, and without the key's
// extension if the name has none: "hero" finds "art/hero.png", but "hero.jpg" does not. The first
// match in container order decides the path. Names with a slash, and short names that match
// nothing, are looked up as whole keys, which gives an empty range when missing.
AssetBundle::Range AssetBundle::GetPathRange(const EngineString& requested) const
{
    const EngineString name = LowerCaseWithSlashes(requested);
    const std::string_view wanted(name.data(), name.size());
    if (wanted.find('/') == std::string_view::npos)
    {
        // Views into the keys: a short-name look-up walks every entry and must not build a string for each.
        const bool hasExtension = !GetPathNameExtension(wanted).empty();
        for (const auto& entry : m_Container)
        {
            const std::string_view key(entry.first.data(), entry.first.size());
            const size_t slash = key.rfind('/');
            std::string_view component = slash == std::string_view::npos ? key : key.substr(slash + 1);
            if (!hasExtension)
            {
                const size_t dot = component.rfind('.');
                if (dot != std::string_view::npos)
                {
                    component = component.substr(0, dot);
                }
            }
            if (component == wanted)
            {
                // Entries with the same short name under another path are not part of the result.
                return m_Container.equal_range(entry.first);
            }
        }
    }
    return m_Container.equal_range(name);
}

AssetBundle::Range AssetBundle::GetAllRange() const
{
    return {m_Container.begin(), m_Container.end()};
}

// Appends without clearing the list or dropping duplicates, so a caller can gather several runs.
void AssetBundle::AppendRun(const AssetInfo& info, dynamic_array<InstanceID>& ids) const
{
    // Runs were checked when the object was read; the test stays so a run set from code cannot
    // index outside the table either.
    if (info.preloadSize <= 0 || !IsPreloadRunInside(info.preloadIndex, info.preloadSize, m_PreloadTable.size()))
    {
        return;
    }
    for (int32_t i = info.preloadIndex; i < info.preloadIndex + info.preloadSize; ++i)
    {
        ids.push_back(m_PreloadTable[size_t(i)].GetInstanceID());
    }
}

void AssetBundle::LoadPreloadRun(const AssetInfo& info, bool scriptsOnly)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    AppendRun(info, ids);
    GetAssetBundleManager().CollectPreloadSet(m_Dependencies, ids, scriptsOnly);
    for (InstanceID id : ids)
    {
        // The dereference is wanted for its loading; the returned object is not needed here.
        DereferenceInstanceID(id);
    }
}

namespace
{
// A null class stands for any class (engine callers without a script side).
bool MatchesRequestedClass(Object& object, ScriptingClassPtr type)
{
    if (type == nullptr)
    {
        return true;
    }
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&object);
    return wrapper != nullptr && IsScriptingSubclassOf(GetScriptingObjectClass(wrapper), type);
}
} // namespace

// Scripts of the run come first, then the asset, and the rest of the run only once the class
// matches. An entry of the wrong class thus does not pull in its whole run, and the search goes on
// with the next entry under that path.
Object* AssetBundle::LoadAsset(const EngineString& name, ScriptingClassPtr type)
{
    const Range range = GetPathRange(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        const AssetInfo info = it->second;
        LoadPreloadRun(info, true);
        Object* object = DereferenceInstanceID(info.asset.GetInstanceID());
        if (object != nullptr && MatchesRequestedClass(*object, type))
        {
            LoadPreloadRun(info, false);
            return object;
        }
    }
    return nullptr;
}

void AssetBundle::LoadAssetWithSubAssets(const EngineString& name, ScriptingClassPtr type, std::vector<Object*>& out)
{
    // An empty name means every entry. Objects are added to what the list already holds, and those
    // that fail to load or have another class are left out.
    const Range range = name.empty() ? GetAllRange() : GetPathRange(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        const AssetInfo info = it->second;
        LoadPreloadRun(info, true);
        Object* object = DereferenceInstanceID(info.asset.GetInstanceID());
        if (object != nullptr && MatchesRequestedClass(*object, type))
        {
            LoadPreloadRun(info, false);
            out.push_back(object);
        }
    }
}

// A name selects the first entry under its path, an empty name the main asset, and the all flag
// every entry in the range. Entries whose object is already loaded add no run.
void AssetBundle::CollectLoadPreloadIDs(const EngineString& name, bool all, dynamic_array<InstanceID>& ids)
{
    ids.clear();
    if (!name.empty() || all)
    {
        const Range range = name.empty() ? GetAllRange() : GetPathRange(name);
        for (auto it = range.first; it != range.second; ++it)
        {
            const AssetInfo& info = it->second;
            if (FindLoadedObject(info.asset.GetInstanceID()) == nullptr)
            {
                AppendRun(info, ids);
            }
            if (!all)
            {
                break;
            }
        }
    }
    else
    {
        if (FindLoadedObject(m_MainAsset.asset.GetInstanceID()) != nullptr)
        {
            // Returns before the manager is asked, so the list stays empty and LoadAssetAsync
            // completes at once.
            return;
        }
        AppendRun(m_MainAsset, ids);
    }
    GetAssetBundleManager().CollectPreloadSet(m_Dependencies, ids, false);
}

LoadAssetBundleOperation* AssetBundle::LoadAssetAsync(const EngineString& name)
{
    dynamic_array<InstanceID> ids(kMemDynamicArray);
    CollectLoadPreloadIDs(name, false, ids);
    auto* operation = new LoadAssetBundleOperation();
    if (!ids.empty())
    {
        // The list must be in place before the operation is queued, since the preload manager
        // works from it.
        operation->GetObjectsToLoad() = std::move(ids);
        GetPreloadManager().AddToQueue(operation);
    }
    else
    {
        operation->CompleteImmediately();
    }
    return operation;
}

// An asset may be listed under several paths, so the scan does not stop at the first match, and
// each run is appended. The result is true even when those runs are empty.
bool AssetBundle::FindPreloadOfAsset(InstanceID id, dynamic_array<InstanceID>& out) const
{
    bool found = false;
    for (const auto& entry : m_Container)
    {
        if (entry.second.asset.GetInstanceID() == id)
        {
            AppendRun(entry.second, out);
            found = true;
        }
    }
    return found;
}

// A key such as "levels/intro.scene" yields "intro". For a bundle without streamed scenes the list
// is left as it was.
void AssetBundle::GetSceneNames(std::vector<EngineString>& names) const
{
    if (!m_IsStreamedSceneAssetBundle)
    {
        return;
    }
    for (const auto& entry : m_Container)
    {
        const EngineString last = GetLastPathNameComponent(std::string_view(entry.first.data(), entry.first.size()));
        names.push_back(DeletePathNameExtension(std::string_view(last.data(), last.size())));
    }
}
