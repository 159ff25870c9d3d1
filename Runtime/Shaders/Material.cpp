/*
 * Keeps a material's shader reference, keywords and saved values, and turns them into the property
 * sheet and hashes that drawing needs. Loading, resetting or setting another shader rebuilds the
 * sheet from the saved values. Setters such as SetFloat update the sheet and any saved entry of
 * that name, then mark the hashes stale if the shader's state depends on it. The SetPass family
 * merges the material's keywords into the caller's state, refreshes stale hashes and applies a
 * pass. The sheet is built on demand and stays null while no shader with a runtime form is
 * available.
 */
#include "Runtime/Shaders/Material.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/Properties/ColorSpaceCurves.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/RuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TagNames.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace
{
constexpr HideFlags kEngineMaterialHideFlags = 61;

// clang-format off
constexpr char kInstantiateInEditModeError[] = "Instantiating material due to calling renderer.material during edit mode. This will leak materials into the scene. You most likely want to use renderer.sharedMaterial instead.";

// clang-format on

Material::ProceduralCloneHook g_ProceduralCloneHook = nullptr;
// A bare pointer, which the destructor clears when this very material dies.
Material* g_DefaultMaterial = nullptr;
// Kept as an ID, not a pointer: once the material is gone the lookup finds nothing and a new one
// is made.
InstanceID g_DefaultStandardMaterial = 0;

// Every loaded material rebuilds its hashes before it next draws.
void MarkAllMaterialsStateDirty()
{
    std::vector<Object*> materials;
    FindObjectsOfClass(Material::kClassID, &materials, false);
    for (Object* object : materials)
    {
        static_cast<Material*>(object)->SetStateDirty();
    }
}

// Exists for the side effects of its initializer, which registers the class and the hook during
// static initialization. The value itself carries nothing.
const bool g_MaterialRegistered = []
{
    RegisterClassImplementation(Material::kClassID, {&ProduceObject<Material>, static_cast<int32_t>(sizeof(Material)),
                                                     nullptr, nullptr, nullptr});
    Shader::SetMaterialsDirtyHook(&MarkAllMaterialsStateDirty);
    return true;
}();

// Converts only if there is a sheet, the project works in linear space and the sheet marks the
// property as gamma. In any other case the value passes through unchanged.
float ToLinearIfGamma(const Prismark::PropertySheet* sheet, FastPropertyName name, float value)
{
    return sheet != nullptr && ColorSpaceIsLinear() && sheet->IsGammaProperty(name) ? GammaToLinearSpace(value) : value;
}

// The inverse of ToLinearIfGamma under the same conditions, so a getter gives back the value in
// the space the setter received it.
float ToGammaIfGamma(const Prismark::PropertySheet* sheet, FastPropertyName name, float value)
{
    return sheet != nullptr && ColorSpaceIsLinear() && sheet->IsGammaProperty(name) ? LinearToGammaSpace(value) : value;
}

// The keyword words of a drawing call: the material's merged in for the call, restored on every
// exit, exceptions included.
class KeywordMergeScope
{
public:
    // Merging is a bitwise OR, so the material can add keywords to the call but not switch off
    // those the caller enabled. The old mask is saved in the initializer list, before the loop
    // changes it.
    KeywordMergeScope(ShaderKeywordState& state, const ShaderKeywordMask& keywords)
        : m_State(state)
        , m_Saved(state.mask)
    {
        // The clamp keeps the loop inside the two mask words. A word count of 1 merges words[0]
        // and leaves words[1] alone.
        const int32_t words = std::clamp(state.wordCount, 0, 2);
        for (int32_t i = 0; i < words; ++i)
        {
            state.mask.words[i] |= keywords.words[i];
        }
    }

    ~KeywordMergeScope() { m_State.mask = m_Saved; }

    KeywordMergeScope(const KeywordMergeScope&) = delete;
    KeywordMergeScope& operator=(const KeywordMergeScope&) = delete;

private:
    ShaderKeywordState& m_State;
    ShaderKeywordMask m_Saved;
};

// The shader state a pass applies with: the global sheet and the given keyword state.
Prismark::GlobalShaderState DrawingState(ShaderKeywordState& keywordState)
{
    Prismark::GlobalShaderState state;
    if (const Prismark::GlobalShaderState* global = Prismark::GetGlobalShaderState())
    {
        state = *global;
    }
    // Set after the copy, so the global state keeps its own keyword pointer. The result points at
    // the caller's keyword state and must not outlive it.
    state.keywords = &keywordState;
    return state;
}

void HashBytes(uint32_t& crc, const void* bytes, size_t length)
{
    crc = CRC32Update(crc, bytes, length);
}

// Hashes the bytes in memory, so T must have no padding. Values that compare equal can still
// differ here: 0.0f and -0.0f have different bytes.
template <class T>
void HashValue(uint32_t& crc, const T& value)
{
    // The hosts this runs on are little-endian, the order the hash is defined in.
    HashBytes(crc, &value, sizeof(value));
}
} // namespace

