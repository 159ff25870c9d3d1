/*
 * Keeps a procedural material's stored record, its links to package, textures and image inputs,
 * and the changes to its input values. After loading, references are resolved, alpha sources
 * linked and generation queued with the substance system. Value changes mark inputs with flags
 * that the next computation reads. They are guarded by one global lock, taken after the link-step
 * lock where a change can cause a relink. kFailed, set when a needed reference is missing, keeps
 * the material out of generation.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/Procedural/SubstanceArchive.h"
#include "Runtime/Textures/Procedural/SubstanceSystemInterface.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
constexpr int32_t kSubstanceArchiveClassID = 184;
constexpr int32_t kImageInputType = 5;

// The hash as sixteen stored bytes.
struct StoredHash128
{
    static const char* GetTypeString() { return "Hash128"; }

    // Borrowed: points at a local hash while reading, so a refused record leaves the material's
    // own untouched, and at m_Hash while writing.
    Hash128* hash = nullptr;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
        {
            transfer.Transfer(hash->hashData.bytes[i], kNames[i]);
        }
    }
};

// Values come from stored records and scripts: past the range of an int, or NaN, a plain conversion
// is undefined, so they saturate (NaN gives 0).
int32_t SaturatedInt(float value)
{
    if (!(value == value))
    {
        return 0;
    }
    // Compared as double, which holds 2147483647 exactly; as a float the bound would become
    // 2147483648.
    const double truncated = std::trunc(double(value));
    if (truncated >= 2147483647.0)
    {
        return std::numeric_limits<int32_t>::max();
    }
    if (truncated <= -2147483648.0)
    {
        return std::numeric_limits<int32_t>::min();
    }
    return int32_t(truncated);
}

// The half is added before truncation towards zero: 2.4 gives 2, 2.5 gives 3 and -2.6 gives -2.
int32_t TruncateRounded(float value)
{
    return SaturatedInt(value + 0.5f);
}

SubstanceSystemInterface* System()
{
    return GetSubstanceSystem();
}

// Reached through the hook registered with Material at the end; the cast needs source to be a
// ProceduralMaterial.
Material* CloneThroughHook(Material& source)
{
    return static_cast<ProceduralMaterial&>(source).Clone();
}

// Unloads, re-uploads or does both for the procedural materials found. The batch is waited for
// first, before textures are reset, and again at the end, since rebuilds are only queued.
void ReloadAllProceduralTextures(bool unload, bool upload)
{
    if (System() != nullptr)
    {
        System()->WaitForBatch();
    }
    std::vector<Object*> materials;
    FindObjectsOfClass(ProceduralMaterial::kClassID, &materials, true);
    for (Object* object : materials)
    {
        auto& material = static_cast<ProceduralMaterial&>(*object);
        bool reupload = upload;
        if (unload)
        {
            for (ProceduralTexture* texture : material.GetTextures())
            {
                if (texture == nullptr)
                {
                    continue;
                }
                if (texture->GetDataState() == ProceduralTexture::kBaked ||
                    texture->GetDataState() == ProceduralTexture::kGenerated)
                {
                    texture->ResetGeneratedSize();
                    texture->UnloadFromGfxDevice(false);
                }
                else
                {
                    // One texture in another state holds back the upload for the whole material,
                    // though the rest are still unloaded.
                    reupload = false;
                }
            }
        }
        if (reupload && upload)
        {
            // Baked materials upload their textures directly, because RebuildTextures returns
            // without queueing them while the application plays.
            if (material.GetLoadingBehavior() == ProceduralMaterial::kBaked)
            {
                for (ProceduralTexture* texture : material.GetTextures())
                {
                    if (texture != nullptr)
                    {
                        texture->UploadToGfxDevice();
                    }
                }
            }
            else
            {
                material.RebuildTextures();
            }
        }
    }
    if (System() != nullptr)
    {
        System()->WaitForBatch();
    }
}
} // namespace

// One lock shared by the procedural materials for input changes. The function-local static is
// built on the first call, which the registration at the end makes sure of.
Mutex& GetProceduralInputLock()
{
    static Mutex lock;
    return lock;
}

SubstanceImageInput::SubstanceImageInput() = default;

SubstanceImageInput::~SubstanceImageInput() = default;

ProceduralMaterial::ProceduralMaterial(MemLabelIdentifier label)
    : Material(label)
    , m_BatchID(System() != nullptr ? System()->GetBatchID() : 0)
{
}

// The engine data is a raw pointer and is not freed here; CleanupBeforeDelete does that.
ProceduralMaterial::~ProceduralMaterial() = default;

// Returns the first input of that name, or null. The pointer leads into m_Inputs and holds only
// until that vector is resized or replaced.
SubstanceInput* ProceduralMaterial::FindInput(const char* name)
{
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.name == name)
        {
            return &input;
        }
    }
    return nullptr;
}

void ProceduralMaterial::SetSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
}

// Resolving comes first because it fills m_PTextures, which the alpha link walks, and because it
// may set kFailed, which stops the generation below. The two do-nothing behaviours also queue
// none, but the material is still added to the animated ones.
void ProceduralMaterial::AfterLoad(int32_t mode)
{
    Material::AfterLoad(mode);
    ResolveReferences();
    LinkAlphaSources();
    if (System() == nullptr)
    {
        return;
    }
    if (m_LoadingBehavior != kDoNothing && m_LoadingBehavior != kCacheDoNothing && !HasFlag(kFailed))
    {
        System()->QueueGeneration(*this);
    }
    System()->AddAnimated(*this);
}

void ProceduralMaterial::CleanupBeforeDelete()
{
    if (System() != nullptr)
    {
        // The worker may need the lock to finish this material's job.
        ReleaseObjectCreationLock();
        // The system lets go of the material before its engine data is freed below, so that no job
        // is left using it.
        System()->RemoveMaterial(*this);
        AcquireObjectCreationLock();
    }
    ReleaseEngineData();
    // Textures outliving the material must not reach it.
    for (ProceduralTexture* texture : m_PTextures)
    {
        if (texture != nullptr)
        {
            texture->ForgetMaterial(this);
        }
    }
    m_PTextures.clear();
    Material::CleanupBeforeDelete();
}

// Entries are set to null, not erased, so that indices keep matching m_Textures; code that walks
// m_PTextures therefore tests for null. The loop runs on after a hit, so a texture held in several
// slots is cleared from each.
void ProceduralMaterial::ForgetTexture(const ProceduralTexture* texture)
{
    for (ProceduralTexture*& entry : m_PTextures)
    {
        if (entry == texture)
        {
            entry = nullptr;
        }
    }
}

namespace
{
// A change that may relink takes the link-step lock before the procedural-input lock, the order a
// link takes them in.
class RelinkLock
{
public:
    // Only size and seed on a material that holds them constant can relink, so other changes take
    // no link-step lock.
    RelinkLock(const ProceduralMaterial& material, const char* name)
    {
        SubstanceSystemInterface* system = GetSubstanceSystem();
        if (system != nullptr && material.HasFlag(ProceduralMaterial::kConstantSizeAndSeed) &&
            (std::strcmp(name, "$outputsize") == 0 || std::strcmp(name, "$randomseed") == 0))
        {
            m_Mutex = system->GetLinkStepLockIfAny();
        }
        if (m_Mutex != nullptr)
        {
            m_Mutex->Lock();
        }
    }

    ~RelinkLock()
    {
        if (m_Mutex != nullptr)
        {
            m_Mutex->Unlock();
        }
    }

    RelinkLock(const RelinkLock&) = delete;
    RelinkLock& operator=(const RelinkLock&) = delete;

private:
    // Remembered so the destructor unlocks exactly what was locked: SetInputValue clears the flag
    // tested in the constructor, and testing it again would miss the unlock. Null means nothing
    // was taken.
    Mutex* m_Mutex = nullptr;
};
} // namespace

// Fits the value to the input's rules, stores it if it differs and marks the input for the next
// push. It queues no generation itself, and an unknown name is ignored.
void ProceduralMaterial::SetInputValue(const char* name, const SubstanceValue& value)
{
    RelinkLock relinkLock(*this, name);
    ScopedMutexLock lock(GetProceduralInputLock());
    SubstanceInput* input = FindInput(name);
    if (input == nullptr)
    {
        return;
    }
    SubstanceValue wanted = value;
    const int32_t components = GetSubstanceInputComponentCount(input->internalType);
    const bool integer = IsSubstanceIntegerType(input->internalType);
    if (input->type == SubstanceInput::kTypeEnumeration && !input->enumValues.empty())
    {
        // A choice that is not listed falls back to the first item: with items 1, 2 and 4, a 3
        // becomes 1.
        const int32_t chosen = SaturatedInt(wanted.scalar[0]);
        bool known = false;
        for (const SubstanceEnumItem& item : input->enumValues)
        {
            known = known || item.value == chosen;
        }
        if (!known)
        {
            wanted.scalar[0] = float(input->enumValues.front().value);
        }
    }
    else
    {
        for (int32_t c = 0; c < components; ++c)
        {
            float& component = wanted.scalar[c];
            if ((input->flags & SubstanceInput::kClamp) != 0)
            {
                // Integers are rounded before clamping and the bounds are truncated: 7.6 with a
                // maximum of 7.5 rounds to 8 and is cut to 7.
                if (integer)
                {
                    // The lower bound wins when the bounds cross.
                    int32_t clamped = std::min(TruncateRounded(component), SaturatedInt(input->maximum));
                    clamped = std::max(clamped, SaturatedInt(input->minimum));
                    component = float(clamped);
                }
                else
                {
                    component = component < input->minimum ? input->minimum : std::min(component, input->maximum);
                }
            }
            else if (integer)
            {
                component = float(TruncateRounded(component));
            }
        }
    }
    // A texture counts as changed even with the same reference. Other values are compared as bytes
    // over the components in use, so setting an equal value again marks nothing, while 0.0 and
    // -0.0 differ.
    bool changed = false;
    if (input->type == SubstanceInput::kTypeTexture)
    {
        input->value.texture = wanted.texture;
        changed = true;
    }
    else if (std::memcmp(input->value.scalar, wanted.scalar, size_t(components) * sizeof(float)) != 0)
    {
        std::memcpy(input->value.scalar, wanted.scalar, size_t(components) * sizeof(float));
        changed = true;
    }
    if (changed)
    {
        input->flags |= SubstanceInput::kValueChanged;
        if (m_LoadingBehavior == kCacheGenerate || m_LoadingBehavior == kCacheDoNothing)
        {
            SetFlag(kChangedAfterLoad);
        }
    }
    // Runs even when the value stayed the same. Clearing the flag makes size and seed ordinary
    // inputs for ApplyInputs, and releasing the engine data marks the inputs for pushing, so the
    // relinked engine receives a full set.
    if (HasFlag(kConstantSizeAndSeed) && (input->name == "$outputsize" || input->name == "$randomseed"))
    {
        ClearFlag(kConstantSizeAndSeed);
        ReleaseEngineData();
        if (System() != nullptr)
        {
            System()->RelinkMaterial(*this);
        }
    }
}

// Queues the change with the system instead of touching the input. If the material has no such
// input, or there is no system, the change is dropped without a message.
void SetProceduralValueByName(ProceduralMaterial& material, const char* name, const SubstanceValue& value)
{
    RelinkLock relinkLock(material, name);
    ScopedMutexLock lock(GetProceduralInputLock());
    if (material.FindInput(name) != nullptr && GetSubstanceSystem() != nullptr)
    {
        GetSubstanceSystem()->QueueInputChange(material, EngineString(name), value);
    }
}

void ProceduralMaterial::UpdateTime(float time)
{
    if (m_AnimationUpdateRate <= 0)
    {
        return;
    }
    // The rate is in milliseconds, so 100 means that more than 0.1 seconds must pass. A time
    // before the last one also triggers, so a clock that restarts does not stall the animation.
    if (time < m_LastAnimationTime || time > m_LastAnimationTime + float(m_AnimationUpdateRate) / 1000.0f)
    {
        m_LastAnimationTime = time;
        SubstanceValue value;
        value.scalar[0] = time;
        SetProceduralValueByName(*this, "$time", value);
        RebuildTextures();
    }
}

void ProceduralMaterial::RebuildTextures()
{
    // A clone gets its own textures on its first rebuild. This comes before the kFailed test
    // because instantiating can set that flag.
    if (HasFlag(kNeedsOwnTextures))
    {
        InstantiateTextures();
    }
    if ((IsApplicationPlaying() && m_LoadingBehavior == kBaked) || HasFlag(kFailed))
    {
        return;
    }
    if (System() != nullptr)
    {
        System()->QueueGeneration(*this);
    }
}

// Swaps the shared textures for clones that belong to this material. The flag is cleared first, so
// later rebuilds do not repeat the work. A texture that cannot be cloned leaves ID 0, which
// ResolveReferences then turns into kFailed.
void ProceduralMaterial::InstantiateTextures()
{
    ClearFlag(kNeedsOwnTextures);
    if (IsApplicationPlaying() && m_LoadingBehavior == kBaked)
    {
        return;
    }
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        const ProceduralTexture* source = i < m_PTextures.size() ? m_PTextures[i] : nullptr;
        if (source == nullptr)
        {
            continue;
        }
        ProceduralTexture* texture = ProceduralTexture::Clone(*source, *this);
        m_Textures[i].SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
    }
    for (SubstanceInput& input : m_Inputs)
    {
        input.flags |= SubstanceInput::kToPush;
    }
    // Until the new IDs are resolved, m_PTextures still points at the textures that were cloned.
    ResolveReferences();
    if (m_LoadingBehavior == kDoNothing || m_LoadingBehavior == kCacheDoNothing)
    {
        SetFlag(kGenerateAfterLink);
    }
}

// The clone refers to the source's textures until its first rebuild and takes no engine data from
// it. Only Material's AfterLoad runs, so cloning neither queues generation nor adds the clone to
// the animated materials. The result is null if no object could be created.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    auto* clone = static_cast<ProceduralMaterial*>(CreateObjectByClassID(kClassID, 0, kMemBaseObject));
    if (clone == nullptr)
    {
        return nullptr;
    }
    clone->Reset();
    clone->Material::AfterLoad(kAfterLoadCreatedFromCode);
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    clone->m_Inputs = m_Inputs;
    clone->m_LoadingBehavior = m_LoadingBehavior;
    // Two bits are forced on and kConstantSizeAndSeed is dropped, so the clone pushes size and
    // seed like other inputs; the remaining bits are copied.
    clone->m_Flags.store((GetFlags() & ~(kNeedsOwnTextures | kConstantSizeAndSeed | kCloneDataInPackage)) |
                             kNeedsOwnTextures | kCloneDataInPackage,
                         std::memory_order_relaxed);
    clone->ResolveReferences();
    return clone;
}

// Gives up this material's share. While others hold the data only the count drops; the last holder
// has the system release it and deletes it. The inputs are then marked for pushing, since a newly
// linked engine has not been given their values.
void ProceduralMaterial::ReleaseEngineData()
{
    if (m_EngineData != nullptr)
    {
        if (m_EngineData->referenceCount > 1)
        {
            --m_EngineData->referenceCount;
        }
        else
        {
            if (System() != nullptr)
            {
                // Linked data the package keeps for clones are the package's to free; a clone linked
                // beside other materials has a copy of its own.
                const auto* package = static_cast<const SubstanceArchive*>(m_Package);
                // Ownership is told by address: if the package lists the same linked data under
                // the prototype name, the system is told not to free it.
                const bool packageOwns =
                    package != nullptr && m_EngineData->linkedData != nullptr &&
                    package->GetLinkedData(std::string(m_PrototypeName.c_str())) == m_EngineData->linkedData;
                System()->ReleaseEngineData(*m_EngineData, !packageOwns);
            }
            delete m_EngineData;
        }
        m_EngineData = nullptr;
    }
    for (SubstanceInput& input : m_Inputs)
    {
        input.flags |= SubstanceInput::kToPush;
    }
}

// Turns stored IDs into pointers and sets the ID of a missing or mistyped object to 0. A lost
// texture, an empty texture list or, unless the material is baked, a lost package sets kFailed and
// ends the work there. kFailed is never cleared here.
void ProceduralMaterial::ResolveReferences()
{
    if (m_Textures.empty())
    {
        SetFlag(kFailed);
        return;
    }
    Object* package = InstanceIDToObject(m_SubstancePackage.GetInstanceID(), true);
    m_Package = package != nullptr && package->IsDerivedFrom(kSubstanceArchiveClassID) ? package : nullptr;
    if (m_Package == nullptr)
    {
        m_SubstancePackage.SetInstanceID(0);
        if (m_LoadingBehavior != kBaked)
        {
            SetFlag(kFailed);
            return;
        }
    }
    size_t imageIndex = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kImageInputType)
        {
            continue;
        }
        // Slots are added as needed and existing ones kept, in the order in which ApplyInputs
        // counts image inputs. Each sits in its own allocation, so growing the vector does not
        // move the slots themselves.
        if (imageIndex == m_ImageInputs.size())
        {
            m_ImageInputs.push_back(std::make_unique<SubstanceImageInput>());
        }
        Object* source = InstanceIDToObject(input.value.texture.GetInstanceID(), true);
        // A missing source is not a failure: ApplyTextureInput fills such an input with
        // transparent black.
        if (source == nullptr || !source->IsDerivedFrom(Texture2D::kClassID))
        {
            source = nullptr;
            input.value.texture.SetInstanceID(0);
        }
        m_ImageInputs[imageIndex]->source = static_cast<Texture2D*>(source);
        ++imageIndex;
    }
    // Sized before the loop, so an early return leaves null entries and not a shorter list.
    m_PTextures.assign(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        Object* object = InstanceIDToObject(m_Textures[i].GetInstanceID(), true);
        if (object == nullptr || !object->IsDerivedFrom(ProceduralTexture::kClassID))
        {
            m_Textures[i].SetInstanceID(0);
            SetFlag(kFailed);
            return;
        }
        auto* texture = static_cast<ProceduralTexture*>(object);
        texture->SetMaterial(this);
        m_PTextures[i] = texture;
    }
}

// Completes alpha source UIDs that lack their upper half, taking it from the first texture whose
// output type matches. With a source UID of 0x0000000900000002, an alpha UID of 5 becomes
// 0x0000000900000005.
void ProceduralMaterial::LinkAlphaSources()
{
    for (ProceduralTexture* texture : m_PTextures)
    {
        if (texture == nullptr || texture->GetAlphaSource() == 0 || (texture->GetAlphaSourceUID() >> 32) != 0)
        {
            continue;
        }
        for (ProceduralTexture* source : m_PTextures)
        {
            if (source != nullptr && source->GetOutputType() == texture->GetAlphaSource())
            {
                const uint64_t high = source->GetSubstanceTextureUID() & 0xFFFFFFFF00000000ull;
                texture->SetAlphaSourceUID((texture->GetAlphaSourceUID() & 0xFFFFFFFFull) | high);
                break;
            }
        }
    }
}

// Reading fills locals and commits them only after the bounds check, so a record that runs out
// changes none of the fields declared by this class. Both branches have to go through the fields
// in the same order, as that order is the layout of the record.
template <class TransferT>
void ProceduralMaterial::Transfer(TransferT& transfer)
{
    Material::Transfer(transfer);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        int32_t width = m_Width;
        int32_t height = m_Height;
        bool generateMipmaps = true;
        std::vector<PPtr<ProceduralTexture>> textures;
        uint32_t flags = 0;
        PPtr<SubstanceArchive> package;
        std::vector<SubstanceInput> inputs;
        EngineString prototypeName;
        int32_t animationRate = m_AnimationUpdateRate;
        Hash128 hash;
        StoredHash128 storedHash{&hash};
        bool oldSize = false;
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            oldSize = transfer.FileVersionAtMost(2);
        }
        // Records up to version 2 hold a single m_MaximumSize, which serves as both width and
        // height.
        if (oldSize)
        {
            int32_t maximumSize = width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            width = maximumSize;
            height = maximumSize;
        }
        else
        {
            transfer.Transfer(width, "m_Width");
            transfer.Transfer(height, "m_Height");
        }
        transfer.Transfer(generateMipmaps, "m_GenerateMipmaps");
        transfer.Align();
        transfer.Transfer(textures, "m_Textures");
        transfer.Transfer(flags, "m_Flags");
        // The bit in m_Flags only gives behavior its starting value, which the next transfer can
        // overwrite. It is then removed along with kChangedAfterLoad, so neither lives on in the
        // flags.
        int32_t behavior = int32_t(flags & kGenerateAtLoad);
        flags &= ~(kGenerateAtLoad | kChangedAfterLoad);
        transfer.Transfer(behavior, "m_LoadingBehavior");
        transfer.Transfer(package, "m_SubstancePackage");
        transfer.Transfer(inputs, "m_Inputs");
        transfer.Transfer(prototypeName, "m_PrototypeName");
        transfer.Align();
        transfer.Transfer(animationRate, "m_AnimationUpdateRate");
        transfer.Transfer(storedHash, "m_Hash");
        bool refused = false;
        if constexpr (kIsStreamReadTransfer<TransferT>)
        {
            refused = transfer.GetCachedReader().IsOutOfBounds();
        }
        else
        {
            refused = transfer.IsCorrupt();
        }
        if (refused)
        {
            ErrorStringObject("ProceduralMaterial: its stored record runs past its data; the material keeps what it "
                              "held",
                              GetInstanceID());
            return;
        }
        m_Width = width;
        m_Height = height;
        m_GenerateMipmaps = generateMipmaps;
        m_Textures = std::move(textures);
        m_Flags.store(flags, std::memory_order_relaxed);
        m_LoadingBehavior = behavior;
        m_SubstancePackage = package;
        m_Inputs = std::move(inputs);
        // The name is also the key for linked data in the package, so an empty one is replaced by
        // the object's name.
        m_PrototypeName = prototypeName.empty() ? EngineString(GetName()) : prototypeName;
        m_AnimationUpdateRate = animationRate;
        m_Hash = hash;
    }
    else
    {
        // Describing the layout changes nothing of the object.
        constexpr bool kChangesObject = !std::is_same_v<TransferT, TypeTreeTransfer>;
        if (kChangesObject && m_PrototypeName.empty())
        {
            m_PrototypeName = GetName();
        }
        // A plain copy of the flags is transferred. It is taken before kChangedAfterLoad is
        // cleared, and the reading branch masks that bit out.
        uint32_t flags = GetFlags();
        StoredHash128 storedHash{&m_Hash};
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
        transfer.Align();
        transfer.Transfer(m_Textures, "m_Textures");
        transfer.Transfer(flags, "m_Flags");
        // Remapping may have changed nothing but the references; the changed-after-load bit never
        // outlives a transfer.
        if (kChangesObject)
        {
            ClearFlag(kChangedAfterLoad);
        }
        transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
        transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
        transfer.Transfer(m_Inputs, "m_Inputs");
        transfer.Transfer(m_PrototypeName, "m_PrototypeName");
        transfer.Align();
        transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
        transfer.Transfer(storedHash, "m_Hash");
    }
}

// The template body is in this source file, so each transfer kind used elsewhere needs its
// instantiation here.
template void ProceduralMaterial::Transfer(BinaryWriteTransfer&);
template void ProceduralMaterial::Transfer(BinaryReadTransfer&);
template void ProceduralMaterial::Transfer(RemapTransfer&);
template void ProceduralMaterial::Transfer(TypeTreeTransfer&);
template void ProceduralMaterial::Transfer(SwappedReadTransfer&);
template void ProceduralMaterial::Transfer(SafeReadTransfer&);

VORLA_IMPLEMENT_OBJECT_TRANSFERS(ProceduralMaterial)

namespace
{
// Runs once during static initialisation; the variable is there to make the lambda run. The hooks
// let Material and the texture reload code reach this class through plain function pointers.
const bool g_ProceduralMaterialRegistered = []
{
    RegisterClassImplementation(ProceduralMaterial::kClassID,
                                ClassImplementation{&ProduceObject<ProceduralMaterial>,
                                                    int32_t(sizeof(ProceduralMaterial)), nullptr, nullptr, nullptr});
    Material::SetProceduralCloneHook(&CloneThroughHook);
    GetTextureReloadHooks().reloadProceduralTextures = &ReloadAllProceduralTextures;
    // The lock exists before any loading thread can change an input.
    GetProceduralInputLock();
    return true;
}();
} // namespace
