/*
 * Turns shader text into a runtime shader and manages that runtime shader through loading,
 * editing, dropping, re-parsing and shutdown. Parse builds it and PostLoad then finds the shadow
 * caster pass, so the two run in that order. Shaders whose text fails share one placeholder, the
 * error shader's runtime shader, and the code compares against that pointer to decide what may be
 * freed. Drawing code can queue shaders by id for pruning or disabling, and
 * PruneUnsupportedShaders handles both queues later. LoadBuiltinShaders sets up the shared state
 * and CleanupPrismark takes it down.
 */
#include "Runtime/Shaders/Shader.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ParserShader.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderLookup.h"
#include "Runtime/Shaders/ShaderParser.h"
#include "Runtime/Shaders/ShaderWarnings.h"
#include "Runtime/Shaders/TagNames.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace
{
Shader* g_ErrorShader = nullptr;
Shader* g_ClearShader = nullptr;
// Shared by the error shader and every shader that fell back to it. DestroyRuntimeShader never
// frees it; CleanupPrismark does. It is null until the error shader has loaded, so code here must
// also cope with a null runtime shader.
Prismark::RuntimeShader* g_Placeholder = nullptr;
// Both queues hold ids rather than pointers, so a shader deleted before the queue is handled is
// skipped when its id no longer resolves.
std::vector<int32_t> g_ShadersToDisable;
std::vector<int32_t> g_ShadersToPrune;
LastSetPass g_LastSetPass;
Shader::MaterialsDirtyHook g_MaterialsDirtyHook = nullptr;

int CurrentRendererType()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // Without a device the parse still runs, with renderer type 0.
    return device != nullptr ? int(device->GetRenderer()) : 0;
}

Shader* ResolveShader(int32_t instanceID)
{
    Object* object = DereferenceInstanceID(instanceID);
    return object != nullptr && object->ClassIDOfInstance() == Shader::kClassID ? static_cast<Shader*>(object)
                                                                                : nullptr;
}

Shader* LoadBuiltinShader(const char* name)
{
    Object* object = GetBuiltinResourceManager().GetResource(Shader::kClassID, name);
    return object != nullptr && object->ClassIDOfInstance() == Shader::kClassID ? static_cast<Shader*>(object)
                                                                                : nullptr;
}
} // namespace

LastSetPass& GetLastSetPass()
{
    return g_LastSetPass;
}

void ForgetLastSetPass(int32_t shaderInstanceID)
{
    // An id of 0 marks an empty record, so it is never treated as a match.
    if (g_LastSetPass.shaderInstanceID == shaderInstanceID && shaderInstanceID != 0)
    {
        g_LastSetPass = LastSetPass{};
    }
}

Shader::Shader(MemLabelIdentifier label, int32_t mode)
    : TextAsset(label)
{
    // A shader can be constructed before the error shader has loaded, and parsing needs the shader
    // system's tables, so they are set up here if there is no placeholder yet.
    if (g_Placeholder == nullptr)
    {
        Prismark::InitializeGlobals();
    }
    m_RuntimeShader = g_Placeholder;
    if (mode != 1)
    {
        PostLoad();
    }
}

Shader::~Shader()
{
    // An object deleted without its clean-up step still frees its own runtime shader.
    DestroyRuntimeShader();
    // The placeholder outlives the error shader object: DestroyRuntimeShader has skipped it,
    // because other shaders may still point at it.
    if (g_ErrorShader == this)
    {
        g_ErrorShader = nullptr;
    }
    // The clear shader is forgotten too, so that no later call hands out a deleted shader.
    if (g_ClearShader == this)
    {
        g_ClearShader = nullptr;
    }
}