Material::Material(MemLabelIdentifier label)
    : NamedObject(label)
{
}

Material::~Material()
{
    ReleaseSheet();
    // GetDefaultMaterial hands out this pointer without a lookup, so it must not outlive the
    // object. Clearing it makes the next call create a new default.
    if (g_DefaultMaterial == this)
    {
        g_DefaultMaterial = nullptr;
    }
}

// Can be called repeatedly. The null it leaves behind is what BuildIfMissing takes as the sign to
// build again.
void Material::ReleaseSheet()
{
    if (m_Properties != nullptr)
    {
        Prismark::PropertySheet::Release(m_Properties);
        m_Properties = nullptr;
    }
}

// Gives up only the texture slots; the sheet itself lives on until the destructor releases it.
void Material::CleanupBeforeDelete()
{
    if (m_Properties != nullptr)
    {
        m_Properties->ReleaseTextureSlots();
    }
    NamedObject::CleanupBeforeDelete();
}

int64_t Material::GetExtraMemorySize() const
{
    int64_t size = NamedObject::GetExtraMemorySize();
    if (m_Properties != nullptr)
    {
        size += static_cast<int64_t>(m_Properties->GetMemorySize());
    }
    return size;
}

// Gives null for an unset reference, for one that no longer resolves and for an object that is not
// a Shader. Callers that must not mistake the error shader for the material's own use this instead
// of GetShader.
Shader* Material::ResolveShader() const
{
    if (m_Shader.GetInstanceID() == 0)
    {
        return nullptr;
    }
    return dynamic_cast<Shader*>(DereferenceInstanceID(m_Shader.GetInstanceID()));
}

// Falls back to the error shader so that a material with a missing shader can still draw. The
// result is null if there is no error shader either, so callers check it.
Shader* Material::GetShader() const
{
    Shader* shader = ResolveShader();
    return shader != nullptr ? shader : Shader::GetErrorShader();
}

void Material::AfterLoad(int32_t mode)
{
    NamedObject::AfterLoad(mode);
    // The keyword string is the stored form and the mask the working form. It is parsed before the
    // sheet is rebuilt, because the shadow caster hash computed there reads the mask.
    m_ShaderKeywordSet = ParseShaderKeywordSet(m_ShaderKeywords.c_str());
    ReleaseSheet();
    RebuildPropertySheet();
}

void Material::Reset()
{
    NamedObject::Reset();
    // A negative queue means no override; GetEffectiveRenderQueue then takes the shader's.
    m_CustomRenderQueue = -1;
    ReleaseSheet();
    m_SavedProperties.Clear();
    Shader* shader = ResolveShader();
    if (shader != nullptr)
    {
        // A reference that still resolves survives the reset, while one that does not is cleared.
        m_Shader = PPtr<Shader>(shader->GetInstanceID());
    }
    else
    {
        m_Shader = PPtr<Shader>();
        // Without an error shader GetShader would return null, so there is nothing to build a
        // sheet from.
        if (Shader::GetErrorShader() == nullptr)
        {
            return;
        }
    }
    m_ShaderKeywordSet = ParseShaderKeywordSet(m_ShaderKeywords.c_str());
    RebuildPropertySheet();
}

// Starts from a fresh sheet, so values that were set only on the old one, such as matrices and
// compute buffers, are not carried over. With an unresolved shader the sheet is built for the
// error shader, and the hashes stay 0 because UpdateStateHashes ignores that fallback.
void Material::RebuildPropertySheet()
{
    ReleaseSheet();
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return;
    }
    m_Properties = shader->CreatePropertySheet();
    if (m_Properties == nullptr)
    {
        return;
    }
    m_Properties->SetOwner(this);
    // The order matters. The shader's defaults first fill the gaps in the saved values, then the
    // saved values go into the sheet, and last the hashes are computed from the filled sheet.
    m_SavedProperties.AddMissingDefaults(*m_Properties);
    m_SavedProperties.AssignToPropertySheet(*m_Properties);
    UpdateStateHashes();
}

// A failed build leaves the pointer null, so the next call tries again. Callers still have to
// check for null.
void Material::BuildIfMissing()
{
    if (m_Properties == nullptr)
    {
        RebuildPropertySheet();
    }
}

const Prismark::PropertySheet* Material::GetOrBuildProperties()
{
    BuildIfMissing();
    return m_Properties;
}

