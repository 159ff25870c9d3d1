/*
 * Holds a scene's baked lighting record and answers lighting questions from it, both directly and
 * through one global forwarder that looks up manager slot 21 at call time. Start-up callbacks
 * install that forwarder and two level-loader hooks; through the hooks, an added scene's lightmaps
 * are appended to the current settings. Stored texture references are the source of truth, and the
 * parallel vector of device texture ids is derived from them, so it has to be rebuilt after a load
 * and after each change to the lightmap list. Probe questions resolve the probe asset by instance
 * id at each call and end in plain float arrays. Real-time atlas ids arrive from outside and are
 * not stored.
 */
#include "Runtime/Lighting/LightmapSettings.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Loading/LevelLoader.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Image/TextureFormat.h"

#include <algorithm>
#include <type_traits>

namespace
{
// Instance id 0 is an empty reference and is answered without a lookup. The dynamic_cast turns an
// object of another class into null, so callers have one failure value to test.
Texture2D* ResolveTexture(const PPtr<Texture2D>& reference)
{
    const int32_t id = reference.GetInstanceID();
    return id != 0 ? dynamic_cast<Texture2D*>(DereferenceInstanceID(id)) : nullptr;
}

// The renderers and the render loops read the settings of manager slot 21, whichever that is now.
class CurrentLightmapSettings final : public ILightmapSettings
{
public:
    int32_t GetDirectionalMode() const override { return Forward().GetDirectionalMode(); }

    int32_t GetLightmapCount() const override { return Forward().GetLightmapCount(); }

    LightmapPair GetLightmap(int32_t index) const override { return Forward().GetLightmap(index); }

    Vector4f GetFirstLightmapDecodeValues(ColorSpace colorSpace) const override
    {
        return Forward().GetFirstLightmapDecodeValues(colorSpace);
    }

    int32_t GetLightmapsModeForRendering() const override { return Forward().GetLightmapsModeForRendering(); }

    int32_t GetDynamicLightmapCount() const override { return Forward().GetDynamicLightmapCount(); }

    DynamicLightmapSet GetDynamicLightmap(int32_t index) const override { return Forward().GetDynamicLightmap(index); }

    DynamicLightmapSet GetDefaultDynamicLightmap() const override { return Forward().GetDefaultDynamicLightmap(); }

    bool HasLightProbes() const override { return Forward().HasLightProbes(); }

    bool InterpolateLightProbes(const Vector3f& position, int32_t& tetrahedron, float* coefficients) const override
    {
        return Forward().InterpolateLightProbes(position, tetrahedron, coefficients);
    }

    bool GetProbeCoefficients(int32_t index, float* coefficients) const override
    {
        return Forward().GetProbeCoefficients(index, coefficients);
    }

private:
    // The slot is read at each call instead of being cached, so a change of scene settings shows
    // in the next query. Two queries in a row can therefore be answered by different settings
    // objects. The cast gives both arms of the conditional the same reference type.
    const ILightmapSettings& Forward() const
    {
        const LightmapSettings* settings = GetLightmapSettingsManager();
        return settings != nullptr ? static_cast<const ILightmapSettings&>(*settings) : m_None;
    }

