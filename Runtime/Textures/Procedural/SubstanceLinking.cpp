#include "Runtime/Textures/Procedural/SubstanceLinking.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceSystem.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr uint32_t kOutputKind = 0;
constexpr uint32_t kInputKind = 1;
constexpr uint32_t kSelectAll = 2;
constexpr uint32_t kSelectLeaveOut = 1;

// The material whose UIDs the linker's renames apply to; only one link runs at a time.
ProceduralMaterial* g_LinkedMaterial = nullptr;

uint64_t WithLow(uint64_t uid, uint32_t low)
{
    return (uid & 0xFFFFFFFF00000000ull) | low;
}

uint32_t High(uint64_t uid)
{
    return uint32_t(uid >> 32);
}

void OnUIDChanged(SubstanceLinkerHandle*, uint32_t kind, uint32_t previousUID, uint32_t newUID)
{
    ProceduralMaterial* material = g_LinkedMaterial;
    if (material == nullptr)
        return;
    if (kind == kOutputKind)
    {
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture == nullptr)
                continue;
            if (High(texture->GetSubstanceTextureUID()) == previousUID)
                texture->SetSubstanceTextureUID(WithLow(texture->GetSubstanceTextureUID(), newUID));
            if (High(texture->GetAlphaSourceUID()) == previousUID)
                texture->SetAlphaSourceUID(WithLow(texture->GetAlphaSourceUID(), newUID));
        }
    }
    else if (kind == kInputKind)
    {
        for (SubstanceInput& input : material->GetInputs())
        {
            if (input.internalIdentifier == previousUID)
            {
                input.linkedUID = newUID;
                break;
            }
        }
    }
}

// A kit without the linker's calls is a linker that cannot start.
bool HasLinker(const SubstanceKit* kit)
{
    return kit != nullptr && kit->linkerContextInit != nullptr && kit->linkerContextSetCallback != nullptr &&
           kit->linkerContextRelease != nullptr && kit->linkerHandleInit != nullptr &&
           kit->linkerHandleRelease != nullptr && kit->linkerPushPackage != nullptr &&
           kit->linkerPushShuffle != nullptr && kit->linkerSetConstantInput != nullptr &&
           kit->linkerSelectOutputs != nullptr && kit->linkerLink != nullptr && kit->handleInit != nullptr &&
           kit->handleGetInputDesc != nullptr && kit->handleRelease != nullptr;
}

SubstanceArchive* PackageOf(const ProceduralMaterial& material)
{
    return static_cast<SubstanceArchive*>(material.GetPackage());
}

std::string PrototypeOf(const ProceduralMaterial& material)
{
    return std::string(material.GetPrototypeName().c_str());
}

bool IsSizeOrSeed(const SubstanceInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}

void Fail(ProceduralMaterial& material, const char* message)
{
    ErrorStringObject(message, material.GetInstanceID());
    material.SetFlag(ProceduralMaterial::kFailed);
}

void FailAll(std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->SetFlag(ProceduralMaterial::kFailed);
}

// Links the material's package alone to learn its inputs' UIDs from their engine indices.
bool LearnInputIdentifiers(const SubstanceKit& kit, ProceduralMaterial& material, SubstanceContext* context)
{
    SubstanceArchive* package = PackageOf(material);
    SubstanceLinkerContext* linker = nullptr;
    SubstanceLinkerHandle* link = nullptr;
    SubstanceHandle* handle = nullptr;
    bool learnt = false;
    const void* linked = nullptr;
    size_t size = 0;
    if (package != nullptr && kit.linkerContextInit(&linker, kSubstanceLinkerVersion, kSubstanceLinkerTarget) == 0 &&
        kit.linkerHandleInit(&link, linker) == 0 &&
        kit.linkerPushPackage(link, package->GetPackageData().data(), package->GetPackageData().size()) == 0 &&
        kit.linkerLink(link, &linked, &size) == 0 && kit.handleInit(&handle, context, linked, size, nullptr) == 0)
    {
        learnt = true;
        for (SubstanceInput& input : material.GetInputs())
        {
            SubstanceInputDescription description{};
            if (kit.handleGetInputDesc(handle, input.internalIndex, &description) == 0)
                input.internalIdentifier = description.uid;
        }
    }
    if (handle != nullptr)
        kit.handleRelease(handle);
    if (link != nullptr)
        kit.linkerHandleRelease(link);
    if (linker != nullptr)
        kit.linkerContextRelease(linker);
    return learnt;
}