void Material::ClearPropertySheet()
{
    ReleaseSheet();
}

void Material::UpdateStateHashes()
{
    // Cleared before the early exit, so a material without a usable shader ends with zero hashes
    // and a clean flag, and is not hashed again at every draw.
    m_ShadowCasterHash = 0;
    m_StateKeyHash = 0;
    m_StateDirty = false;
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_Properties == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return;
    }
    Prismark::RuntimeShader* runtime = shader->GetRuntimeShader();
    const Prismark::GlobalShaderState* global = Prismark::GetGlobalShaderState();
    if (const Prismark::Pass* shadowPass = shader->GetShaderShadowCasterPass())
    {
        m_ShadowCasterHash = shadowPass->ComputeShadowCasterHash(m_ShaderKeywordSet, m_Properties, global, runtime);
    }
    m_StateKeyHash = Prismark::ComputeStatePropertyHash(runtime->stateProperties, m_Properties, global);
    // The state objects are prepared under the same key that the SetPass functions later hand to
    // the pass, so the key and the objects have to be refreshed together.
    runtime->CreateStateObjectsForHash(m_StateKeyHash, m_Properties, global);
}

// Only sets the flag; the hashing waits for the next pass, so many changes between two draws cost
// one update. Without a sheet there is nothing to mark, since building one computes the hashes
// anyway.
void Material::UpdateHashesOnPropertyChange(FastPropertyName name)
{
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_Properties == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return;
    }
    if (const Prismark::Pass* shadowPass = shader->GetShaderShadowCasterPass())
    {
        // Properties the shadow pass does not refer to cannot change its hash. A match here
        // already marks both hashes stale, so the second search can be skipped.
        if (shadowPass->referencedProperties.Contains(name.index))
        {
            m_StateDirty = true;
            return;
        }
    }
    // These are the same properties that the state key hash is computed from.
    const dynamic_array<FastPropertyName>& stateProperties = shader->GetRuntimeShader()->stateProperties;
    if (std::find(stateProperties.begin(), stateProperties.end(), name) != stateProperties.end())
    {
        m_StateDirty = true;
    }
}

// Creation and copying.

Material* Material::NewMaterial(int32_t mode, MemLabelIdentifier label)
{
    Material* material = static_cast<Material*>(CreateObjectByClassID(kClassID, 0, label));
    if (material == nullptr)
    {
        return nullptr;
    }
    // Reset clears the object before AfterLoad, which parses the keywords and builds the sheet. No
    // shader is set yet, so that sheet belongs to the error shader, if there is one.
    material->Reset();
    material->AfterLoad(mode);
    return material;
}

Material* Material::CreateWithShader(Shader* shader, HideFlags hideFlags)
{
    Material* material = NewMaterial(4, kMemBaseObject);
    if (material == nullptr)
    {
        return nullptr;
    }
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
    {
        material->SetName(shader->GetName());
        material->m_Shader = PPtr<Shader>(shader->GetInstanceID());
    }
    // Replaces the sheet NewMaterial built before the shader was known. With a null shader the
    // material stays on the error shader.
    material->RebuildPropertySheet();
    return material;
}

// Carries over the name, the shader and the saved values, but not the keywords or the custom
// queue. GetInstantiatedMaterial copies those as well.
Material* Material::CreateWithMaterial(Material* source, HideFlags hideFlags)
{
    Material* material = NewMaterial(4, kMemBaseObject);
    if (material == nullptr)
    {
        return nullptr;
    }
    material->SetHideFlags(hideFlags);
    if (source != nullptr)
    {
        material->SetName(source->GetName());
        material->m_Shader = source->m_Shader;
        // Fills in saved values that the new material does not have yet, before the rebuild below
        // pushes them into the sheet.
        material->m_SavedProperties.MergeMissingFrom(source->m_SavedProperties);
    }
    material->RebuildPropertySheet();
    return material;
}

void Material::SetProceduralCloneHook(ProceduralCloneHook hook)
{
    g_ProceduralCloneHook = hook;
}