    // The plain base object gives the interface's default answers while the slot holds no lightmap
    // settings.
    ILightmapSettings m_None;
};

// Holds no scene data of its own. Its address is also what removal compares against to see whether
// this forwarder is still the installed one.
CurrentLightmapSettings g_CurrentLightmapSettings;

int AddedLightmapCount(Object& settings)
{
    const auto* added = dynamic_cast<const LightmapSettings*>(&settings);
    return added != nullptr ? added->GetLightmapCount() : 0;
}

// The current settings must differ from the added ones: appending a list to itself would hand
// vector::insert a range inside the vector being grown, which the standard forbids, and would
// duplicate each lightmap.
void AppendAddedLightmaps(Object& settings)
{
    const auto* added = dynamic_cast<const LightmapSettings*>(&settings);
    LightmapSettings* current = GetLightmapSettingsManager();
    if (added != nullptr && current != nullptr && current != added)
    {
        current->AppendLightmaps(added->GetLightmaps());
    }
}

void InstallLightmapServices()
{
    SetLightmapSettings(&g_CurrentLightmapSettings);
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    hooks.lightmapCountOf = &AddedLightmapCount;
    hooks.appendLightmaps = &AppendAddedLightmaps;
}

// Undoes the installation only where it is still in place, so a forwarder or hooks that someone
// else set later are left alone. The append hook is tested on behalf of both hooks, since they are
// installed as a pair.
void RemoveLightmapServices()
{
    if (&GetLightmapSettings() == &g_CurrentLightmapSettings)
    {
        SetLightmapSettings(nullptr);
    }
    LevelLoaderHooks& hooks = GetLevelLoaderHooks();
    if (hooks.appendLightmaps == &AppendAddedLightmaps)
    {
        hooks.lightmapCountOf = nullptr;
        hooks.appendLightmaps = nullptr;
    }
}

const RegisterInitCallbacksOnLoad g_LightmapServicesRegistration(&InstallLightmapServices, &RemoveLightmapServices, 1);

// The lambda runs during static initialization, which is what registers the class; the bool merely
// gives the call something to initialize.
const bool g_LightmapSettingsRegistered = []
{
    RegisterClassImplementation(LightmapSettings::kClassID,
                                ClassImplementation{&ProduceObject<LightmapSettings>, int32_t(sizeof(LightmapSettings)),
                                                    nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

template <class TransferT>
void GISettings::Transfer(TransferT& transfer)
{
    // This version belongs to the nested settings record and counts separately from the one
    // LightmapSettings declares.
    transfer.DeclareVersion(kLayoutVersion);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // The first layout stored a switch for dynamic environment lighting instead of a mode.
        if (transfer.FileVersionAtMost(1))
        {
            // Mode 1 results only when the old switch was really read and was off: stored false
            // gives 1, stored true gives 0, and a missing field gives 0. This has to follow the
            // transfers above, because it replaces the mode they left.
            bool dynamicEnvironment = true;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = transfer.DidReadLastField() && !dynamicEnvironment ? 1u : 0u;
        }
    }
}

LightmapSettings::LightmapSettings(MemLabelIdentifier label)
    : LevelGameManager(label)
{
}

void LightmapSettings::Reset()
{
    // The texture ids need no rebuild here because the lightmaps they mirror are untouched.
    // m_LightmapsWorkflow keeps its value as well.
    LevelGameManager::Reset();
    m_LightmapsMode = 1;
    m_RuntimeCPUUsage = 25;
    m_GISettings = GISettings();
}

void LightmapSettings::AfterLoad(int32_t /*mode*/)
{
    // The ids are not part of the stored record, so they have to be derived once the references
    // have been read.
    RebuildLightmapTextureIDs();
}

void LightmapSettings::SetLightmaps(std::vector<LightmapData> lightmaps)
{
    m_Lightmaps = std::move(lightmaps);
    RebuildLightmapTextureIDs();
}

// New entries go at the end, so indices already held by renderers keep their meaning, and the
// first appended lightmap gets the old count as its index. The span must not view m_Lightmaps
// itself, since the insertion may reallocate it.
void LightmapSettings::AppendLightmaps(std::span<const LightmapData> lightmaps)
{
    const int32_t offered = int32_t(lightmaps.size());
    const int32_t current = int32_t(m_Lightmaps.size());
    int32_t taken = offered;
    if (offered + current > kMaxLightmaps)
    {
        // With 250 held and 10 offered the total would be 260, so 254 - 250 = 4 are taken. The
        // floor of 0 covers a list already longer than the limit, which SetLightmaps and a read do
        // not prevent.
        taken = std::max(kMaxLightmaps - current, 0);
        ErrorString(FormatString("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                 "Appending only %i lightmaps. Objects that use lightmaps past that limit won't "
                                 "get proper lightmaps.",
                                 offered, kMaxLightmaps, taken)
                        .c_str());
    }
    // Covers an empty offer as well as a full list; the lightmaps are unchanged, so the ids still
    // match.
    if (taken < 1)
    {
        return;
    }
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps.begin(), lightmaps.begin() + taken);
    RebuildLightmapTextureIDs();
}

// Makes one pair per lightmap, in the same order, so an index into m_Lightmaps also fits the ids;
// an unresolved reference yields black instead of being skipped, which would shift later entries.
// The ids are a snapshot: a reference that starts resolving afterwards shows here only after
// another rebuild, whereas GetLightmap resolves at each call.
void LightmapSettings::RebuildLightmapTextureIDs()
{
    std::vector<TextureIDPair> ids;
    ids.reserve(m_Lightmaps.size());
    for (const LightmapData& data : m_Lightmaps)
    {
        ids.push_back(
            TextureIDPair{GetTextureIDOrBlack(data.m_Lightmap), GetTextureIDOrBlack(data.m_IndirectLightmap)});
    }
    // The held ids are replaced once the new list is complete.
    m_LightmapTextureIDs = std::move(ids);
}

TextureID LightmapSettings::GetTextureIDOrBlack(const PPtr<Texture2D>& reference)
{
    const Texture2D* texture = ResolveTexture(reference);
    return texture != nullptr ? texture->GetTextureID() : GetBuiltinBlackTextureID();
}

Vector4f LightmapSettings::GetDynamicLightmapDecodeValues(ColorSpace colorSpace)
{
    return Vector4f(5.0f, colorSpace == kLinearColorSpace ? 1.0f : 0.45454547f, 0.0f, 0.0f);
}

bool LightmapSettings::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetData().GetNumProbes() > 0;
}

// Differs from HasLightProbes for an asset whose tetrahedralization was refused: it can still have
// positions, and so answer single-probe queries, while there is no cell to interpolate in.
bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->GetData().m_Tetrahedralization.m_Tetrahedra.empty();
}