template <class T>
void Shader::Transfer(T& transfer)
{
    TextAsset::Transfer(transfer);

    // The ids travel as object pointers so that the transfer can store and remap them as
    // references to shaders.
    std::vector<PPtr<Shader>> dependencies;
    dependencies.reserve(m_Dependencies.size());
    for (int32_t id : m_Dependencies)
    {
        dependencies.emplace_back(id);
    }
    transfer.Transfer(dependencies, "m_Dependencies");
    if constexpr (kIsStreamReadTransfer<T>)
    {
        // A list that ran past the record's bytes is refused: the shader keeps its dependencies.
        if (transfer.GetCachedReader().IsOutOfBounds())
        {
            ErrorString(
                FormatString("Shader %d: its stored dependencies run past the record; they are kept", GetInstanceID())
                    .c_str());
            // Leaves before the baked flag, which therefore keeps its value as well.
            return;
        }
    }
    // A remap changes the ids in the local list, so they are copied back just as after a read.
    if constexpr (kIsReadingTransfer<T> || std::is_same_v<T, RemapTransfer>)
    {
        m_Dependencies.clear();
        m_Dependencies.reserve(dependencies.size());
        for (const PPtr<Shader>& dependency : dependencies)
        {
            m_Dependencies.push_back(dependency.GetInstanceID());
        }
    }

    // Written as baked whatever the member holds, so a copy looks up only its stored dependencies.
    bool baked = m_ShaderIsBaked;
    // The local copy is changed, not the member, so saving a shader does not switch the live one
    // to baked look-ups.
    if constexpr (std::is_same_v<T, BinaryWriteTransfer>)
    {
        baked = true;
    }
    transfer.Transfer(baked, "m_ShaderIsBaked", 1);
    transfer.Align();
    if constexpr (kIsReadingTransfer<T>)
    {
        m_ShaderIsBaked = baked;
    }
}

void Shader::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // The root field is opened here by hand, because Transfer describes just the members inside
    // it.
    transfer.BeginField(CommonName::Base(), "Shader", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Shader::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void Shader::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    transfer.TransferRoot(*this, "Shader");
}

template void Shader::Transfer(SafeReadTransfer&);

// Frees the shader's own runtime shader and leaves the pointer null, never at the placeholder.
// Callers must then set a new runtime shader or mark the shader for re-parsing, and must clear
// m_ShadowCasterPass, which points at a pass of the old one.
void Shader::DestroyRuntimeShader()
{
    if (m_RuntimeShader != nullptr && m_RuntimeShader != g_Placeholder)
    {
        // The record may hold bindings that came from a pass of this runtime shader, so it is
        // cleared before the delete.
        ForgetLastSetPass(GetInstanceID());
        delete m_RuntimeShader;
    }
    m_RuntimeShader = nullptr;
}

