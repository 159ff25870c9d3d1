/*
 * Keeps the project's table of shaders by name, moves it through stored records, and answers name
 * look-ups for the engine and the shader builder. The builder's requests arrive through a look-up
 * object registered at static initialisation and end in FindShaderForDependency, which searches
 * either a shader's own dependency list or the table of the manager in the slot. The table holds
 * instance ids, so a hit is resolved to an object and checked for its class before use. A search
 * may parse other shaders, so the parser's global current shader name is saved before it and put
 * back after it.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/BaseClasses/ObjectTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Serialize/StoredContainer.h"
#include "Runtime/Serialize/StoredPair.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderLookup.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

namespace
{
// Transfer flag bit 25: a build that defers the shader table leaves it out unless it preloads.
constexpr uint32_t kDeferredShaderTableFlag = 1u << 25;

// One stored (shader, name) entry.
using ShaderNameEntry = StoredPair<PPtr<Shader>, EngineString, 16>;

// The stored form of the name table's map: an array of entries.
using ShaderNameEntries = StoredContainer<ShaderNameEntry, &StoredMapTypeName>;

// The name table's stored record: "m_ObjectToName" only; the name order is derived after reading.
struct NameTableRecord
{
    static const char* GetTypeString() { return "NameToObjectMap"; }

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(objectToName, "m_ObjectToName");
    }

    ShaderNameEntries objectToName;
};

Shader* AsShader(Object* object)
{
    return object != nullptr && object->ClassIDOfInstance() == Shader::kClassID ? static_cast<Shader*>(object)
                                                                                : nullptr;
}

// The table calls this for an id it considers. An id that does not resolve to a shader returns the
// default result, and the hide flags let the table tell visible shaders from hidden ones.
NameToObjectMap::Resolved ResolveShaderForTable(int32_t instanceID, void*)
{
    NameToObjectMap::Resolved resolved;
    if (Shader* shader = AsShader(DereferenceInstanceID(instanceID)))
    {
        resolved.found = true;
        resolved.hideFlags = shader->GetHideFlags();
    }
    return resolved;
}

// The look-up the shader builder uses, over this table.
class ScriptMapperShaderLookup final : public Prismark::ShaderLookup
{
public:
    Found FindShader(const char* name, std::vector<int32_t>& dependencies, bool stored) override
    {
        Found found;
        if (Shader* shader = ScriptMapper::FindShaderForDependency(name, dependencies, stored))
        {
            found.instanceID = shader->GetInstanceID();
            // Read after FindShaderForDependency has parsed the shader if needed. It can still be
            // null when the shader found is in the middle of its own parse, as in a fallback
            // cycle.
            found.shader = shader->GetRuntimeShader();
        }
        return found;
    }
};

ScriptMapperShaderLookup g_ScriptMapperShaderLookup;

// The bool exists so that its initialiser runs before main. The look-up object is defined above it
// because its address is handed over here.
const bool g_ScriptMapperRegistered = []
{
    RegisterClassImplementation(
        ScriptMapper::kClassID,
        {&ProduceObject<ScriptMapper>, static_cast<int32_t>(sizeof(ScriptMapper)), nullptr, nullptr, nullptr});
    Prismark::SetShaderLookup(&g_ScriptMapperShaderLookup);
    return true;
}();
} // namespace

template <class T>
void ScriptMapper::Transfer(T& transfer)
{
    // With bit 25 set and preloading off, the table is left out of the record; with bit 25 clear
    // it is always transferred.
    if ((transfer.GetFlags() & kDeferredShaderTableFlag) == 0 || m_PreloadShaders)
    {
        NameTableRecord record;
        // Reading starts from an empty record. Writing, type tree and remap transfers start from
        // the current table.
        if constexpr (!kIsReadingTransfer<T>)
        {
            for (const auto& [id, name] : m_Shaders.GetObjectToName())
            {
                record.objectToName.entries.push_back({PPtr<Shader>(id), name});
            }
        }
        transfer.Transfer(record, "m_Shaders");
        bool refused = false;
        if constexpr (kIsStreamReadTransfer<T>)
        {
            // A table that ran past the record's bytes is refused: the manager keeps its table.
            refused = transfer.GetCachedReader().IsOutOfBounds();
            if (refused)
            {
                ErrorString(FormatString("ScriptMapper %d: its stored shader table runs past the record; it is kept",
                                         GetInstanceID())
                                .c_str());
            }
        }
        // Remapping is not a read, but it changes the ids in the record, so they too must go back
        // into the table.
        if constexpr (kIsReadingTransfer<T> || std::is_same_v<T, RemapTransfer>)
        {
            if (!refused)
            {
                // A later entry for a shader already present is dropped.
                std::vector<std::pair<int32_t, EngineString>> pairs;
                pairs.reserve(record.objectToName.entries.size());
                for (ShaderNameEntry& entry : record.objectToName.entries)
                {
                    // The names are moved out, which is why the loop takes entries by non-const
                    // reference; the record is not used again.
                    pairs.emplace_back(entry.first.GetInstanceID(), std::move(entry.second));
                }
                m_Shaders.Assign(pairs);
            }
        }
    }
    // Reached even when the table was refused or left out, so the flag keeps its place at the end
    // of the record.
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders", 1);
    transfer.Align();
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(ScriptMapper, "ScriptMapper")

template void ScriptMapper::Transfer(SafeReadTransfer&);

Shader* ScriptMapper::FindShader(const char* name) const
{
    return AsShader(DereferenceInstanceID(m_Shaders.Find(name, &ResolveShaderForTable, nullptr)));
}

Shader* ScriptMapper::FindShaderByName(const char* name) const
{
    return AsShader(DereferenceInstanceID(m_Shaders.FindByName(name, &ResolveShaderForTable, nullptr)));
}

bool ScriptMapper::AddShader(int32_t instanceID, const EngineString& name)
{
    return m_Shaders.Add(instanceID, name);
}

// Finds a shader by name and makes sure it is parsed before returning it. The baked path takes the
// first match in list order and leaves the list alone; the other path asks the manager's table and
// records what it found.
Shader* ScriptMapper::FindShaderForDependency(const char* name, std::vector<int32_t>& dependencies, bool baked)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    // A copy, not a reference: parsing another shader overwrites the global name, and the caller
    // may be in the middle of its own parse.
    const std::string currentName = Prismark::GetCurrentShaderName();
    Shader* answer = nullptr;
    if (baked)
    {
        const char* currentBuiltinName = GetCurrentBuiltinShaderName(name);
        // A copy: parsing a listed shader may reach this list again.
        const std::vector<int32_t> listed = dependencies;
        for (int32_t id : listed)
        {
            Shader* shader = AsShader(DereferenceInstanceID(id));
            if (shader == nullptr)
            {
                continue;
            }
            // Must come before GetName, which returns the name set by the last parse and may be
            // out of date while a re-parse is pending.
            shader->ParseIfNeeded();
            const char* shaderName = shader->GetName();
            if (std::strcmp(shaderName, name) == 0 ||
                (currentBuiltinName != nullptr && std::strcmp(shaderName, currentBuiltinName) == 0))
            {
                answer = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapper())
    {
        answer = mapper->FindShaderByName(name);
    }
    if (answer != nullptr)
    {
        answer->ParseIfNeeded();
        // Records each dependency once: with {12, 40}, finding 40 changes nothing and finding 57
        // gives {12, 40, 57}. Shader::Transfer stores this list, and a baked copy searches nothing
        // else.
        if (!baked &&
            std::find(dependencies.begin(), dependencies.end(), answer->GetInstanceID()) == dependencies.end())
        {
            dependencies.push_back(answer->GetInstanceID());
        }
    }
    Prismark::GetCurrentShaderName() = currentName;
    return answer;
}

ScriptMapper* GetScriptMapper()
{
    GameManager* manager = GetManagerBySlot(kScriptMapperSlot);
    // The class check guards the cast, since the slot may be empty or hold a manager of another
    // class.
    return manager != nullptr && manager->ClassIDOfInstance() == ScriptMapper::kClassID
               ? static_cast<ScriptMapper*>(manager)
               : nullptr;
}
