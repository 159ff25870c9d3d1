/*
 * Holds what all texture kinds share: the device id, the sampler settings, the list of material
 * slots that use a texture, and the process-wide mip and anisotropy policies. Setters go through
 * ApplySettings, which sends the parameters to the device and then tells the slots about the mip
 * bias. A change of policy walks the loaded textures and re-uploads them or re-sends their
 * settings. UploadTexture2DData applies the mip limit and the device's size limit on the way to
 * the device. A locked map leads from a device id back to its texture until CleanupBeforeDelete
 * removes the entry.
 */
#include "Runtime/Textures/Texture.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Texture2D.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
int32_t g_MasterTextureLimit = 0;
int32_t g_AnisoMode = 1;
constexpr int32_t kForcedMinAniso = 9;
constexpr int32_t kForcedMaxAniso = 16;
// The limits GetEffectiveAnisoLevel clamps to. The starting values 1 and 16 are those
// SetAnisotropicFiltering sets for mode 1, the starting mode.
int32_t g_MinAniso = 1;
int32_t g_MaxAniso = 16;
TextureReloadHooks g_TextureReloadHooks;

// Every loaded texture but the procedural ones, by increasing instance id.
std::vector<Texture*> CollectReloadableTextures()
{
    std::vector<Object*> objects;
    FindObjectsOfClass(Texture::kClassID, &objects, true);
    std::vector<Texture*> textures;
    textures.reserve(objects.size());
    for (Object* object : objects)
    {
        // Null for kinds that do not derive from Texture2D; those have no unreloadable flag to ask
        // and stay in the list.
        const auto* texture2D = dynamic_cast<const Texture2D*>(object);
        if (!object->IsDerivedFrom(Texture::kProceduralTextureClassID) &&
            (texture2D == nullptr || !texture2D->IsUnreloadable()))
        {
            textures.push_back(static_cast<Texture*>(object));
        }
    }
    return textures;
}

void RunReloadHooks(bool unload, bool upload)
{
    ReloadProceduralTextures(unload, upload);
}

// Rounds up: 5 gives 8, 8 stays 8, and 0 gives 1. Values above 0x80000000 give 0x80000000, since
// one more shift would make the result 0 and the loop would not end.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < 0x80000000u)
    {
        result <<= 1;
    }
    return result;
}

// Counts the shifts down to 1, so 300 gives 8. Both 0 and 1 give 0.
int32_t Log2Floor(uint32_t value)
{
    int32_t result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}
} // namespace

// Brings the filter and wrap modes into the ranges 0 to 2 and 0 to 1; anisotropy and mip bias are
// left as they are.
void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

TextureReloadHooks& GetTextureReloadHooks()
{
    return g_TextureReloadHooks;
}

void ReloadProceduralTextures(bool unload, bool upload)
{
    if (g_TextureReloadHooks.reloadProceduralTextures != nullptr)
    {
        g_TextureReloadHooks.reloadProceduralTextures(unload, upload);
    }
}

namespace
{
// The pointers do not own their textures. Every access to the map holds the mutex.
struct TextureIDMap
{
    std::mutex mutex;
    std::unordered_map<TextureID, Texture*> textures;
};

TextureIDMap& GetTextureIDMap()
{
    // Built on first use, so the map is ready even for a caller that runs during static
    // initialization.
    static TextureIDMap map;
    return map;
}
} // namespace

void Texture::RegisterTextureForID(TextureID id, Texture* texture)
{
    TextureIDMap& map = GetTextureIDMap();
    std::lock_guard lock(map.mutex);
    map.textures[id] = texture;
}

Texture* Texture::FindTextureForID(TextureID id)
{
    TextureIDMap& map = GetTextureIDMap();
    std::lock_guard lock(map.mutex);
    const auto found = map.textures.find(id);
    // The lock covers the lookup only; it does not keep the texture alive once the pointer has
    // been returned.
    return found != map.textures.end() ? found->second : nullptr;
}

Texture::Texture(MemLabelIdentifier label, int32_t)
    : NamedObject(label)
    , m_TexEnvUsers(kMemDynamicArray)
{
    // An id is only reserved here, and no pixels exist on the device yet. Without a device the id
    // is 0, which CleanupBeforeDelete takes to mean that there is nothing to free.
    m_TextureID = HasGfxDevice() ? GetGfxDevice().CreateTextureID() : 0;
}

Texture::~Texture() = default;