// Replaces the runtime shader with one built from the text, or with the placeholder when nothing
// runnable results. It changes the global current shader name and does not restore it;
// ParseIfNeeded does that for callers in the middle of another parse. PostLoad must follow,
// because the shadow caster pass is reset here and not searched for.
void Shader::Parse(const char* text, size_t length)
{
    // Cleared before parsing: if a fallback cycle leads back to this shader, ParseIfNeeded returns
    // at once instead of recursing without end.
    m_NeedsReparse = false;
    // The pointer goes at once: a look-up that reaches this shader during its own parse (a fallback
    // cycle) must not find the destroyed runtime shader.
    DestroyRuntimeShader();

    Prismark::ParserErrors errors;
    Prismark::ParserShader* tree = nullptr;
    // The qualified call gives the asset's own name; the override in Shader would return the name
    // from the previous parse.
    const Prismark::ShaderAssetContext asset{NamedObject::GetName(), GetInstanceID()};
    // The dependency list is passed by name look-ups to FindShaderForDependency, which may add to
    // it while the shader is not baked.
    m_RuntimeShader = Prismark::ParseShader(text, length, m_Dependencies, m_ShaderIsBaked, tree, errors,
                                            CurrentRendererType(), &asset);
    Prismark::DestroyParserShader(tree);
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    // Taken right after the build, since the next parse of any shader overwrites the global name.
    m_ParsedName = Prismark::GetCurrentShaderName().c_str();

    // The default pass stands in for fixed-function drawing, so it is considered only when the
    // device has none and the used subshader index is in range.
    if (m_RuntimeShader != nullptr && g_Placeholder != nullptr && GetGraphicsCaps().hasFixedFunction == 0 &&
        m_RuntimeShader->usedSubShader >= 0 && m_RuntimeShader->usedSubShader < m_RuntimeShader->GetSubShaderCount())
    {
        Prismark::SubShader& used = m_RuntimeShader->GetSubShader(m_RuntimeShader->usedSubShader);
        if (used.needsDefaultPass && g_Placeholder->GetSubShaderCount() > g_Placeholder->usedSubShader &&
            g_Placeholder->GetSubShader(g_Placeholder->usedSubShader).GetPassCount() > 0)
        {
            WarnUnsupportedShader("Unsupported: '%s' - Inserting default pass.\n", m_ParsedName.c_str());
            // The inserted pass moves the others up by one: the old pass 0 becomes pass 1.
            // PostLoad runs after this, so the shadow caster index it finds already counts the new
            // pass.
            used.InsertPassAtFront(g_Placeholder->GetSubShader(g_Placeholder->usedSubShader).passes[0]);
        }
    }
    if (m_RuntimeShader == nullptr)
    {
        WarnUnsupportedShader("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
        // While the error shader itself is loading, the placeholder is still null, and so is the
        // result here if its parse fails.
        m_RuntimeShader = g_Placeholder;
    }
}

// Searches the subshaders in order and stops at the first pass tagged as a shadow caster. The
// index counts within that pass's own subshader: if subshader 0 has two untagged passes and the
// match is the second pass of subshader 1, the index is 1, not 3.
void Shader::FindShadowCasterPass()
{
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    if (m_RuntimeShader == nullptr)
    {
        return;
    }
    // Tag names and values are interned without regard to letter case.
    const int lightMode = Prismark::GetShaderTagID("LIGHTMODE");
    const int shadowCaster = Prismark::GetShaderTagID("SHADOWCASTER");
    for (const auto& subShader : m_RuntimeShader->subShaders)
    {
        for (size_t i = 0; i < subShader->passes.size(); ++i)
        {
            const auto found = subShader->passes[i]->tags.find(lightMode);
            if (found != subShader->passes[i]->tags.end() && found->second == shadowCaster)
            {
                m_ShadowCasterPass = subShader->passes[i];
                m_ShadowCasterPassIndex = int32_t(i);
                return;
            }
        }
    }
}

void Shader::PostLoad()
{
    if (m_RuntimeShader != nullptr)
    {
        m_RuntimeShader->PostLoad();
    }
    // Runs even without a runtime shader, in which case it just clears the stored pass and index.
    FindShadowCasterPass();
}

bool Shader::SetScript(const EngineString& text)
{
    CopyScript(text);
    m_ShadowCasterPass = nullptr;
    Parse(GetScript().data(), GetScript().size());
    PostLoad();
    // False means the text ended at the placeholder; the text is kept all the same.
    return m_RuntimeShader != g_Placeholder;
}

void Shader::SetTextWithoutParsing(const EngineString& text, const EngineString& parsedName)
{
    CopyScript(text);
    // The name has to be supplied because GetName returns this member, which otherwise only a
    // parse fills. The runtime shader stays as it was.
    m_ParsedName = parsedName;
}

void Shader::AfterLoad(int32_t mode)
{
    TextAsset::AfterLoad(mode);
    Parse(GetScript().data(), GetScript().size());
    PostLoad();
}

void Shader::AfterRead()
{
    // A shader at the placeholder has nothing built from its text, so the pointer is dropped and
    // parsing waits for ParseIfNeeded or AfterLoad. A shader with its own runtime shader keeps it.
    if (m_RuntimeShader == g_Placeholder)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_NeedsReparse = true;
    }
}

void Shader::CleanupBeforeDelete()
{
    // Not covered by the next call, which leaves the record alone when the shader is at the
    // placeholder or has no runtime shader.
    ForgetLastSetPass(GetInstanceID());
    DestroyRuntimeShader();
    m_ShadowCasterPass = nullptr;
}

