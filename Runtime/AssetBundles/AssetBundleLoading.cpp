/*
 * Turns the entries of a web stream into a mounted, registered AssetBundle object, and takes one
 * apart again. ExtractAssetBundle vets the entry names, opens the serialized files and checks
 * their type hashes under the persistent manager's lock, then hands over to MakeAssetBundleObject,
 * which finds or creates the object, ties it to the stream and registers it last. A failure while
 * files are being opened or checked closes those opened so far; a refusal of the finished object
 * goes through the same teardown as a normal unload. That teardown has a fixed order: loaded
 * objects and redirects, then the bundle object, then the serialized files.
 */
#include "Runtime/AssetBundles/AssetBundleLoading.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Files/AssetBundleFileSystem.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Web/FileStream.h"
#include "Runtime/Web/WWW.h"
#include "Runtime/Web/WebStream.h"

#include <cstring>
#include <set>
#include <string_view>

namespace
{
// clang-format off
constexpr const char* kNotAnAssetBundleMessage = "The vorla3d file is not a valid AssetBundle.";
constexpr const char* kFilesAlreadyOpenMessage = "The AssetBundle '%s' can't be loaded because another AssetBundle with the same files are already loaded";
constexpr const char* kFileRefusedMessage = "The AssetBundle '%s' can't be loaded because it was not built with the right version or build target.";
constexpr const char* kScriptHashMessage = "The AssetBundle '%s' could not be loaded because it references scripts that are not compatible with the currently loaded ones. Rebuild the AssetBundle to fix this error.";
constexpr const char* kClassHashMessage = "The AssetBundle '%s' could not be loaded because it contains run-time classes of incompatible version. Rebuild the AssetBundle to fix this error.";
constexpr const char* kRuntimeMessage = "The AssetBundle '%s' could not be loaded because it is not compatible with this newer version of the Vorla runtime. Rebuild the AssetBundle to fix this error.";
// clang-format on
constexpr const char* kAlreadyUnloadedMessage = "Resource file has already been unloaded.";

// Tried in this order: the first id whose stored class is AssetBundle decides, and later ones are
// not looked at.
constexpr int64_t kBundleObjectLocalIDs[] = {1, 2};

bool ContainsText(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

EngineString LastComponent(const EngineString& name)
{
    return GetLastPathNameComponent(std::string_view(name.data(), name.size()));
}

// Ignores the flag of GetWebStreamEntries, so entries also come back for a stream whose data is
// not held in memory. A null stream, or one without a file stream, gives an empty list.
std::vector<FileStreamEntry> EntriesOf(WebStream* stream)
{
    std::vector<FileStreamEntry> entries;
    GetWebStreamEntries(stream, entries);
    return entries;
}

// The bundle's files, forgotten or deleted, unmounted and closed, and the bundle object deleted.
void UnloadBundleFiles(AssetBundle& bundle, const std::vector<FileStreamEntry>& entries, bool unloadAllLoadedObjects)
{
    PersistentManager& persistent = GetPersistentManager();
    // Read up front, because deleting the objects of the files may already destroy the bundle
    // object, after which the reference must not be used.
    const InstanceID bundleID = bundle.GetInstanceID();
    // The stream must outlive the walk: deleting the bundle object releases the bundle's reference.
    WebStream* stream = bundle.GetSourceStream();
    if (stream != nullptr)
    {
        stream->Retain();
    }
    // Must give the same paths the extraction opened: with a first entry "CAB-1", that entry
    // becomes "archive:/CAB-1/CAB-1" and a second one "x.assets" becomes
    // "archive:/CAB-1/x.assets".
    const EngineString folder =
        entries.empty() ? EngineString() : GetArchiveFolder(std::string_view(entries.front().name));
    std::vector<EngineString> paths;
    for (const FileStreamEntry& entry : entries)
    {
        paths.push_back(folder + entry.name);
    }
    for (const EngineString& path : paths)
    {
        if (unloadAllLoadedObjects)
        {
            UnloadAllObjectsOfFile(path.c_str());
        }
        else
        {
            persistent.ForgetFileIDs(path.c_str());
        }
        AssetBundleFileSystem::Get().RemoveRedirect(path.c_str());
    }
    // Looked up by id and not through the reference: with unloadAllLoadedObjects the walk above
    // can have deleted the bundle along with its file, and then nothing is left to do here.
    if (Object* object = FindLoadedObject(bundleID))
    {
        DeleteObjectNow(object);
    }
    for (const EngineString& path : paths)
    {
        if (IsSerializedFileName(std::string_view(path.data(), path.size())))
        {
            persistent.UnloadStream(path.c_str(), true);
        }
    }
    if (stream != nullptr)
    {
        stream->Release();
    }
}

// A refused bundle leaves nothing behind, whichever kind of stream it came from.
void RefuseBundle(AssetBundle& bundle, WebStream* stream)
{
    // Comes first because it reads the name and scene names from the bundle, which the teardown
    // deletes. For a bundle that was never registered it changes nothing, since table entries go
    // only when they point at this very bundle.
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    UnloadBundleFiles(bundle, EntriesOf(stream), true);
}
} // namespace

AssetBundle* GetAssetBundleFromWWW(WWW& www)
{
    if (!www.IsDone())
    {
        return nullptr;
    }
    www.WaitForWebStream();
    return ExtractAssetBundle(www.GetWebStream(), www.GetURL(), true);
}

// With checkCompatibility false, both the type hashes here and the runtime number in
// MakeAssetBundleObject go unchecked; the tests of names, open files and damaged runs still apply.
// displayName is used for messages only.
AssetBundle* ExtractAssetBundle(WebStream* stream, const char* displayName, bool checkCompatibility)
{
    if (stream == nullptr || stream->GetFileStream() == nullptr)
    {
        return nullptr;
    }
    const char* name = displayName != nullptr ? displayName : "";
    const std::vector<FileStreamEntry> entries = EntriesOf(stream);
    if (!entries.empty())
    {
        // MakeAssetBundleObject stores the id on the stream, so extracting the same stream again
        // gives the bundle already made instead of failing on its own open files. An id that
        // yields no AssetBundle falls through to a new extraction.
        if (auto* existing = dynamic_cast<AssetBundle*>(DereferenceInstanceID(stream->assetBundleID)))
        {
            return existing;
        }
    }

    // The scene marker may sit in the first or the second entry, so "BuildPlayer-Main" in either
    // place is enough. Without it, the first entry alone must contain "CustomAssetBundle" or
    // "CAB".
    const bool sceneBundle = (!entries.empty() && ContainsText(LastComponent(entries[0].name), "BuildPlayer-")) ||
                             (entries.size() >= 2 && ContainsText(LastComponent(entries[1].name), "BuildPlayer-"));
    if (!sceneBundle)
    {
        const EngineString first = entries.empty() ? EngineString() : LastComponent(entries[0].name);
        if (entries.empty() || (!ContainsText(first, "CustomAssetBundle") && !ContainsText(first, "CAB")))
        {
            ErrorString(kNotAnAssetBundleMessage);
            return nullptr;
        }
    }

    PersistentManager& persistent = GetPersistentManager();
    // Held from the open-file test to the end of the hash check, so no other thread that takes
    // this lock can open one of the paths in between. Each early return below has to unlock by
    // hand.
    persistent.Lock();
    // front() is valid here: a scene bundle has at least one entry, and an empty list was refused
    // above.
    const EngineString folder = GetArchiveFolder(std::string_view(entries.front().name));
    // All entries are tested before the first is opened, so a clash leaves nothing to roll back.
    for (const FileStreamEntry& entry : entries)
    {
        if (persistent.IsFileOpen((folder + entry.name).c_str()))
        {
            persistent.Unlock();
            ErrorString(FormatString(kFilesAlreadyOpenMessage, name).c_str());
            return nullptr;
        }
    }

    std::vector<EngineString> opened;
    for (const FileStreamEntry& entry : entries)
    {
        const EngineString path = folder + entry.name;
        if (!IsSerializedFileName(std::string_view(path.data(), path.size())))
        {
            continue;
        }
        // A path that fails is not yet in `opened`, so the rollback closes only the ones before
        // it.
        if (!persistent.LoadExternalStream(path.c_str(), entry.path.c_str(), 256, 0, -1))
        {
            persistent.Unlock();
            ErrorString(FormatString(kFileRefusedMessage, name).c_str());
            UnloadOpenedBundleFiles(opened);
            return nullptr;
        }
        opened.push_back(path);
    }

    if (checkCompatibility)
    {
        for (const EngineString& path : opened)
        {
            EngineString message;
            if (!CheckTypeHashes(path.c_str(), name, message))
            {
                persistent.Unlock();
                ErrorString(message.c_str());
                UnloadOpenedBundleFiles(opened);
                return nullptr;
            }
        }
    }
    persistent.Unlock();
    return MakeAssetBundleObject(name, (folder + entries.front().name).c_str(), stream, checkCompatibility);
}

// A path without a serialized file passes too. The first mismatch ends the search, and `message`
// is written only then.
bool CheckTypeHashes(const char* path, const char* displayName, EngineString& message)
{
    PersistentFile* file = GetPersistentManager().GetSerializedFile(path);
    if (file == nullptr || file->HasTypeTrees())
    {
        return true;
    }
    std::vector<PersistentTypeInfo> types;
    file->ListTypes(types);
    const BuildSettings* settings = GetBuildSettings();
    for (const PersistentTypeInfo& type : types)
    {
        // Without build settings this keeps its default value, and the comparison below still runs
        // against it.
        Hash128 expected;
        if (settings != nullptr)
        {
            if (IsScriptTypeID(type.classID))
            {
                Hash128 script;
                std::memcpy(script.hashData.bytes, type.scriptID, 16);
                expected = settings->GetScriptHash(script);
            }
            else
            {
                expected = settings->GetClassHash(type.classID);
            }
        }
        if (std::memcmp(expected.hashData.bytes, type.typeHash, 16) != 0)
        {
            message = FormatString(IsScriptTypeID(type.classID) ? kScriptHashMessage : kClassHashMessage,
                                   displayName != nullptr ? displayName : "");
            return false;
        }
    }
    return true;
}

// Only 0 fails; any other number passes, such as 1, the member's default.
bool CheckRuntimeCompatibility(const AssetBundle& bundle, const char* displayName, EngineString& message)
{
    if (bundle.m_RuntimeCompatibility != 0)
    {
        return true;
    }
    message = FormatString(kRuntimeMessage, displayName != nullptr ? displayName : "");
    return false;
}

AssetBundle* MakeAssetBundleObject(const char* displayName, const char* firstFilePath, WebStream* stream,
                                   bool checkCompatibility)
{
    PersistentManager& persistent = GetPersistentManager();
    AssetBundle* bundle = nullptr;
    for (int64_t localID : kBundleObjectLocalIDs)
    {
        if (persistent.GetClassIDForPathAndLocalID(firstFilePath, localID) == AssetBundle::kClassID)
        {
            const InstanceID id = persistent.GetInstanceIDForPathAndLocalID(firstFilePath, localID);
            bundle = dynamic_cast<AssetBundle*>(DereferenceInstanceID(id));
            break;
        }
    }
    // Reached when neither local id holds an AssetBundle, or when the stored one did not come back
    // as one.
    if (bundle == nullptr)
    {
        bundle = static_cast<AssetBundle*>(CreateObjectByClassID(AssetBundle::kClassID, 0, kMemBaseObject));
        if (bundle == nullptr)
        {
            return nullptr;
        }
        bundle->Reset();
        bundle->AfterLoad(4);
        // 0 is the one value CheckRuntimeCompatibility rejects, so an object made here gets
        // through only when no checks were asked for.
        bundle->m_RuntimeCompatibility = 0;
    }
    // Has to precede the refusals below: the teardown takes the stream from the bundle to keep it
    // alive while the files are closed.
    if (stream != nullptr)
    {
        bundle->SetSourceStream(stream);
        stream->assetBundleID = bundle->GetInstanceID();
    }
    // A bundle whose runs reach outside its table was reported when it was read; it is refused
    // like one that fails a check, whether or not checks were asked for.
    if (bundle->HasDamagedRuns())
    {
        RefuseBundle(*bundle, stream);
        return nullptr;
    }
    EngineString message;
    if (checkCompatibility && !CheckRuntimeCompatibility(*bundle, displayName, message))
    {
        ErrorString(message.c_str());
        RefuseBundle(*bundle, stream);
        return nullptr;
    }
    // Comes after every check, so lookups by name or scene do not meet a refused bundle.
    GetAssetBundleManager().RegisterAssetBundle(*bundle);
    return bundle;
}

void UnloadOpenedBundleFiles(const std::vector<EngineString>& paths)
{
    for (const EngineString& path : paths)
    {
        GetPersistentManager().UnloadStream(path.c_str(), true);
    }
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    // Checked before the registry is touched, so a refused unload changes nothing.
    std::vector<FileStreamEntry> entries;
    // The list can be filled even when the call gives false, so the flag decides and not the
    // number of entries.
    if (!GetWebStreamEntries(bundle.GetSourceStream(), entries))
    {
        ErrorString(kAlreadyUnloadedMessage);
        return;
    }
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    UnloadBundleFiles(bundle, entries, unloadAllLoadedObjects);
}

void UnloadAllObjectsOfFile(const char* path)
{
    PersistentManager& persistent = GetPersistentManager();
    std::set<InstanceID> ids;
    // The ids are gathered before anything is deleted, so the loop does not walk a collection that
    // the deletions change.
    persistent.ListLoadedIDsOfFile(path, ids);
    {
        ScopedObjectCreationLock lock;
        for (InstanceID id : ids)
        {
            // Looked up at its own turn, so an id whose object has gone in the meantime is
            // skipped.
            if (Object* object = FindLoadedObject(id))
            {
                DeleteObjectLocked(object);
            }
        }
    }
    persistent.ForgetFileIDs(path);
}