// Gives a renderer its own copy of a material. The copy remembers the renderer's ID: for renderer
// 42 the first call returns a copy owned by 42, and passing that copy in again for 42 returns it
// unchanged. A null material stands for the default standard one, and null comes back only when
// that or the copy cannot be made.
Material* Material::GetInstantiatedMaterial(Material* material, Object* renderer, int32_t quiet)
{
    if (material == nullptr)
    {
        material = GetDefaultStandardMaterial();
        if (material == nullptr)
        {
            return nullptr;
        }
    }
    // Without a renderer the ID is 0, so a material whose owner is 0 is returned as it is and not
    // copied.
    const InstanceID rendererID = renderer != nullptr ? renderer->GetInstanceID() : 0;
    if (material->m_OwnerRenderer == rendererID)
    {
        return material;
    }
    // The lowest bit of `quiet` silences the message. The copy is made either way.
    if ((quiet & 1) == 0 && !IsApplicationPlaying())
    {
        ErrorStringObject(kInstantiateInEditModeError, rendererID);
    }
    Material* copy = nullptr;
    // NewMaterial can only create the plain class, so a procedural material is cloned through the
    // hook. With no hook installed it becomes a plain material.
    if (material->IsDerivedFrom(kProceduralMaterialClassID) && g_ProceduralCloneHook != nullptr)
    {
        copy = g_ProceduralCloneHook(*material);
    }
    else
    {
        copy = NewMaterial(4, kMemBaseObject);
    }
    if (copy == nullptr)
    {
        return nullptr;
    }
    // The suffix adds up: instantiating "Rock (Instance)" for another renderer gives "Rock
    // (Instance) (Instance)".
    EngineString name(material->GetName());
    name += " (Instance)";
    copy->SetName(name.c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_OwnerRenderer = rendererID;
    copy->ReleaseSheet();
    // The live sheet is cloned, not rebuilt, because it can hold matrices and buffers that the
    // saved values lack. If the source has no sheet, the copy builds its own on first use.
    if (material->m_Properties != nullptr)
    {
        copy->m_Properties = Prismark::PropertySheet::Create(*material->m_Properties);
        copy->m_Properties->SetOwner(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // The hashes describe the sheet and keywords just copied, so they hold for the copy too. The
    // flag comes along so that stale hashes stay marked as stale.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_StateKeyHash = material->m_StateKeyHash;
    copy->m_StateDirty = material->m_StateDirty;
    return copy;
}

// Copies values only; the destination keeps its shader, keywords and custom queue.
void Material::CopyPropertiesFromMaterial(Material& destination, Material& source)
{
    if (&destination != &source)
    {
        destination.m_SavedProperties = source.m_SavedProperties;
    }
    source.BuildIfMissing();
    Prismark::PropertySheet* copy = nullptr;
    if (source.m_Properties != nullptr)
    {
        // The clone is made before the destination lets go of its own sheet. When both are the
        // same material, the other order would release the sheet about to be cloned.
        copy = Prismark::PropertySheet::Create(*source.m_Properties);
        copy->SetOwner(&destination);
    }
    destination.ReleaseSheet();
    destination.m_Properties = copy;
    // The hashes still describe the old values, so the next pass has to compute them anew.
    destination.m_StateDirty = true;
}

// Created on first use and left without a shader, so it draws with the error shader. A failed
// creation is not remembered and the next call tries again.
Material* Material::GetDefaultMaterial()
{
    if (g_DefaultMaterial == nullptr)
    {
        g_DefaultMaterial = NewMaterial(4, kMemBaseObject);
        if (g_DefaultMaterial != nullptr)
        {
            g_DefaultMaterial->SetHideFlags(kEngineMaterialHideFlags);
        }
    }
    return g_DefaultMaterial;
}

Material* Material::GetDefaultStandardMaterial()
{
    if (Material* kept = dynamic_cast<Material*>(FindLoadedObject(g_DefaultStandardMaterial)))
    {
        return kept;
    }
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapper())
    {
        // The mapper may be absent or not know the shader; both cases end at the error shader
        // below.
        shader = mapper->FindShaderByName("Standard");
    }
    if (shader == nullptr)
    {
        shader = Shader::GetErrorShader();
    }
    Material* material = CreateWithShader(shader, kEngineMaterialHideFlags);
    // A failed creation stores 0, so the next call starts over.
    g_DefaultStandardMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Shader, queue and tags.

void Material::SetShader(Shader* shader)
{
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        return;
    }
    m_Shader = PPtr<Shader>(shader->GetInstanceID());
    // The saved values are not cleared, so those whose names the new shader shares reach the new
    // sheet.
    RebuildPropertySheet();
}

// Any custom queue from 0 up wins, 0 included. With -1 the shader's queue is used.
int32_t Material::GetEffectiveRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
    {
        return m_CustomRenderQueue;
    }
    const Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return Prismark::kDefaultRenderQueue;
    }
    return shader->GetRuntimeShader()->renderQueue;
}

int32_t Material::GetPassCount() const
{
    const Shader* shader = GetShader();
    const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // The index of the sub-shader in use can lie outside the list when none was chosen, so it is
    // checked on both sides before it is used.
    if (runtime == nullptr || runtime->usedSubShader < 0 || runtime->usedSubShader >= runtime->GetSubShaderCount())
    {
        return 0;
    }
    return runtime->GetSubShader(runtime->usedSubShader).GetPassCount();
}