void Shader::ParseIfNeeded()
{
    if (!m_NeedsReparse)
    {
        return;
    }
    // Look-ups call this while another shader is being parsed. Without the saved copy, that outer
    // shader would take this shader's name as its own.
    const std::string currentName = Prismark::GetCurrentShaderName();
    Parse(GetScript().data(), GetScript().size());
    PostLoad();
    Prismark::GetCurrentShaderName() = currentName;
}

bool Shader::IsSupported() const
{
    // Compares pointers and does not parse, so with a re-parse pending the answer says nothing yet
    // about the current text.
    return m_RuntimeShader != g_Placeholder;
}

int32_t Shader::GetUsedSubShaderIndex() const
{
    // The index can be negative, as the range test in Parse allows for; ApplyPass turns such an
    // index down.
    return m_RuntimeShader != nullptr ? m_RuntimeShader->usedSubShader : 0;
}

Prismark::PropertySheet* Shader::CreatePropertySheet() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->CreateDefaultPropertySheet() : nullptr;
}

const ShaderChannelBindings* Shader::ApplyPass(int32_t subShaderIndex, int32_t passIndex, uint32_t stateHash,
                                               const Prismark::PropertySheet* sheet,
                                               const Prismark::GlobalShaderState* state)
{
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
    {
        return nullptr;
    }
    Prismark::SubShader& subShader = m_RuntimeShader->GetSubShader(subShaderIndex);
    // With two passes, indices 0 and 1 are accepted and 2 returns null.
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
    {
        return nullptr;
    }
    return subShader.passes[size_t(passIndex)]->ApplyPass(stateHash, sheet, state, m_RuntimeShader);
}

// Prefers the subshader's own shadow caster pass and otherwise falls back to the one found over
// the whole shader. A subshader that casts no shadows gives null and index 0.
Prismark::Pass* Shader::GetShadowCasterPass(int32_t subShaderIndex, int32_t& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 || subShaderIndex >= m_RuntimeShader->GetSubShaderCount())
    {
        return nullptr;
    }
    const Prismark::SubShader& subShader = m_RuntimeShader->GetSubShader(subShaderIndex);
    if (!subShader.castsShadows)
    {
        return nullptr;
    }
    // With four passes, a stored index of 2 returns pass 2, while -1 goes on to the shader-wide
    // pass.
    if (subShader.shadowCasterPass >= 0 && subShader.shadowCasterPass < subShader.GetPassCount())
    {
        passIndex = subShader.shadowCasterPass;
        return subShader.passes[size_t(passIndex)];
    }
    // This pass may belong to another subshader, and its index counts within that one; it is null
    // when no pass carries the tag.
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

// Returns the first subshader whose tag has this value, or -1. Both arguments are interned tag
// ids, not text.
int32_t Shader::FindSubShaderWithTag(int32_t tagName, int32_t tagValue) const
{
    if (m_RuntimeShader == nullptr)
    {
        return -1;
    }
    for (int32_t i = 0; i < m_RuntimeShader->GetSubShaderCount(); ++i)
    {
        const Prismark::ShaderTagMap& tags = m_RuntimeShader->GetSubShader(i).tags;
        const auto found = tags.find(tagName);
        if (found != tags.end() && found->second == tagValue)
        {
            return i;
        }
    }
    return -1;
}

Shader* Shader::FindDependencyShader(const char* dependencyName)
{
    if (m_RuntimeShader == nullptr)
    {
        return nullptr;
    }
    // The runtime shader maps the dependency's name to a shader name; a missing or empty one means
    // there is no such dependency. The look-up that follows may add the shader found to
    // m_Dependencies.
    const std::string* shaderName = m_RuntimeShader->FindDependency(dependencyName);
    if (shaderName == nullptr || shaderName->empty())
    {
        return nullptr;
    }
    return ScriptMapper::FindShaderForDependency(shaderName->c_str(), m_Dependencies, m_ShaderIsBaked);
}

bool Shader::GetBatchingDisabled(float lodFade) const
{
    if (m_RuntimeShader == nullptr)
    {
        return false;
    }
    switch (m_RuntimeShader->disableBatching)
    {
        case Prismark::kDisableBatchingAlways:
            return true;
        case Prismark::kDisableBatchingWhenLODFading:
            // A fade of 0 still allows batching; 0.5 turns it off.
            return lodFade != 0.0f;
        default:
            return false;
    }
}

