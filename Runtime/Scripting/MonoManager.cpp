/*
 * Keeps the project's assembly names and known scripts, turns the names into loaded images, and
 * finds engine classes and script assets from them. A transfer fills the names and the script ids;
 * AfterLoad then resolves the images that the class lookups read, so it has to run before them.
 * The script set is reached through the ScriptingManager base and holds instance ids, not
 * pointers, so a search resolves ids as it goes. The transfer methods share one field order:
 * script references first, then assembly names. Free functions reach the manager through its slot
 * in the manager table.
 */
#include "Runtime/Scripting/MonoManager.h"

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Managers/ManagerTable.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptSerializeHelpers.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingDiagnostics.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace
{
// The scripting manager's view of the engine's class registry.
class EngineClassRegistryView : public ScriptingClassRegistry
{
public:
    void CollectDerivedClassIDs(int32_t baseClassID, std::vector<int32_t>& classIDs) const override
    {
        // The leading :: on the call below picks the global function; without it the name would
        // find this class's own method. The two one-line methods that follow need it too, or they
        // would call themselves without end.
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ::CollectDerivedClassIDs(baseClassID, ids, false);
        classIDs.assign(ids.begin(), ids.end());
    }

    const char* ClassIDToName(int32_t classID) const override { return ::ClassIDToName(classID); }

    int32_t GetBaseClassID(int32_t classID) const override { return ::GetBaseClassID(classID); }
};

// GetMonoManagerPtr looks in kManagerSlot, so the header's number and the class table's must stay
// equal, or the lookup would read another slot.
static_assert(MonoManager::kManagerSlot == kMonoManagerSlot);

constexpr int32_t kMonoManagerVersion = 2;

// One entry of the stored script list: a file reference, or an instance id with a zero path.
struct StoredScriptReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;

    static const char* GetTypeString() { return "PPtr<MonoScript>"; }

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(fileID, "m_FileID", 1);
        transfer.Transfer(pathID, "m_PathID", 1);
    }
};
} // namespace

const ScriptingClassRegistry& GetEngineClassRegistryView()
{
    static EngineClassRegistryView view;
    return view;
}

MonoManager& GetMonoManager()
{
    MonoManager* manager = GetMonoManagerPtr();
    assert(manager != nullptr);
    return *manager;
}

MonoManager* GetMonoManagerPtr()
{
    // The cast gives null for an empty slot and also for a manager of another type.
    return dynamic_cast<MonoManager*>(GetManagerBySlot(MonoManager::kManagerSlot));
}

ScriptingClassPtr GetEngineScriptingClass(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager ? manager->GetEngineClass(name, optional) : nullptr;
}

MonoManager::MonoManager(MemLabelIdentifier label)
    : GlobalGameManager(label)
    , ScriptingManager(GetEngineClassRegistryView())
{
}

MonoManager::~MonoManager()
{
    RemoveLogStackTraceHook();
}

void MonoManager::AfterLoad(int32_t)
{
    // Images run parallel to names, so an index means the same in both lists. An empty name keeps
    // its place: with the names A, empty, B, the image of B stays at index 2. This step comes
    // first because GetEngineClass reads image 0.
    m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        if (!m_AssemblyNames[i].empty())
        {
            m_AssemblyImages[i] = FindScriptingImageByAssemblyName(m_AssemblyNames[i].c_str());
        }
    }
    GetCommonClasses().Init();
    RebuildClassIDToScriptingClass();
    InstallLogStackTraceHook();
}

uint32_t MonoManager::GetAssemblyIndex(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
    {
        if (m_AssemblyImages[i] == image)
        {
            return static_cast<uint32_t>(i);
        }
    }
    return UINT32_MAX;
}