// False only for an existing pass that needs soft vegetation while that is not allowed. A missing
// shader, sub-shader or pass gives true, so true does not prove that the pass exists.
bool PassRequirementsMet(int32_t passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const Prismark::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->usedSubShader < 0 || runtime->usedSubShader >= runtime->GetSubShaderCount())
    {
        return true;
    }
    const Prismark::SubShader& subShader = runtime->GetSubShader(runtime->usedSubShader);
    if (passIndex < 0 || passIndex >= subShader.GetPassCount())
    {
        return true;
    }
    return !subShader.passes[size_t(passIndex)]->requiresSoftVegetation || Prismark::IsSoftVegetationAllowed();
}

// Looks at the material's own shader without the error fallback, so a missing shader yields the
// caller's default and not a tag of the error shader. `defaultValue` must not be null, because a
// std::string is built from it.
std::string Material::GetTag(const char* tagName, bool usedSubShaderOnly, const char* defaultValue) const
{
    const Shader* shader = ResolveShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return defaultValue;
    }
    const int32_t value = shader->GetRuntimeShader()->GetTag(TagNames::Intern(tagName), usedSubShaderOnly);
    if (value == -1)
    {
        return defaultValue;
    }
    return TagNames::GetName(value);
}

// Property access.

void Material::SetFloat(FastPropertyName name, float value)
{
    // The saved entry keeps the value as given, while the sheet holds it converted to linear. Only
    // an existing entry is updated, and this comes first so that a sheet built below already
    // starts from the new value.
    if (auto saved = m_SavedProperties.m_Floats.find(name); saved != m_SavedProperties.m_Floats.end())
    {
        saved->second = value;
    }
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        m_Properties->SetFloat(name, ToLinearIfGamma(m_Properties, name, value));
    }
    UpdateHashesOnPropertyChange(name);
}

// Reads the sheet and converts back to the space SetFloat took. An absent property reads as 0,
// just like a stored 0; HasProperty tells them apart.
float Material::GetFloat(FastPropertyName name)
{
    BuildIfMissing();
    if (m_Properties == nullptr)
    {
        return 0.0f;
    }
    const auto found = m_Properties->GetFloats().find(name);
    if (found == m_Properties->GetFloats().end())
    {
        return 0.0f;
    }
    return ToGammaIfGamma(m_Properties, name, found->second);
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
    {
        saved->second = color;
    }
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        // Only red, green and blue go through the gamma curve; alpha is stored as given.
        const Vector4f value(ToLinearIfGamma(m_Properties, name, color.r), ToLinearIfGamma(m_Properties, name, color.g),
                             ToLinearIfGamma(m_Properties, name, color.b), color.a);
        m_Properties->SetVector(name, value);
    }
    UpdateHashesOnPropertyChange(name);
}

// Components 0 to 3 are r, g, b and a, and any other index is ignored. The saved color is indexed
// from the address of r, so ColorRGBAf must keep the four floats in a row in that order.
void Material::SetColorIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
    {
        return;
    }
    if (auto saved = m_SavedProperties.m_Colors.find(name); saved != m_SavedProperties.m_Colors.end())
    {
        (&saved->second.r)[component] = value;
    }
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        m_Properties->SetVectorComponent(name, component, ToLinearIfGamma(m_Properties, name, value));
    }
    UpdateHashesOnPropertyChange(name);
}

// Undoes the conversion of SetColor, again leaving alpha alone. An absent property reads as
// transparent black.
ColorRGBAf Material::GetColor(FastPropertyName name)
{
    BuildIfMissing();
    if (m_Properties == nullptr)
    {
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const auto found = m_Properties->GetVectors().find(name);
    if (found == m_Properties->GetVectors().end())
    {
        return ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const Vector4f& value = found->second;
    return ColorRGBAf(ToGammaIfGamma(m_Properties, name, value.x), ToGammaIfGamma(m_Properties, name, value.y),
                      ToGammaIfGamma(m_Properties, name, value.z), value.w);
}

// Matrices live only in the sheet. They are not serialized with the material and have to be set
// again after a rebuild.
void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        m_Properties->SetMatrix(name, matrix);
    }
    UpdateHashesOnPropertyChange(name);
}