// `coefficients` must have room for the whole sh array, as it is written on both paths.
void LightmapSettings::GetInterpolatedLightProbe(const Vector3f& position, int32_t& tetrahedron,
                                                 float* coefficients) const
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    if (HasLightProbeTetrahedra())
    {
        float weights[4] = {};
        float t = 0.0f;
        // The pointer is used without a null test because HasLightProbeTetrahedra has just
        // resolved the same reference.
        GetLightProbes()->GetInterpolatedLightProbe(position, tetrahedron, weights, t, sh,
                                                    m_GISettings.m_IndirectOutputScale);
    }
    else
    {
        tetrahedron = -1;
    }
    std::copy(std::begin(sh.sh), std::end(sh.sh), coefficients);
}

bool LightmapSettings::GetLightProbeCoefficients(int32_t index, float* coefficients) const
{
    SphericalHarmonicsL2 sh;
    sh.Clear();
    const LightProbes* probes = GetLightProbes();
    // The order matters: the asset and the index range are checked before the probe is fetched.
    // The copy below runs whatever the outcome, so the caller's buffer is filled even when the
    // result is false.
    const bool found = probes != nullptr && index >= 0 && index < probes->GetData().GetNumProbes() &&
                       probes->GetProbeSHForRendering(index, sh, m_GISettings.m_IndirectOutputScale);
    std::copy(std::begin(sh.sh), std::end(sh.sh), coefficients);
    return found;
}

bool LightmapSettings::InterpolateLightProbes(const Vector3f& position, int32_t& tetrahedron, float* coefficients) const
{
    GetInterpolatedLightProbe(position, tetrahedron, coefficients);
    // Success is read from the cell index. A caller may pass the resulting -1 back in next time,
    // since the walk begins at cell 0 for a start outside the array.
    return tetrahedron != -1;
}

bool LightmapSettings::GetProbeCoefficients(int32_t index, float* coefficients) const
{
    return GetLightProbeCoefficients(index, coefficients);
}

// Two kinds of absence are kept apart: an index outside the list gives an empty pair, while a
// valid slot whose reference does not resolve gives the built-in black texture.
LightmapPair LightmapSettings::GetLightmap(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_Lightmaps.size()))
    {
        return {};
    }
    const auto orBlack = [](Texture2D* texture) -> ShaderTextureSource*
    {
        return texture != nullptr ? texture : GetBuiltinBlackTexture();
    };
    const LightmapData& data = m_Lightmaps[size_t(index)];
    return LightmapPair{orBlack(ResolveTexture(data.m_Lightmap)), orBlack(ResolveTexture(data.m_IndirectLightmap))};
}

void LightmapSettings::SetDynamicLightmapTextureIDs(const TextureIDTriple* triples, int32_t count)
{
    if (triples == nullptr || count < 1)
    {
        m_DynamicLightmapTextureIDs.clear();
        return;
    }
    // The triples are copied, so the caller's array may go away afterwards; it must not be the
    // held vector's own storage.
    m_DynamicLightmapTextureIDs.assign(triples, triples + count);
}