ScriptingClassPtr MonoManager::GetEngineClass(const char* name, bool optional) const
{
    // An empty image list yields null here instead of an out-of-range read. A missing image and a
    // missing class end the same way, and optional only silences the report, so callers must
    // expect null in either case.
    ScriptingImagePtr image = m_AssemblyImages.empty() ? nullptr : m_AssemblyImages[0];
    ScriptingClassPtr klass = image ? GetScriptingClassFromName(image, "VorlaEngine", name) : nullptr;
    if (klass == nullptr && !optional)
    {
        ErrorString(
            FormatString("Mono Class %s couldn't be found! This might lead to random crashes later on!", name).c_str());
    }
    return klass;
}

// Compares the class name without its namespace. The set is ordered by id, so if Game.Player and
// UI.Player are both known, "Player" returns the one with the lower instance id.
MonoScript* MonoManager::FindScriptByClassName(const char* name)
{
    std::set<int32_t>& scripts = GetScripts();
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        auto* script = dynamic_cast<MonoScript*>(DereferenceInstanceID(*it));
        if (script == nullptr)
        {
            // erase returns the following entry, so the loop advances by hand only for entries it
            // keeps. Entries after a match are not visited and may still be dead.
            it = scripts.erase(it);
            continue;
        }
        if (std::strcmp(script->GetScriptClassName().c_str(), name) == 0)
        {
            return script;
        }
        ++it;
    }
    return nullptr;
}

MonoScript* MonoManager::FindScriptByClass(ScriptingClassPtr klass)
{
    // A script without a cache reports a null class, so a search for null could return an
    // unrelated script.
    if (klass == nullptr)
    {
        return nullptr;
    }
    std::set<int32_t>& scripts = GetScripts();
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        auto* script = dynamic_cast<MonoScript*>(DereferenceInstanceID(*it));
        if (script == nullptr)
        {
            it = scripts.erase(it);
            continue;
        }
        if (script->GetClass() == klass)
        {
            return script;
        }
        ++it;
    }
    return nullptr;
}

void MonoManager::RegisterScript(const MonoScript* script)
{
    // A null script is entered as id 0. Registering a script twice changes nothing, since the set
    // holds an id once.
    GetScripts().insert(script ? script->GetInstanceID() : 0);
}

void MonoManager::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    CachedWriter& writer = transfer.GetCachedWriter();
    WriteCached(writer, static_cast<uint32_t>(GetScripts().size()));
    for (int32_t id : GetScripts())
    {
        // An entry takes 12 bytes, a 4-byte file id and an 8-byte path id; ReadStream relies on
        // that size. Without the serialized-file flag the instance id is written unchanged with
        // path 0.
        int32_t fileID = id;
        int64_t pathID = 0;
        if ((transfer.GetFlags() & kReadWriteFromSerializedFile) != 0)
        {
            InstanceIDToSerializedReference(id, fileID, pathID);
        }
        WriteCached(writer, fileID);
        WriteCached(writer, pathID);
    }
    WriteCached(writer, static_cast<uint32_t>(m_AssemblyNames.size()));
    for (EngineString& name : m_AssemblyNames)
    {
        ScriptSerialize::TransferString(transfer, name, "data");
    }
}