// Unlike the float and color setters, this one creates the saved entry if there is none. A null
// texture is saved as ID 0, which GetTexture reads as no texture.
void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    // Saved even when the shader does not name the slot yet: the data builder sets the textures of
    // materials over shaders it stores unparsed, and the player binds them once the shader is parsed.
    m_SavedProperties.m_TexEnvs[name].m_Texture = PPtr<Texture>(texture != nullptr ? texture->GetInstanceID() : 0);
    // The error shader does not count here: without a shader of its own the material only records
    // the texture, and a later rebuild binds it.
    const Shader* shader = ResolveShader();
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
    {
        BuildIfMissing();
        if (m_Properties != nullptr)
        {
            m_Properties->SetTexture(name, texture);
        }
    }
    UpdateHashesOnPropertyChange(name);
}

Texture* Material::GetTexture(FastPropertyName name)
{
    // Called for its effect on the saved values, since a rebuild adds the shader's missing
    // defaults to the map searched next.
    BuildIfMissing();
    const auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved == m_SavedProperties.m_TexEnvs.end() || saved->second.m_Texture.GetInstanceID() == 0)
    {
        return nullptr;
    }
    Object* object = DereferenceInstanceID(saved->second.m_Texture.GetInstanceID());
    // The type is checked before the static_cast, so an ID that leads to another kind of object
    // gives null.
    return object != nullptr && object->IsDerivedFrom(Texture::kClassID) ? static_cast<Texture*>(object) : nullptr;
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Offset = offset;
    }
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        m_Properties->SetTextureOffset(name, offset.x, offset.y);
    }
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    {
        saved->second.m_Scale = scale;
    }
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        m_Properties->SetTextureScale(name, scale.x, scale.y);
    }
    UpdateHashesOnPropertyChange(name);
}

// Components 0 and 1 are the scale's x and y, 2 and 3 the offset's. For component 3 the first
// choice takes the offset, and 3 % 2 is 1, so its y is written.
void Material::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
    {
        return;
    }
    if (auto saved = m_SavedProperties.m_TexEnvs.find(name); saved != m_SavedProperties.m_TexEnvs.end())
    {
        Vector2f& pair = component < 2 ? saved->second.m_Scale : saved->second.m_Offset;
        (component % 2 == 0 ? pair.x : pair.y) = value;
    }
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        m_Properties->SetTextureScaleOffsetComponent(name, component, value);
    }
    UpdateHashesOnPropertyChange(name);
}

// Prefers the sheet, then the saved value, and ends at (1, 1), the scale that leaves texture
// coordinates unchanged.
Vector2f Material::GetTextureScale(FastPropertyName name)
{
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        const auto found = m_Properties->GetTextures().find(name);
        if (found != m_Properties->GetTextures().end())
        {
            return Vector2f(found->second.texEnv.m_Scale[0], found->second.texEnv.m_Scale[1]);
        }
    }
    const auto saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        return saved->second.m_Scale;
    }
    return Vector2f(1.0f, 1.0f);
}

// Held only in the sheet, like matrices, so a rebuild drops it. The hashes are not marked stale.
void Material::SetComputeBuffer(FastPropertyName name, uint64_t bufferHandle)
{
    BuildIfMissing();
    if (m_Properties != nullptr)
    {
        m_Properties->SetComputeBuffer(name, bufferHandle);
    }
}

// Reads the stored value as it is, without a gamma conversion and without building a sheet.
// `value` is left untouched when the result is false.
bool Material::GetSavedFloat(FastPropertyName name, float& value) const
{
    const auto found = m_SavedProperties.m_Floats.find(name);
    if (found == m_SavedProperties.m_Floats.end())
    {
        return false;
    }
    value = found->second;
    return true;
}

// Asks the sheet, not the saved values, so a saved value that the sheet does not hold does not
// count.
bool Material::HasProperty(FastPropertyName name)
{
    BuildIfMissing();
    return m_Properties != nullptr && m_Properties->HasProperty(name);
}

// Keywords.

void Material::KeywordsChanged()
{
    // The string is what gets serialized and what AfterLoad parses again, so a change to the mask
    // that skipped this step would be lost on reload.
    m_ShaderKeywords = ShaderKeywordMask::ToString(m_ShaderKeywordSet).c_str();
    m_StateDirty = true;
}

void Material::SetShaderKeywords(const ShaderKeywordMask& keywords)
{
    // An unchanged set returns early, which spares writing the string and hashing the state again.
    if (keywords == m_ShaderKeywordSet)
    {
        return;
    }
    m_ShaderKeywordSet = keywords;
    KeywordsChanged();
}

void Material::SetShaderKeywordsFromString(const char* text)
{
    SetShaderKeywords(ParseShaderKeywordSet(text != nullptr ? text : ""));
}