void Texture::CleanupBeforeDelete()
{
    {
        // The inner block releases the map's lock before the device is called.
        TextureIDMap& map = GetTextureIDMap();
        std::lock_guard lock(map.mutex);
        const auto found = map.textures.find(m_TextureID);
        // Another texture may have entered itself under the same id since; its entry must survive.
        if (found != map.textures.end() && found->second == this)
        {
            map.textures.erase(found);
        }
    }
    if (m_TextureID != 0 && HasGfxDevice())
    {
        GetGfxDevice().FreeTextureID(m_TextureID);
    }
    // Zeroed so that a repeated clean-up does not free the id twice.
    m_TextureID = 0;
    // The slots outlive the texture, so their pointers to it are cleared now.
    DetachTexEnvs();
}

void Texture::CheckConsistency()
{
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

template <class TransferT>
void Texture::Transfer(TransferT& transfer)
{
    // Sampler settings, usage mode and colour space are not transferred here; SparseTexture and
    // Texture2D put those they store into their own records.
    NamedObject::Transfer(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFERS(Texture)

template void Texture::Transfer(BinaryWriteTransfer&);
template void Texture::Transfer(BinaryReadTransfer&);
template void Texture::Transfer(SwappedReadTransfer&);
template void Texture::Transfer(SafeReadTransfer&);
template void Texture::Transfer(TypeTreeTransfer&);
template void Texture::Transfer(RemapTransfer&);

Vector4f Texture::GetHDRDecodeValues(ColorSpace colorSpace) const
{
    return GetTextureHDRDecodeValues(m_LightmapFormat, colorSpace == kLinearColorSpace, 1.0f);
}

int32_t Texture::GetActiveTextureColorSpace() const
{
    // The stored colour space counts only while the project renders in linear space, so the same
    // texture can send different values as the project setting changes.
    return GetActiveColorSpace() == kLinearColorSpace ? m_ColorSpace : 0;
}

int32_t Texture::GetEffectiveAnisoLevel() const
{
    const int32_t aniso = m_TextureSettings.m_Aniso;
    // Level 0 and filter mode 0 opt out before the limits are looked at, so the forced mode does
    // not raise them either.
    if (aniso == 0 || m_TextureSettings.m_FilterMode == 0)
    {
        return 1;
    }
    // With the forced limits 9 to 16, a stored 4 becomes 9 and a stored 12 stays 12. With the
    // disabled limits 1 to 1, a stored 8 becomes 1.
    if (aniso < g_MinAniso)
    {
        return g_MinAniso;
    }
    return std::min(aniso, g_MaxAniso);
}

// Takes the id as an argument because a Texture2D can have two GPU copies that need the same
// parameters. Does nothing without a device.
void Texture::SendTextureParams(TextureID texture, bool hasMipMap) const
{
    if (!HasGfxDevice())
    {
        return;
    }
    GetGfxDevice().SetTextureParams(texture, GetDimension(), m_TextureSettings.m_FilterMode,
                                    m_TextureSettings.m_WrapMode, GetEffectiveAnisoLevel(), hasMipMap,
                                    GetActiveTextureColorSpace());
}

void Texture::ApplySettings()
{
    SendTextureParams(m_TextureID, HasMipMap());
    // The mip bias is not among the parameters sent to the device; the slots are told of it here
    // instead.
    NotifyTexEnvsOfMipBias();
}

void Texture::SetFilterMode(int32_t mode)
{
    if (m_TextureSettings.m_FilterMode != mode)
    {
        m_TextureSettings.m_FilterMode = mode;
        ApplySettings();
    }
}

void Texture::SetAnisoLevel(int32_t level)
{
    if (m_TextureSettings.m_Aniso != level)
    {
        m_TextureSettings.m_Aniso = level;
        ApplySettings();
    }
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias != bias)
    {
        m_TextureSettings.m_MipBias = bias;
        ApplySettings();
    }
}

void Texture::SetWrapMode(int32_t mode)
{
    if (m_TextureSettings.m_WrapMode != mode)
    {
        m_TextureSettings.m_WrapMode = mode;
        ApplySettings();
    }
}

void Texture::SetEncodingMode(int32_t mode)
{
    if (m_LightmapFormat != mode)
    {
        m_LightmapFormat = mode;
        ApplySettings();
    }
}

void Texture::SetColorSpace(int32_t colorSpace)
{
    if (m_ColorSpace != colorSpace)
    {
        m_ColorSpace = colorSpace;
        ApplySettings();
    }
}

// Only stores the scale. Slots already using this texture hear of it when NotifyTexEnvsOfUVScale
// is called.
void Texture::SetUVScale(float x, float y)
{
    m_UVScaleX = x;
    m_UVScaleY = y;
}

void Texture::SetTexelSize(float x, float y)
{
    m_TexelSizeX = x;
    m_TexelSizeY = y;
}

// Slot and texture point at each other: the slot remembers its position in the list, so that
// removal needs no search. The slot must not be on a list already, because nothing here takes out
// an older entry.
void Texture::AddTexEnvUser(Prismark::TexEnv* slot)
{
    slot->m_TextureUserIndex = int32_t(m_TexEnvUsers.size());
    slot->m_Texture = this;
    m_TexEnvUsers.push_back(slot);
}

void Texture::RemoveSlotUser(Prismark::TexEnv* slot)
{
    int32_t index = slot->m_TextureUserIndex;
    // The remembered index is trusted only if that position really holds this slot.
    if (index < 0 || size_t(index) >= m_TexEnvUsers.size() || m_TexEnvUsers[size_t(index)] != slot)
    {
        // A slot copied or moved without telling the texture: find it by address.
        const auto found = std::find(m_TexEnvUsers.begin(), m_TexEnvUsers.end(), slot);
        if (found == m_TexEnvUsers.end())
        {
            // A slot that is not on the list is left untouched.
            return;
        }
        index = int32_t(found - m_TexEnvUsers.begin());
    }
    RemoveTexEnvUser(slot, index);
}

// Removes in constant time by moving the last entry into the gap, so the order of the list is not
// kept. Removing index 0 from three slots puts the third at 0 and leaves two. The index must be
// the slot's own position and the list must not be empty.
void Texture::RemoveTexEnvUser(Prismark::TexEnv* slot, int32_t index)
{
    Prismark::TexEnv* last = m_TexEnvUsers.back();
    m_TexEnvUsers[size_t(index)] = last;
    last->m_TextureUserIndex = index;
    m_TexEnvUsers.pop_back();
    // Has to follow the update of the moved entry: when the slot is itself the last one, that
    // update has just written a valid index into it.
    slot->m_Texture = nullptr;
    slot->m_TextureUserIndex = -1;
}

// Clears the slots' side as well as the list; a slot left with the old pointer would still name
// this texture as its own.
void Texture::DetachTexEnvs()
{
    for (Prismark::TexEnv* slot : m_TexEnvUsers)
    {
        slot->m_Texture = nullptr;
        slot->m_TextureUserIndex = -1;
    }
    m_TexEnvUsers.clear();
}

void Texture::NotifyTexEnvsOfMipBias()
{
    for (Prismark::TexEnv* slot : m_TexEnvUsers)
    {
        slot->SetMipBias(m_TextureSettings.m_MipBias);
    }
}

void Texture::NotifyTexEnvsOfUVScale()
{
    for (Prismark::TexEnv* slot : m_TexEnvUsers)
    {
        slot->SetUVScale(m_UVScaleX, m_UVScaleY);
    }
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reloadTextures)
{
    // An unchanged limit returns before the reload flag is read. Setting a limit without a reload
    // and then repeating it with one therefore reloads nothing.
    if (limit == g_MasterTextureLimit)
    {
        return;
    }
    g_MasterTextureLimit = limit;
    if (!reloadTextures)
    {
        // The new limit then takes effect on each texture at its next upload.
        return;
    }
    for (Texture* texture : CollectReloadableTextures())
    {
        // Not forced, so a kind may keep its GPU copy: a Texture2D whose pixels were discarded
        // does, since it could not upload them again.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    RunReloadHooks(true, true);
}

int32_t Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

void Texture::SetAnisotropicFiltering(int32_t mode)
{
    // Returning early also leaves alone any limits that SetGlobalAnisoLimits has set since the
    // mode was chosen.
    if (mode == g_AnisoMode)
    {
        return;
    }
    g_AnisoMode = mode;
    switch (mode)
    {
        case 0:
            g_MinAniso = 1;
            g_MaxAniso = 1;
            break;
        case 1:
            g_MinAniso = 1;
            g_MaxAniso = kForcedMaxAniso;
            break;
        // Every mode other than 0 and 1 forces filtering on, with the limits 9 to 16.
        default:
            g_MinAniso = kForcedMinAniso;
            g_MaxAniso = kForcedMaxAniso;
            break;
    }
    std::vector<Object*> textures;
    // Only sampler parameters change, not pixels, so all loaded textures are visited, the
    // procedural ones included.
    FindObjectsOfClass(kClassID, &textures, true);
    for (Object* texture : textures)
    {
        static_cast<Texture*>(texture)->ApplySettings();
    }
}

int32_t Texture::GetAnisotropicFiltering()
{
    return g_AnisoMode;
}

// Loaded textures are not told; they take up the new limits the next time their settings are
// applied.
void Texture::SetGlobalAnisoLimits(int32_t minimum, int32_t maximum)
{
    if (minimum < 1)
    {
        AssertString("gUserMinAniso < 1");
    }
    if (maximum > 16)
    {
        AssertString("gUserMaxAniso > 16");
    }
    g_MinAniso = minimum;
    g_MaxAniso = maximum;
}

void Texture::GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum)
{
    minimum = g_MinAniso;
    maximum = g_MaxAniso;
}

// Each texture is unloaded and uploaded before the next one is touched. Slots are detached only as
// part of an unload, so keepSlotUsers has no effect without it. The procedural textures follow
// last, through their hook.
void Texture::ReloadAll(bool unload, bool upload, bool forceUnloadAll, bool keepSlotUsers)
{
    for (Texture* texture : CollectReloadableTextures())
    {
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            if (!keepSlotUsers)
            {
                texture->DetachTexEnvs();
            }
        }
        if (upload)
        {
            texture->UploadToGfxDevice();
        }
    }
    RunReloadHooks(unload, upload);
}

void UploadTexture2DData(TextureID texture, const uint8_t* data, uint32_t dataSize, int32_t width, int32_t height,
                         int32_t mipCount, int32_t format, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace,
                         int32_t masterTextureLimit)
{
    GfxDevice& device = GetGfxDevice();
    const TextureFormat textureFormat = TextureFormat(format);
    const int32_t last = mipCount - 1;
    // At least the last level is always kept, and a negative limit counts as 0.
    int32_t skip = std::max(0, std::min(masterTextureLimit, last));
    // Backs off until both sides keep 8 texels. For 64 x 16 with a limit of 2, the height would
    // shrink to 4, so only one level is dropped and 32 x 8 is sent. A texture that starts below 8
    // drops none.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
    {
        --skip;
    }
    int32_t skipped = 0;
    // Steps over the current top level in the packed chain and halves the size, with a minimum of
    // 1. The advance is capped at the bytes left, so the pointer does not run past the end of the
    // data.
    auto skipLevel = [&]
    {
        const uint32_t levelSize = GetImageSize(width, height, textureFormat);
        const uint32_t advance = std::min(levelSize, dataSize);
        data += advance;
        dataSize -= advance;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++skipped;
    };
    while (skipped < skip)
    {
        skipLevel();
    }
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    // The device's limit has no 8-texel floor: with a maximum of 2048, 4096 x 8 goes up as 2048 x
    // 4.
    while (skipped < last && (width > maxSize || height > maxSize))
    {
        skipLevel();
    }
    // No smaller level is left, as with a 4096-wide texture without mips on that device. One texel
    // is sent instead, so the id still names a usable texture.
    if (width > maxSize || height > maxSize)
    {
        static const uint8_t kLavender[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(texture, 2, kLavender, 4, 1, 1, int32_t(TextureFormat::ARGB32), 1, uploadFlags,
                               usageMode, colorSpace);
        return;
    }
    device.UploadTexture2D(texture, 2, data, int32_t(dataSize), width, height, format, mipCount - skipped, uploadFlags,
                           usageMode, colorSpace);
}

// Rounds every side up to a power of two and compares exponents. From 256 x 256 to 100 x 100 that
// is 8 - 7, so level 1. The axis that shrinks more decides: 256 x 64 to 64 x 64 gives level 2.
// Enlarging gives 0.
int32_t ChooseMipLevelForSize(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                              int32_t destinationHeight)
{
    auto log2Size = [](int32_t size)
    {
        return Log2Floor(NextPowerOfTwo(uint32_t(std::max(size, 1))));
    };
    const int32_t byWidth = log2Size(sourceWidth) - log2Size(destinationWidth);
    const int32_t byHeight = log2Size(sourceHeight) - log2Size(destinationHeight);
    return std::max({byWidth, byHeight, 0});
}

int32_t GetTextureDataPadding(int32_t format)
{
    const TextureFormat textureFormat = TextureFormat(format);
    return IsCompressedTextureFormat(textureFormat) ? 0 : GetBytesPerPixel(textureFormat);
}