// Pushes the material's package into the link, again for a second instance of one graph.
bool PushPackage(const SubstanceKit& kit, SubstanceLinkerHandle* link, ProceduralMaterial& material)
{
    SubstanceArchive* package = PackageOf(material);
    if (package == nullptr)
        return false;
    const std::string prototype = PrototypeOf(material);
    if (!package->IsPushed() || package->GetPushedNames().count(prototype) != 0)
    {
        const std::vector<uint8_t>& bytes = package->GetPackageData();
        if (kit.linkerPushPackage(link, bytes.data(), bytes.size()) != 0)
            return false;
    }
    package->SetPushed(true);
    package->GetPushedNames().insert(prototype);
    return true;
}

void* CopyAligned(const void* data, size_t size)
{
    void* block = MemAllocLabelled(std::max<size_t>(size, 1), kMemSubstance, 32, __FILE__, __LINE__);
    if (block != nullptr)
        std::memcpy(block, data, size);
    return block;
}

// The linked bytes the record points at: a clone alone in its batch shares its package's block.
void* LinkedDataFor(std::vector<ProceduralMaterial*>& batch, const void* linked, size_t linkedSize, size_t& size,
                    bool& ownedByPackage)
{
    ownedByPackage = false;
    size = linkedSize;
    if (batch.size() == 1 && batch[0]->HasFlag(ProceduralMaterial::kCloneDataInPackage))
    {
        ProceduralMaterial& material = *batch[0];
        SubstanceArchive* package = PackageOf(material);
        const std::string prototype = PrototypeOf(material);
        if (package != nullptr &&
            (package->HasLinkedData(prototype) || package->SaveLinkedData(prototype, linked, size)))
        {
            ownedByPackage = true;
            return package->GetLinkedData(prototype, &size);
        }
        WarningStringObject(FormatString("Failed to save SBSBIN data for material %s", material.GetName()).c_str(),
                            material.GetInstanceID());
    }
    return linked != nullptr ? CopyAligned(linked, size) : nullptr;
}
} // namespace

SubstanceShuffleRecord MakeShuffleRecord(const ProceduralTexture& texture)
{
    const uint32_t source = uint32_t(texture.GetSubstanceTextureUID());
    SubstanceShuffleRecord record{};
    if (texture.GetUsageMode() == 4)
    {
        // Normal maps: green inverted.
        record.channels[0] = {source, 0, 0.0f, 1.0f};
        record.channels[1] = {source, 1, 1.0f, 0.0f};
        record.channels[2] = {source, 2, 0.0f, 1.0f};
        record.channels[3] = {source, 3, 0.0f, 1.0f};
        record.flags = 1;
        return record;
    }
    const uint32_t alphaLow = uint32_t(texture.GetAlphaSourceUID());
    const uint32_t alpha = texture.GetAlphaSource() != 0 && alphaLow != 0 ? alphaLow : source;
    record.channels[0] = {source, 0, 0.0f, 0.0f};
    record.channels[1] = {source, 1, 0.0f, 0.0f};
    record.channels[2] = {source, 2, 0.0f, 0.0f};
    record.channels[3] = {alpha, texture.IsAlphaSourceGrayscale() ? 0u : 3u, 0.0f, 0.0f};
    if (texture.IsAlphaSourceInverted())
    {
        record.flags = 1;
        for (int c = 0; c < 3; ++c)
        {
            record.channels[c].levelLow = 0.0f;
            record.channels[c].levelHigh = 1.0f;
        }
        record.channels[3].levelLow = 1.0f;
        record.channels[3].levelHigh = 0.0f;
    }
    return record;
}