void Material::EnableKeyword(const char* name)
{
    const int keyword = ShaderKeyword::Create(name);
    // Enabling a keyword that is already on changes nothing, so the hashes stay valid.
    if (!m_ShaderKeywordSet.IsEnabled(keyword))
    {
        m_ShaderKeywordSet.Enable(keyword);
        KeywordsChanged();
    }
}

void Material::DisableKeyword(const char* name)
{
    const int keyword = ShaderKeyword::Create(name);
    if (m_ShaderKeywordSet.IsEnabled(keyword))
    {
        m_ShaderKeywordSet.Disable(keyword);
        KeywordsChanged();
    }
}

// Drawing.

const ShaderChannelBindings* Material::SetPass(int32_t passIndex, ShaderKeywordState& keywordState,
                                               int32_t subShaderIndex)
{
    // Has to be a named local: it keeps the merged keywords in place until ApplyPass has returned,
    // and its destructor gives the caller's mask back on each return path.
    const KeywordMergeScope merge(keywordState, m_ShaderKeywordSet);
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return nullptr;
    }
    BuildIfMissing();
    // By now the sheet has been built if it can be, so the refreshed hashes take its values into
    // account.
    if (m_StateDirty)
    {
        UpdateStateHashes();
    }
    GetGfxDevice().IncrementSetPassCount();
    BuildIfMissing();
    const Prismark::GlobalShaderState state = DrawingState(keywordState);
    return shader->ApplyPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties, &state);
}

// Draws this material's values with another shader. Sheet, keywords and state key remain the
// material's own; only the pass comes from the given shader.
const ShaderChannelBindings* Material::SetPassWithShader(int32_t passIndex, Shader* shader,
                                                         ShaderKeywordState& keywordState, int32_t subShaderIndex)
{
    // The material's own shader takes the normal path. This stands before the merge because
    // SetPass does its own.
    if (shader == GetShader())
    {
        return SetPass(passIndex, keywordState, subShaderIndex);
    }
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return nullptr;
    }
    const KeywordMergeScope merge(keywordState, m_ShaderKeywordSet);
    // If the sheet is missing, this leaves the hashes at 0, and the build that follows computes
    // them from the new sheet. They are therefore current in either order.
    if (m_StateDirty)
    {
        UpdateStateHashes();
    }
    BuildIfMissing();
    const Prismark::GlobalShaderState state = DrawingState(keywordState);
    return shader->ApplyPass(subShaderIndex, passIndex, m_StateKeyHash, m_Properties, &state);
}

const ShaderChannelBindings* Material::SetShadowCasterPass(int32_t subShaderIndex, ShaderKeywordState& keywordState)
{
    const KeywordMergeScope merge(keywordState, m_ShaderKeywordSet);
    Shader* shader = GetShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return nullptr;
    }
    // Filled in by the lookup but not used afterwards, because the pass is applied directly and
    // not by its index.
    int32_t passIndex = 0;
    Prismark::Pass* pass = shader->GetShadowCasterPass(subShaderIndex, passIndex);
    if (pass == nullptr)
    {
        // Nothing to apply: the caller is only expected not to ask.
        return nullptr;
    }
    BuildIfMissing();
    if (m_StateDirty)
    {
        UpdateStateHashes();
    }
    // Counted only once a pass has been found, so a shader without a shadow caster does not raise
    // the number.
    GetGfxDevice().IncrementSetPassCount();
    const Prismark::GlobalShaderState state = DrawingState(keywordState);
    return pass->ApplyPass(m_StateKeyHash, m_Properties, &state, shader->GetRuntimeShader());
}

// The shadow counterpart of SetPassWithShader: the pass and the runtime shader come from the given
// shader, the sheet, keywords and state key from this material.
const ShaderChannelBindings* Material::SetShadowCasterPassWithShader(Shader* shader, ShaderKeywordState& keywordState,
                                                                     int32_t subShaderIndex)
{
    // A null shader also matches here when GetShader returns null, and SetShadowCasterPass then
    // returns null itself.
    if (shader == GetShader())
    {
        return SetShadowCasterPass(subShaderIndex, keywordState);
    }
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
    {
        return nullptr;
    }
    int32_t passIndex = 0;
    Prismark::Pass* pass = shader->GetShadowCasterPass(subShaderIndex, passIndex);
    if (pass == nullptr)
    {
        return nullptr;
    }
    GetGfxDevice().IncrementSetPassCount();
    const KeywordMergeScope merge(keywordState, m_ShaderKeywordSet);
    if (m_StateDirty)
    {
        UpdateStateHashes();
    }
    BuildIfMissing();
    const Prismark::GlobalShaderState state = DrawingState(keywordState);
    return pass->ApplyPass(m_StateKeyHash, m_Properties, &state, shader->GetRuntimeShader());
}