// Reads what Transfer_BinaryWrite lays out, for both byte orders. Each list is built in a local
// and then moved into place. A refused first count leaves both lists as they were; a refused
// second count leaves the new scripts beside the old names.
template <class Read>
void MonoManager::ReadStream(Read& transfer)
{
    CachedReader& reader = transfer.GetCachedReader();
    const bool swap = std::is_same_v<Read, SwappedReadTransfer>;
    auto readCount = [&](uint32_t elementSize, uint32_t& count)
    {
        uint32_t stored = 0;
        ReadCached(reader, stored);
        count = swap ? __builtin_bswap32(stored) : stored;
        // elementSize is the least room one entry may take. With 100 bytes left and a size of 12,
        // 100 / 12 gives 8, so a count of 9 is refused. The position is compared with the end
        // first because the unsigned subtraction would wrap.
        const uint64_t position = reader.GetPosition();
        const uint64_t end = reader.GetRangeEnd();
        // Divide so that a huge count cannot overflow.
        if (reader.IsOutOfBounds() || position > end || count > (end - position) / elementSize)
        {
            ErrorString("MonoManager: a stored count does not fit the object; the field keeps its value.");
            return false;
        }
        return true;
    };
    uint32_t count = 0;
    if (!readCount(12, count))
    {
        return;
    }
    std::set<int32_t> scripts;
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        ScriptSerialize::TransferValue(transfer, fileID, "m_FileID");
        ScriptSerialize::TransferValue(transfer, pathID, "m_PathID");
        InstanceID id = fileID;
        if ((transfer.GetFlags() & kReadWriteFromSerializedFile) != 0)
        {
            SerializedReferenceToInstanceID(fileID, pathID, id);
        }
        scripts.insert(id);
    }
    GetScripts() = std::move(scripts);
    if (!readCount(4, count))
    {
        return;
    }
    // The whole vector is allocated from the stored count, which is why the count is checked
    // beforehand: 100 bytes left allow at most 25 names.
    std::vector<EngineString> names(count);
    for (EngineString& name : names)
    {
        ScriptSerialize::TransferString(transfer, name, "data");
    }
    m_AssemblyNames = std::move(names);
}

void MonoManager::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    ReadStream(transfer);
}

void MonoManager::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    ReadStream(transfer);
}

void MonoManager::Transfer_Remap(RemapTransfer& transfer)
{
    // Set elements cannot be changed in place, so the ids go through a new set. Every id is shown
    // to the transfer, but its answer is kept only on write-back. Two ids mapped to the same value
    // become one entry.
    std::set<int32_t> remapped;
    for (int32_t id : GetScripts())
    {
        int32_t value = id;
        transfer.TransferInstanceID(value, 1);
        remapped.insert(transfer.IsWriteBack() ? value : id);
    }
    GetScripts() = std::move(remapped);
}

void MonoManager::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    transfer.BeginField(CommonName::Base(), "MonoManager", this, 0);
    transfer.DeclareVersion(kMonoManagerVersion);
    // Stays empty: it lends its element type to describe the stored pairs, while the live set
    // holds plain ids.
    std::vector<StoredScriptReference> references;
    transfer.BeginField("m_Scripts", "set", &GetScripts(), 0);
    transfer.TransferFieldBody(references);
    transfer.EndField();
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.EndField();
}

void MonoManager::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    if (transfer.BeginField(CommonName::Base(), "MonoManager", nullptr, true) == SafeReadTransfer::kNotFound)
    {
        return;
    }
    transfer.DeclareVersion(kMonoManagerVersion);
    ConversionFunction converter = nullptr;
    const int found = transfer.BeginField("m_Scripts", "set", &converter, false);
    if (found != SafeReadTransfer::kNotFound)
    {
        // A list stored under another type has no conversion into a set; the list is kept.
        if (found > 0)
        {
            std::vector<StoredScriptReference> references;
            transfer.TransferFieldBody(references);
            std::set<int32_t> scripts;
            for (const StoredScriptReference& reference : references)
            {
                InstanceID id = reference.fileID;
                if ((transfer.GetFlags() & kReadWriteFromSerializedFile) != 0)
                {
                    SerializedReferenceToInstanceID(reference.fileID, reference.pathID, id);
                }
                scripts.insert(id);
            }
            // After a corrupt read the references may be incomplete, so the present set stays.
            if (!transfer.IsCorrupt())
            {
                GetScripts() = std::move(scripts);
            }
        }
        // Pairs with the BeginField above even when the type did not match; only an absent field
        // has nothing to close.
        transfer.EndField();
    }
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.EndField();
}

namespace
{
// The variable exists for its initialiser, which registers the class's factory and size during
// static initialisation.
const bool g_MonoManagerRegistered = []
{
    RegisterClassImplementation(
        MonoManager::kClassID,
        {&ProduceObject<MonoManager>, static_cast<int32_t>(sizeof(MonoManager)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