// Loads the error shader on first use and publishes its runtime shader as the placeholder. A
// failed load leaves the pointer null, so the next call tries again.
Shader* Shader::GetErrorShader()
{
    if (g_ErrorShader == nullptr)
    {
        g_ErrorShader = LoadBuiltinShader("Internal-ErrorShader.shader");
        if (g_ErrorShader != nullptr)
        {
            g_Placeholder = g_ErrorShader->m_RuntimeShader;
            // Its runtime shader is every failed shader's placeholder, which no shader frees: a scene
            // change's unused-asset sweep must never unload it (hide flag 32, the sweep's roots).
            g_ErrorShader->SetHideFlags(g_ErrorShader->GetHideFlags() | HideFlags(32));
        }
    }
    return g_ErrorShader;
}

Shader* Shader::GetClearShader()
{
    if (g_ClearShader == nullptr)
    {
        // Unlike the error shader, this one gets no hide flag; the destructor clears the pointer
        // if it is deleted, and the next call loads it again.
        g_ClearShader = LoadBuiltinShader("Internal-Clear.shader");
    }
    return g_ClearShader;
}

Prismark::RuntimeShader* Shader::GetPlaceholder()
{
    return g_Placeholder;
}

int32_t Shader::GetGlobalMaximumLOD()
{
    return Prismark::GetGlobalMaximumShaderLOD();
}