// Covers the shader ID, the keyword mask and the saved textures, floats and colors. Name, custom
// queue, lightmap flags and values held only by the sheet are left out, so materials that differ
// only in those get the same hash.
uint32_t Material::ComputeHash() const
{
    uint32_t crc = CRC32Begin();
    HashValue(crc, m_Shader.GetInstanceID());
    HashValue(crc, m_ShaderKeywordSet.words[0]);
    HashValue(crc, m_ShaderKeywordSet.words[1]);
    for (const auto& [name, texEnv] : m_SavedProperties.m_TexEnvs)
    {
        // The name goes in next to its values, so the same number stored under another property
        // changes the hash. The order of these calls is part of the result.
        HashValue(crc, name.index);
        HashValue(crc, texEnv.m_Scale.x);
        HashValue(crc, texEnv.m_Scale.y);
        HashValue(crc, texEnv.m_Offset.x);
        HashValue(crc, texEnv.m_Offset.y);
        HashValue(crc, texEnv.m_Texture.GetInstanceID());
    }
    for (const auto& [name, value] : m_SavedProperties.m_Floats)
    {
        HashValue(crc, name.index);
        HashValue(crc, value);
    }
    for (const auto& [name, color] : m_SavedProperties.m_Colors)
    {
        HashValue(crc, name.index);
        HashValue(crc, color.r);
        HashValue(crc, color.g);
        HashValue(crc, color.b);
        HashValue(crc, color.a);
    }
    return CRC32Finish(crc);
}

// Serialization.

template <class T>
void Material::Transfer(T& transfer)
{
    transfer.DeclareVersion(5);
    // Decided at compile time, so each transfer type gets only its own branch and the reading
    // checks need not compile for writers.
    if constexpr (kIsReadingTransfer<T>)
    {
        // Read into a copy first: a record that runs past its bytes leaves the material as it was.
        EngineString name(GetName());
        PPtr<Shader> shader = m_Shader;
        EngineString keywords = m_ShaderKeywords;
        uint32_t lightmapFlags = m_LightmapFlags;
        int32_t queue = m_CustomRenderQueue;
        VorlaPropertySheet saved = m_SavedProperties;
        // The base class reads the name straight into this object and not into a copy. That is why
        // the old name was kept above and is put back if the record is refused.
        NamedObject::Transfer(transfer);
        transfer.Transfer(shader, "m_Shader");
        transfer.Transfer(keywords, "m_ShaderKeywords");
        transfer.Transfer(lightmapFlags, "m_LightmapFlags");
        transfer.Transfer(queue, "m_CustomRenderQueue");
        transfer.Transfer(saved, "m_SavedProperties");
        bool refused = false;
        // Stream readers report an overrun through their cached reader, the other reading
        // transfers through their own corrupt flag.
        if constexpr (kIsStreamReadTransfer<T>)
        {
            refused = transfer.GetCachedReader().IsOutOfBounds();
        }
        else
        {
            refused = transfer.IsCorrupt();
        }
        if (refused)
        {
            SetName(name.c_str());
            ErrorString(
                FormatString("Material %d: its stored record runs past its data; the material keeps what it held",
                             GetInstanceID())
                    .c_str());
            return;
        }
        // Only the stored fields change here. The keyword mask and the sheet still match the old
        // ones until AfterLoad parses and rebuilds them.
        m_Shader = shader;
        m_ShaderKeywords = keywords;
        m_LightmapFlags = lightmapFlags;
        m_CustomRenderQueue = queue;
        m_SavedProperties = std::move(saved);
    }
    else
    {
        // The fields and their order have to match the reading branch, since data read by position
        // would otherwise land in the wrong members. A new field belongs in both.
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Shader, "m_Shader");
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
        transfer.Transfer(m_SavedProperties, "m_SavedProperties");
    }
}

// Derived materials transfer this record first.
template void Material::Transfer(BinaryWriteTransfer&);
// The template's body is in this source file, so code elsewhere can link only against the transfer
// types listed here. A new type needs its own line.
template void Material::Transfer(BinaryReadTransfer&);
template void Material::Transfer(RemapTransfer&);
template void Material::Transfer(TypeTreeTransfer&);
template void Material::Transfer(SwappedReadTransfer&);
template void Material::Transfer(SafeReadTransfer&);

void Material::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void Material::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void Material::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void Material::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // Wraps the fields in a root node, which has to be closed after the last of them so that they
    // become its children.
    transfer.BeginField(CommonName::Base(), "Material", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void Material::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

void Material::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Enters at the root under the same type name that the type tree is written with above.
    transfer.TransferRoot(*this, "Material");
}