DynamicLightmapSet LightmapSettings::GetDynamicLightmap(int32_t index) const
{
    // An index out of range picks the default triple, whose ids are all 0, so the result is three
    // null textures. Both arms are const members of the same type, so the reference binds to the
    // stored triple without a copy.
    const TextureIDTriple& ids = index >= 0 && index < GetDynamicLightmapCount()
                                     ? m_DynamicLightmapTextureIDs[size_t(index)]
                                     : m_DefaultDynamicLightmapTextureIDs;
    const auto live = [](TextureID id) -> ShaderTextureSource*
    {
        if (id == 0)
        {
            return nullptr;
        }
        // The built-in black id is matched first and answered with its texture directly; other ids
        // go through the texture lookup.
        return id == GetBuiltinBlackTextureID() ? GetBuiltinBlackTexture() : Texture::FindTextureForID(id);
    };
    return DynamicLightmapSet{live(ids.lightmap), live(ids.directionality), live(ids.normal)};
}

DynamicLightmapSet LightmapSettings::GetDefaultDynamicLightmap() const
{
    // -1 fails the range test whatever the count, which selects the default triple.
    return GetDynamicLightmap(-1);
}

// Only the front entry is consulted. If its reference does not resolve, the fallback values are
// returned even when later lightmaps would resolve.
Vector4f LightmapSettings::GetFirstLightmapDecodeValues(ColorSpace colorSpace) const
{
    const Texture2D* first = m_Lightmaps.empty() ? nullptr : ResolveTexture(m_Lightmaps.front().m_Lightmap);
    if (first == nullptr)
    {
        return GetTextureHDRDecodeValues(0, false, 1.0f);
    }
    return first->GetHDRDecodeValues(colorSpace);
}

template <class TransferT>
void LightmapSettings::Transfer(TransferT& transfer)
{
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // A record found corrupt part-way leaves every stored field as it was.
        const LightmapSettingsFields saved = *this;
        TransferFields(transfer);
        if (transfer.IsCorrupt())
        {
            // Assigning through the base type restores just the stored fields; the derived ids and
            // the real-time atlas ids lie outside it.
            static_cast<LightmapSettingsFields&>(*this) = saved;
        }
    }
    else
    {
        TransferFields(transfer);
    }
}

// The order of these calls is the order of the stored record. m_LightmapsWorkflow is not
// transferred; a read sets it only for the oldest layouts, below.
template <class TransferT>
void LightmapSettings::TransferFields(TransferT& transfer)
{
    transfer.DeclareVersion(kLayoutVersion);
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Align();
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // These fix-ups must follow the transfers, or the read values would overwrite them. The
        // tests are cumulative: a version 3 record only has its mode forced to 1, while a version
        // 1 record passes both tests and also gets workflow 1 with baked lightmaps on and
        // real-time ones off.
        if (transfer.FileVersionAtMost(3))
        {
            m_LightmapsMode = 1;
        }
        if (transfer.FileVersionAtMost(1))
        {
            m_LightmapsWorkflow = 1;
            m_GISettings.m_EnableBakedLightmaps = true;
            m_GISettings.m_EnableRealtimeLightmaps = false;
        }
    }
}

VORLA_IMPLEMENT_MANAGER_TRANSFERS(LightmapSettings, "LightmapSettings")

// Kept out of line for callers that build the record's tree themselves (the data tools, the fuzz
// targets): an optimising build inlines the implicit copies away.
template void LightmapSettings::Transfer(BinaryWriteTransfer&);
template void LightmapSettings::Transfer(BinaryReadTransfer&);
template void LightmapSettings::Transfer(SwappedReadTransfer&);
template void LightmapSettings::Transfer(SafeReadTransfer&);
template void LightmapSettings::Transfer(TypeTreeTransfer&);
template void LightmapSettings::Transfer(RemapTransfer&);

LightProbes* LightmapSettings::GetLightProbes() const
{
    const int32_t id = m_LightProbes.GetInstanceID();
    return id != 0 ? dynamic_cast<LightProbes*>(DereferenceInstanceID(id)) : nullptr;
}

// Null for an empty slot or for a manager of another class, so callers have to test the result, as
// the forwarder and the append hook do.
LightmapSettings* GetLightmapSettingsManager()
{
    return dynamic_cast<LightmapSettings*>(GetManagerBySlot(kLightmapSettingsSlot));
}