SubstanceResult ShuffleOutputs(SubstanceLinkerHandle* handle, ProceduralMaterial& material)
{
    const SubstanceKit* kit = GetSubstanceKit();
    if (kit == nullptr)
        return 1;
    for (ProceduralTexture* texture : material.GetTextures())
    {
        if (texture == nullptr)
            continue;
        texture->SetSourceOutputUID(uint32_t(texture->GetSubstanceTextureUID()));
        const SubstanceShuffleRecord record = MakeShuffleRecord(*texture);
        const int32_t format = texture->GetTextureFormat();
        const uint32_t code =
            format == int32_t(TextureFormat::PVRTC_RGB4) || format == int32_t(TextureFormat::PVRTC_RGBA4)
                ? kSubstanceFormatPVRTC4
                : kSubstanceFormatRGBA32;
        uint32_t shuffled = 0;
        if (SubstanceResult result =
                kit->linkerPushShuffle(handle, &shuffled, code, uint32_t(texture->GetMipmaps()), 2, &record))
            return result;
        texture->SetSubstanceTextureUID(WithLow(texture->GetSubstanceTextureUID(), shuffled));
        if (texture->GetAlphaSource() != 0)
        {
            const uint32_t alphaHigh = High(texture->GetAlphaSourceUID());
            const uint32_t ownHigh = High(texture->GetSubstanceTextureUID());
            for (SubstanceInput& input : material.GetInputs())
            {
                std::vector<uint32_t>& altered = input.alteredTexturesUID;
                if (std::binary_search(altered.begin(), altered.end(), alphaHigh))
                {
                    auto at = std::lower_bound(altered.begin(), altered.end(), ownHigh);
                    if (at == altered.end() || *at != ownHigh)
                        altered.insert(at, ownHigh);
                }
            }
        }
    }
    return kSubstanceOK;
}