void Shader::QueueForDisable(const Shader* shader)
{
    g_ShadersToDisable.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

void Shader::QueueForPruning(const Shader* shader)
{
    g_ShadersToPrune.push_back(shader != nullptr ? shader->GetInstanceID() : 0);
}

// Handles the prune queue first, because a shader left without subshaders is added to the disable
// queue and dealt with in the same call. For example, a shader whose two subshaders are both
// unsupported ends at the placeholder here.
void Shader::PruneUnsupportedShaders()
{
    if (g_ShadersToPrune.empty() && g_ShadersToDisable.empty())
    {
        return;
    }
    for (int32_t id : g_ShadersToPrune)
    {
        Shader* shader = ResolveShader(id);
        if (shader != nullptr && shader->m_RuntimeShader != nullptr && shader->m_RuntimeShader != g_Placeholder)
        {
            shader->m_RuntimeShader->PruneUnsupportedSubShaders();
            if (shader->m_RuntimeShader->GetSubShaderCount() == 0)
            {
                g_ShadersToDisable.push_back(id);
            }
        }
    }
    g_ShadersToPrune.clear();
    for (int32_t id : g_ShadersToDisable)
    {
        Shader* shader = ResolveShader(id);
        // Also makes a repeated id harmless, since the first pass over it has already set the
        // placeholder.
        if (shader != nullptr && shader->m_RuntimeShader != g_Placeholder)
        {
            shader->DestroyRuntimeShader();
            // Needed because DestroyRuntimeShader leaves null, and a disabled shader must still be
            // drawable.
            shader->m_RuntimeShader = g_Placeholder;
            shader->m_ShadowCasterPass = nullptr;
            shader->m_ShadowCasterPassIndex = 0;
        }
    }
    g_ShadersToDisable.clear();
}

void Shader::UnloadAllRuntimeShaders(std::vector<int32_t>& shaders)
{
    shaders.clear();
    std::vector<Object*> objects;
    FindObjectsOfClass(kClassID, &objects, true);
    for (Object* object : objects)
    {
        Shader& shader = *static_cast<Shader*>(object);
        // Shaders at the placeholder are listed too, so that ReparseAll gives their text another
        // try.
        shaders.push_back(shader.GetInstanceID());
        // Sparing the placeholder keeps the error shader's runtime shader alive for the shaders
        // that share it.
        if (shader.m_RuntimeShader != g_Placeholder)
        {
            shader.DestroyRuntimeShader();
            shader.m_ShadowCasterPass = nullptr;
            shader.m_ShadowCasterPassIndex = 0;
            shader.m_NeedsReparse = true;
        }
    }
}

void Shader::ReparseAll(const std::vector<int32_t>& shaders)
{
    for (int32_t id : shaders)
    {
        Shader* shader = ResolveShader(id);
        // The error shader is skipped because its runtime shader is the placeholder; parsing it
        // again would give it a new one while other shaders stayed on the old. Ids that no longer
        // resolve are passed over.
        if (shader != nullptr && shader != g_ErrorShader)
        {
            shader->Parse(shader->GetScript().data(), shader->GetScript().size());
            shader->PostLoad();
        }
    }
    // Called once after the whole loop, so materials rebuild against the new runtime shaders.
    if (g_MaterialsDirtyHook != nullptr)
    {
        g_MaterialsDirtyHook();
    }
}

void Shader::ReloadAll()
{
    std::vector<int32_t> shaders;
    UnloadAllRuntimeShaders(shaders);
    ReparseAll(shaders);
}

void Shader::SetMaterialsDirtyHook(MaterialsDirtyHook hook)
{
    g_MaterialsDirtyHook = hook;
}

void Shader::CleanupPrismark()
{
    // Shaders that still point at the placeholder are left without a runtime shader.
    std::vector<Object*> objects;
    FindObjectsOfClass(kClassID, &objects, false);
    for (Object* object : objects)
    {
        Shader& shader = *static_cast<Shader*>(object);
        // Must happen before the delete below. Once g_Placeholder is null, DestroyRuntimeShader
        // could no longer recognise the old pointer and would free it a second time.
        if (shader.m_RuntimeShader == g_Placeholder)
        {
            shader.m_RuntimeShader = nullptr;
            shader.m_ShadowCasterPass = nullptr;
        }
    }
    delete g_Placeholder;
    g_Placeholder = nullptr;
    g_ShadersToDisable.clear();
    g_ShadersToPrune.clear();
    g_ShadersToDisable.shrink_to_fit();
    g_ShadersToPrune.shrink_to_fit();
    // Comes last, after the placeholder built with these tables is gone.
    Prismark::CleanupGlobals();
}

void Shader::LoadBuiltinShaders()
{
    // The tables come first because loading the error shader parses its text.
    Prismark::InitializeGlobals();
    SetGraphicsReloadStep(1, &Shader::ReloadAll);
    GetErrorShader();
}

namespace
{
// Shader has its own producer because its constructor also takes the load mode. A failed
// allocation gives null instead of constructing in no memory.
Object* ProduceShader(MemLabelIdentifier label, int32_t mode)
{
    void* memory = AllocateObjectMemory(sizeof(Shader), alignof(Shader), label);
    return memory != nullptr ? new (memory) Shader(label, mode) : nullptr;
}

// Drawing reaches the error shader and the check lists through these; the shader system sits below
// the assets.
Prismark::RuntimeShader* ErrorShaderForDrawing()
{
    // Read on each call, so drawing sees the placeholder even though the hook is registered before
    // the error shader loads.
    return g_Placeholder;
}

void QueueShaderIDForPruning(int32_t instanceID)
{
    g_ShadersToPrune.push_back(instanceID);
}

void QueueShaderIDForDisable(int32_t instanceID)
{
    g_ShadersToDisable.push_back(instanceID);
}

// Runs at static initialisation, so the drawing hooks and both class ids are in place before main.
const bool g_ShaderClassesRegistered = []
{
    Prismark::ShaderAssetHooks hooks;
    hooks.getErrorShader = &ErrorShaderForDrawing;
    hooks.queueForPruning = &QueueShaderIDForPruning;
    hooks.queueForDisable = &QueueShaderIDForDisable;
    Prismark::SetShaderAssetHooks(hooks);
    RegisterClassImplementation(Shader::kClassID,
                                {&ProduceShader, static_cast<int32_t>(sizeof(Shader)), nullptr, nullptr, nullptr});
    RegisterClassImplementation(
        CGProgram::kClassID,
        {&ProduceObject<CGProgram>, static_cast<int32_t>(sizeof(CGProgram)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