void PackSubstances(std::vector<ProceduralMaterial*>& materials)
{
    if (materials.empty())
        return;
    // Inputs are read and rewritten here while the main thread may record changes.
    ScopedMutexLock inputLock(GetProceduralInputLock());
    const SubstanceKit* kit = GetSubstanceKit();
    SubstanceSystem* system = GetSubstanceSystemInstance();
    SubstanceLinkerContext* linker = nullptr;
    SubstanceLinkerHandle* link = nullptr;
    if (!HasLinker(kit) || system == nullptr ||
        kit->linkerContextInit(&linker, kSubstanceLinkerVersion, kSubstanceLinkerTarget) != 0 ||
        kit->linkerContextSetCallback(linker, kSubstanceCallbackUIDChanged, reinterpret_cast<void*>(&OnUIDChanged)) !=
            0 ||
        kit->linkerHandleInit(&link, linker) != 0)
    {
        ErrorString("Failed to initialize substance linker");
        FailAll(materials);
        if (linker != nullptr)
            kit->linkerContextRelease(linker);
        return;
    }
    auto releaseLinker = [&]
    {
        for (ProceduralMaterial* material : materials)
        {
            if (SubstanceArchive* package = PackageOf(*material))
                package->ResetLinkState();
        }
        kit->linkerHandleRelease(link);
        kit->linkerContextRelease(linker);
        link = nullptr;
        linker = nullptr;
        g_LinkedMaterial = nullptr;
    };

    std::vector<ProceduralMaterial*> batch;
    for (ProceduralMaterial* material : materials)
    {
        if (material->HasFlag(ProceduralMaterial::kFailed) ||
            material->GetLoadingBehavior() == ProceduralMaterial::kBaked)
            continue;
        g_LinkedMaterial = material;
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture != nullptr)
                texture->SetSubstanceTextureUID(
                    WithLow(texture->GetSubstanceTextureUID(), High(texture->GetSubstanceTextureUID())));
        }
        std::vector<SubstanceInput>& inputs = material->GetInputs();
        if (!inputs.empty() && inputs.front().internalIdentifier == 0 &&
            !LearnInputIdentifiers(*kit, *material, system->GetContext()))
        {
            Fail(*material, "Failed to initialize substance linker");
            continue;
        }
        for (SubstanceInput& input : inputs)
            input.linkedUID = input.internalIdentifier;
        for (ProceduralTexture* texture : material->GetTextures())
        {
            if (texture != nullptr)
                texture->SetAlphaSourceUID(WithLow(texture->GetAlphaSourceUID(), High(texture->GetAlphaSourceUID())));
        }
        if (!PushPackage(*kit, link, *material))
        {
            Fail(*material, "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)");
            continue;
        }
        if (SubstanceResult code = ShuffleOutputs(link, *material))
        {
            Fail(*material, FormatString("Failed to pack substance (ShuffleOutputs, %d)", int(code)).c_str());
            continue;
        }
        if (material->HasFlag(ProceduralMaterial::kConstantSizeAndSeed))
        {
            for (SubstanceInput& input : inputs)
            {
                if (!IsSizeOrSeed(input))
                    continue;
                int32_t values[4];
                for (int c = 0; c < 4; ++c)
                    values[c] = int32_t(input.value.scalar[c]);
                if (kit->linkerSetConstantInput(link, input.linkedUID, values) != 0)
                    break;
            }
        }
        batch.push_back(material);
    }
    g_LinkedMaterial = nullptr;

    if (!batch.empty())
    {
        if (kit->linkerSelectOutputs(link, kSelectAll, 0) != 0)
        {
            ErrorString("Failed to pack substances (substanceLinkerHandleSelectOutputs)");
            FailAll(batch);
            releaseLinker();
            return;
        }
        for (size_t i = batch.size(); i-- > 0;)
        {
            ProceduralMaterial& material = *batch[i];
            for (ProceduralTexture* texture : material.GetTextures())
            {
                if (texture == nullptr)
                    continue;
                if (SubstanceResult code =
                        kit->linkerSelectOutputs(link, kSelectLeaveOut, texture->GetSourceOutputUID()))
                {
                    Fail(material,
                         FormatString("Failed to pack substance (Substance_Linker_Select_Select, %d)", int(code))
                             .c_str());
                    batch.erase(batch.begin() + std::ptrdiff_t(i));
                    break;
                }
            }
        }
    }
    if (batch.empty())
    {
        releaseLinker();
        return;
    }

    // Freed here on every failure; once a material holds it, the materials' count owns it.
    std::unique_ptr<SubstanceEngineData> record(new (std::nothrow) SubstanceEngineData());
    if (record == nullptr)
    {
        ErrorString("Could not allocate memory for Substance data (PackSubstances)");
        FailAll(batch);
        releaseLinker();
        return;
    }
    record->referenceCount = 0;
    ProceduralMaterial& first = *batch.front();
    const bool sharedClone = batch.size() == 1 && first.HasFlag(ProceduralMaterial::kCloneDataInPackage) &&
                             PackageOf(first) != nullptr && PackageOf(first)->HasLinkedData(PrototypeOf(first));
    const void* linked = nullptr;
    size_t linkedSize = 0;
    if (!sharedClone && kit->linkerLink(link, &linked, &linkedSize) != 0)
    {
        ErrorStringObject("Failed to pack substances (substanceLinkerHandleLink)", first.GetInstanceID());
        FailAll(batch);
        releaseLinker();
        return;
    }
    bool ownedByPackage = false;
    size_t size = 0;
    record->linkedData = LinkedDataFor(batch, linked, linkedSize, size, ownedByPackage);
    releaseLinker();
    if (record->linkedData == nullptr)
    {
        ErrorString("Could not allocate memory for Substance linked data");
        FailAll(batch);
        return;
    }
    SubstanceHandle* handle = nullptr;
    if (kit->handleInit(&handle, system->GetContext(), record->linkedData, size, nullptr) != 0 || handle == nullptr)
    {
        ErrorStringObject("Failed to pack substances (substanceHandleInit)", first.GetInstanceID());
        FailAll(batch);
        if (!ownedByPackage)
            MemFreeLabelled(record->linkedData, kMemSubstance);
        return;
    }
    record->engineHandle = handle;

    for (ProceduralMaterial* material : batch)
    {
        bool failed = false;
        for (SubstanceInput& input : material->GetInputs())
        {
            input.internalIndex = uint32_t(-1);
            SubstanceInputDescription description{};
            for (uint32_t index = 0; kit->handleGetInputDesc(handle, index, &description) == 0; ++index)
            {
                if (description.uid == input.linkedUID)
                {
                    input.internalIndex = index;
                    break;
                }
            }
            if (input.internalIndex == uint32_t(-1) &&
                !(material->HasFlag(ProceduralMaterial::kConstantSizeAndSeed) && IsSizeOrSeed(input)))
                failed = true;
        }
        if (failed)
        {
            Fail(*material, "Failed to pack substances (SubstanceInputDesc)");
            continue;
        }
        material->SetEngineData(record.get());
        ++record->referenceCount;
    }
    if (record->referenceCount == 0)
    {
        kit->handleRelease(handle);
        if (!ownedByPackage)
            MemFreeLabelled(record->linkedData, kMemSubstance);
        return;
    }
    record.release();
}
