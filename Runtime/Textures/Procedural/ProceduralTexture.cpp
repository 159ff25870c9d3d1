/*
 * Gives a procedural texture its pixels on the graphics device, from baked data read with the
 * object, from a rendered output of its material, or from a one-texel placeholder until either
 * arrives. A read checks the baked data against its stated size, mips and format, and AfterLoad
 * then picks the baked or placeholder upload. UploadGenerated later replaces the contents and
 * records their size and format, so a matching render can reuse the device texture. Every upload
 * enters the texture in a locked registry that maps its device ID back to the object. A clone
 * swaps itself into its material's properties after its first generated upload.
 */
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectReferenceTransfer.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Textures/Image/ImageReference.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/SubstanceSystemInterface.h"

#include <cstring>
#include <map>

namespace
{
constexpr int32_t kMaxBakedSide = 16384;

// clang-format off
constexpr const char* kRawReadBackWarning = "Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.";
constexpr const char* kReadableReadBackWarning = "The isReadable property of Substance %s should be set to true in order to use GetPixels32 on its texture outputs.";

// clang-format on

Mutex& TextureRegistryLock()
{
    // Function-local statics are built on first use, so lock and map are ready even for a caller
    // that runs during static initialization.
    static Mutex lock;
    return lock;
}

// Callers hold TextureRegistryLock for as long as they use the map or an iterator into it; the
// function itself takes no lock.
std::map<TextureID, ProceduralTexture*>& TextureRegistry()
{
    static std::map<TextureID, ProceduralTexture*> registry;
    return registry;
}

// Maps the stored output format to the device format: 1 and 3 give RGBA32, 2 gives PVRTC_RGB4, and
// 0 or anything else gives PVRTC_RGBA4.
int32_t TextureFormatForOutput(int32_t format)
{
    switch (format)
    {
        case 1:
        case 3:
            return int32_t(TextureFormat::RGBA32);
        case 2:
            return int32_t(TextureFormat::PVRTC_RGB4);
        default:
            return int32_t(TextureFormat::PVRTC_RGBA4);
    }
}

// Both formats take four bytes a texel, which the width * height * 4 sizes in UploadGenerated and
// ExtractImage depend on.
bool IsUncompressed32(int32_t format)
{
    return format == int32_t(TextureFormat::RGBA32) || format == int32_t(TextureFormat::ARGB32);
}

// Why baked data cannot be shown as it stands, or none.
const char* CheckBakedData(const TextureParameters& parameters, size_t dataSize)
{
    // The order of the checks matters: the sides are bounded before they go into the mip count,
    // and the format is known to be valid before a byte size is worked out from it.
    if (parameters.width < 1 || parameters.width > kMaxBakedSide || parameters.height < 1 ||
        parameters.height > kMaxBakedSide)
    {
        return "its sides are outside 1 to 16384";
    }
    if (parameters.mipLevels < 1 || parameters.mipLevels > GetMipCount(parameters.width, parameters.height, 1))
    {
        return "its mip count is not within its full chain";
    }
    if (!IsValidTextureFormat(TextureFormat(parameters.textureFormat)))
    {
        return "its format is unknown";
    }
    // The size must match exactly, not just be large enough. For example, a 4x4 RGBA32 texture
    // with 3 mips needs (16 + 4 + 1) * 4 = 84 bytes; 83 or 85 bytes are refused.
    if (GetMipLevelsSize(parameters.width, parameters.height, TextureFormat(parameters.textureFormat),
                         parameters.mipLevels) != dataSize)
    {
        return "its byte size is not that of its size, mips and format";
    }
    return nullptr;
}
} // namespace

// Returns null for an ID that no texture has registered. The lock covers the lookup only, so it
// does not keep the texture alive once the pointer has been returned.
ProceduralTexture* FindProceduralTextureByTextureID(TextureID texture)
{
    ScopedMutexLock lock(TextureRegistryLock());
    auto found = TextureRegistry().find(texture);
    return found != TextureRegistry().end() ? found->second : nullptr;
}

ProceduralTexture::ProceduralTexture(MemLabelIdentifier label, int32_t mode)
    : Texture(label, mode)
{
}

ProceduralTexture::~ProceduralTexture()
{
    ScopedMutexLock lock(TextureRegistryLock());
    auto found = TextureRegistry().find(m_TextureID);
    // RegisterTextureID leaves an existing entry in place, so the entry under this ID may belong
    // to another object; only an entry that points here is erased.
    if (found != TextureRegistry().end() && found->second == this)
    {
        TextureRegistry().erase(found);
    }
}

void ProceduralTexture::RegisterTextureID()
{
    ScopedMutexLock lock(TextureRegistryLock());
    // emplace does nothing when the ID is already present, so every upload can call this without
    // checking whether an earlier one did.
    TextureRegistry().emplace(m_TextureID, this);
}

void ProceduralTexture::AfterRead()
{
    // The device format is not part of the stored record, so it is derived again from m_Format
    // after each read.
    UpdateTextureFormat();
}

void ProceduralTexture::AfterLoad(int32_t mode)
{
    Texture::AfterLoad(mode);
    if ((mode & 2) == 0)
    {
        InstanceIDToObject(m_SubstanceMaterial.GetInstanceID(), true);
    }
    // A texture in the kGenerated or kBaked state matches neither branch and keeps its contents. A
    // placeholder gives way to baked data but is not uploaded a second time.
    if (HasBakedData() && (m_DataState == kNothingUploaded || m_DataState == kPlaceholder))
    {
        UploadBaked();
    }
    else if (!HasBakedData() && m_DataState == kNothingUploaded)
    {
        UploadPlaceholder();
    }
    UpdateTextureFormat();
}

// Detaches the texture from everything that could still reach it before its memory goes: first the
// system's work on its material, then the resolved lists of all materials, and last the device
// texture.
void ProceduralTexture::CleanupBeforeDelete()
{
    ProceduralMaterial* material = m_Material;
    if (material == nullptr)
    {
        // m_Material stays null until SetMaterial is called, so the owner is looked up by its
        // stored ID instead. The class is checked before the cast because the ID alone does not
        // prove what kind of object it names.
        Object* owner = FindLoadedObject(m_SubstanceMaterial.GetInstanceID());
        if (owner != nullptr && owner->IsDerivedFrom(ProceduralMaterial::kClassID))
        {
            material = static_cast<ProceduralMaterial*>(owner);
        }
    }
    if (material != nullptr && GetSubstanceSystem() != nullptr)
    {
        // The worker may need the lock to finish the material's job.
        ReleaseObjectCreationLock();
        GetSubstanceSystem()->RemoveMaterial(*material);
        AcquireObjectCreationLock();
    }
    // A clone shows its source's outputs until it makes its own, so any material may hold this one.
    std::vector<Object*> materials;
    FindObjectsOfClass(ProceduralMaterial::kClassID, &materials, false);
    for (Object* holder : materials)
    {
        static_cast<ProceduralMaterial*>(holder)->ForgetTexture(this);
    }
    ReleaseGPUTexture();
    Texture::CleanupBeforeDelete();
}

void ProceduralTexture::ForgetMaterial(const ProceduralMaterial* material)
{
    // Only the recorded owner is cleared, so a call for some other material leaves the link
    // intact. Afterwards SetMaterial can set a new owner.
    if (m_Material == material)
    {
        m_Material = nullptr;
    }
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    ReleaseGPUTexture();
}

void ProceduralTexture::UploadToGfxDevice()
{
    // A baked width of 0 means there is no baked image to restore, as with a texture that has only
    // shown its placeholder.
    if (m_BakedParameters.width == 0)
    {
        return;
    }
    if (m_BakedData.empty())
    {
        // UploadBaked frees the pixels once they are on the device but keeps their parameters. A
        // non-zero width with no data therefore means the pixels have to come from the object's
        // file again.
        if (GetPersistentManagerPtr() != nullptr)
        {
            GetPersistentManager().RereadObjectFromFile(*this);
        }
        return;
    }
    UploadBaked();
}

void ProceduralTexture::SetFormat(int32_t format)
{
    // An out-of-range value becomes 0, the same rule Transfer applies, so m_Format stays within 0
    // to 3.
    m_Format = format >= 0 && format <= 3 ? format : 0;
    UpdateTextureFormat();
}

void ProceduralTexture::UpdateTextureFormat()
{
    m_TextureFormat = TextureFormatForOutput(m_Format);
    // Usage value 3 is replaced by 4 here, so this has to run before an upload passes
    // m_LightmapFormat to the device. Running it again changes nothing.
    if (m_LightmapFormat == 3)
    {
        m_LightmapFormat = 4;
    }
}

// Deletes the device texture but keeps m_TextureID, so the registry entry and any material
// property holding the ID still match when the next upload fills it. The flag makes a second call
// do nothing, and the state is reset even when there is no device.
void ProceduralTexture::ReleaseGPUTexture()
{
    if ((m_GPUFlags & kGPUTextureExists) != 0)
    {
        if (HasGfxDevice())
        {
            GetGfxDevice().DeleteTexture(m_TextureID);
        }
        m_GPUFlags &= ~kGPUTextureExists;
        m_DataState = kNothingUploaded;
    }
}

// Forgets what was last uploaded. With a recorded width of 0, the next real output cannot match,
// so UploadGenerated releases the old texture and uploads with flag 2.
void ProceduralTexture::ResetGeneratedSize()
{
    m_GeneratedWidth = 0;
    m_GeneratedHeight = 0;
    m_GeneratedMipCount = 0;
    m_GeneratedFormat = kNoFormat;
}

// Neither checks the pair nor uploads it; the caller must pass parameters that describe the data,
// since UploadBaked sends both to the device as they are.
void ProceduralTexture::SetBakedData(std::vector<uint8_t> data, const TextureParameters& parameters)
{
    m_BakedData = std::move(data);
    m_BakedParameters = parameters;
}

void ProceduralTexture::ApplySamplerSettings(bool hasMipMap, int32_t) const
{
    if (HasGfxDevice())
    {
        SendTextureParams(m_TextureID, hasMipMap);
    }
}

// Sends one rendered output to the device, then records its shape for the next render to compare
// against. The pixels must already be in m_TextureFormat, because the byte size is computed from
// that format and nothing is converted here.
void ProceduralTexture::UploadGenerated(SubstanceOutputTexture& output)
{
    // A count of 0 stands for the full mip chain. The count is written back to the output, so the
    // caller sees the number actually used.
    if (output.mipCount == 0)
    {
        output.mipCount = GetMipCount(output.width, output.height, 1);
    }
    const int32_t mips = output.mipCount;
    uint32_t uploadFlags = 0;
    // Upload flag 2 goes with a texture that has just been released, and 0 with one whose storage
    // still fits. If 512x512 is followed by 512x512 with the same mips and format, the texture is
    // overwritten in place; a change to 256x256 releases it first.
    if (output.width != m_GeneratedWidth || output.height != m_GeneratedHeight || mips != m_GeneratedMipCount ||
        m_TextureFormat != m_GeneratedFormat)
    {
        ReleaseGPUTexture();
        uploadFlags = 2;
    }
    const int32_t colorSpace = GetActiveTextureColorSpace();
    const uint32_t size = GetMipLevelsSize(output.width, output.height, TextureFormat(m_TextureFormat), mips);
    UploadTexture2DData(m_TextureID, output.pixels, size, output.width, output.height, mips, m_TextureFormat,
                        uploadFlags, m_LightmapFormat, colorSpace, GetMasterTextureLimit());
    RegisterTextureID();
    m_GPUFlags |= kGPUTextureExists;
    m_GeneratedWidth = output.width;
    m_GeneratedHeight = output.height;
    m_GeneratedMipCount = mips;
    m_GeneratedFormat = m_TextureFormat;
    // A readable material keeps a CPU copy for ExtractImage. It holds only the first width *
    // height * 4 bytes, for example 131072 for a 256x128 output, and is skipped for compressed
    // formats, where four bytes a texel does not hold.
    if (m_Material != nullptr && m_Material->HasFlag(ProceduralMaterial::kReadable) &&
        IsUncompressed32(m_TextureFormat) && output.pixels != nullptr)
    {
        m_BakedData.assign(output.pixels, output.pixels + size_t(output.width) * size_t(output.height) * 4);
        m_BakedParameters = TextureParameters{output.width, output.height, mips, m_TextureFormat};
    }
    // A clone takes over its source's place only now that it has pixels of its own; until then the
    // material goes on showing the source's texture.
    if ((m_GPUFlags & kBindToMaterial) != 0)
    {
        BindToMaterial();
    }
    ApplySamplerSettings(mips != 1, colorSpace);
    m_DataState = kGenerated;
}

// Sends the baked pixels to the device and then gives up the CPU copy. m_BakedData must not be
// empty, which both callers in this class check first.
void ProceduralTexture::UploadBaked()
{
    ReleaseGPUTexture();
    // The read refuses baked data whose size disagrees with its parameters, so the size handed to
    // the device is always that of the data.
    const int32_t colorSpace = GetActiveTextureColorSpace();
    UploadTexture2DData(m_TextureID, m_BakedData.data(), uint32_t(m_BakedData.size()), m_BakedParameters.width,
                        m_BakedParameters.height, m_BakedParameters.mipLevels, m_BakedParameters.textureFormat, 2,
                        m_LightmapFormat, colorSpace, GetMasterTextureLimit());
    RegisterTextureID();
    m_GPUFlags |= kGPUTextureExists;
    m_DataState = kBaked;
    ApplySamplerSettings(m_BakedParameters.mipLevels != 1, colorSpace);
    // The baked shape is recorded as if it had been generated, so a later render of the same size,
    // mips and format can overwrite this texture without releasing it.
    m_GeneratedWidth = m_BakedParameters.width;
    m_GeneratedHeight = m_BakedParameters.height;
    m_GeneratedMipCount = m_BakedParameters.mipLevels;
    m_GeneratedFormat = m_BakedParameters.textureFormat;
    // clear alone would keep the capacity, so shrink_to_fit asks for the memory back.
    // m_BakedParameters stays, because UploadToGfxDevice uses its width to tell that baked data
    // exists in the file.
    m_BakedData.clear();
    m_BakedData.shrink_to_fit();
}

void ProceduralTexture::UploadPlaceholder()
{
    ReleaseGPUTexture();
    // One opaque blue texel in ARGB order.
    static const uint8_t kBlue[4] = {0xFF, 0x00, 0x00, 0xFF};
    if (HasGfxDevice())
    {
        GetGfxDevice().UploadTexture2D(m_TextureID, 2, kBlue, 4, 1, 1, int32_t(TextureFormat::ARGB32), 1, 1,
                                       m_LightmapFormat, 0);
    }
    RegisterTextureID();
    m_GPUFlags |= kGPUTextureExists;
    m_DataState = kPlaceholder;
    ApplySamplerSettings(false, 0);
}

// Copies the CPU-side pixels into the destination, and returns false with an error logged when
// there are none to use. A destination that is not RGBA32 is served through a temporary RGBA32
// image of the baked size, which the last blit converts.
bool ProceduralTexture::ExtractImage(PixelBufferRef& destination, int32_t) const
{
    PixelBuffer temporary;
    PixelBufferRef target = destination;
    const bool direct = destination.format == TextureFormat::RGBA32;
    if (!direct)
    {
        temporary.Reformat(m_BakedParameters.width, m_BakedParameters.height, TextureFormat::RGBA32, true);
        // The reference is a view, so blitting into target fills temporary's pixels; temporary
        // therefore has to live until the final blit below.
        target = temporary;
    }
    const char* materialName = m_Material != nullptr ? m_Material->GetName() : "";
    bool extracted = false;
    // Only format 1 can be read back, even though 3 also maps to RGBA32. A refusal here or for an
    // unreadable material logs its specific warning and then also the general error below.
    if (m_Format != 1)
    {
        WarningStringObject(FormatString(kRawReadBackWarning, materialName).c_str(), GetInstanceID());
    }
    else if (m_Material != nullptr && !m_Material->HasFlag(ProceduralMaterial::kReadable))
    {
        WarningStringObject(FormatString(kReadableReadBackWarning, materialName).c_str(), GetInstanceID());
    }
    else if (!m_BakedData.empty() && IsUncompressed32(m_BakedParameters.textureFormat) &&
             m_BakedData.size() >= size_t(m_BakedParameters.width) * size_t(m_BakedParameters.height) * 4)
    {
        PixelBufferRef baked(m_BakedParameters.width, m_BakedParameters.height, m_BakedParameters.width * 4,
                             TextureFormat(m_BakedParameters.textureFormat), const_cast<uint8_t*>(m_BakedData.data()));
        PixelBufferRef::BlitImage(target, baked, kBlitCopy);
        extracted = true;
    }
    if (!extracted)
    {
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
        return false;
    }
    if (!direct)
    {
        PixelBufferRef::BlitImage(destination, temporary, kBlitBilinear);
    }
    return true;
}

// Makes a texture for a cloned material that copies the source's description but none of its
// pixels. The caller must still call SetMaterial on it before the first UploadGenerated, because
// BindToMaterial works through m_Material and this sets only the stored reference. Returns null
// when the object cannot be created.
ProceduralTexture* ProceduralTexture::Clone(const ProceduralTexture& texture, ProceduralMaterial& material)
{
    auto* clone = static_cast<ProceduralTexture*>(CreateObjectByClassID(kClassID, 0, kMemTexture, kCreateAndRegister));
    if (clone == nullptr)
    {
        return nullptr;
    }
    clone->Reset();
    clone->m_SubstanceMaterial.SetInstanceID(material.GetInstanceID());
    clone->m_SubstanceTextureUID = texture.m_SubstanceTextureUID;
    clone->m_Type = texture.m_Type;
    clone->m_AlphaSource = texture.m_AlphaSource;
    clone->m_AlphaSourceUID = texture.m_AlphaSourceUID;
    clone->m_AlphaSourceIsGrayscale = texture.m_AlphaSourceIsGrayscale;
    clone->m_AlphaSourceIsInverted = texture.m_AlphaSourceIsInverted;
    clone->m_Mipmaps = texture.m_Mipmaps;
    clone->m_Format = texture.m_Format;
    clone->m_TextureFormat = texture.m_TextureFormat;
    // Remembers which device texture the clone stands in for; BindToMaterial searches the
    // material's properties for this ID.
    clone->m_ReplacedTextureID = texture.m_TextureID;
    clone->SetName(texture.GetName());
    clone->m_GPUFlags |= kBindToMaterial;
    clone->m_LightmapFormat = texture.GetUsageMode();
    clone->SetColorSpace(texture.GetStoredColorSpace());
    return clone;
}

void ProceduralTexture::BindToMaterial()
{
    ProceduralMaterial* material = m_Material;
    if (material != nullptr)
    {
        if (material->GetPropertySheet() == nullptr)
        {
            material->RebuildPropertySheet();
        }
        if (const Prismark::PropertySheet* sheet = material->GetPropertySheet(); sheet != nullptr)
        {
            // Collected first: setting a texture changes the sheet being walked.
            std::vector<FastPropertyName> names;
            // One texture can sit in several properties. If the source's ID is 7 and two names
            // hold 7, both are collected and both are pointed at this clone, while properties with
            // other IDs stay as they are.
            for (const auto& [name, property] : sheet->GetTextures())
            {
                if (property.texEnv.m_TextureID == m_ReplacedTextureID)
                {
                    names.push_back(name);
                }
            }
            for (FastPropertyName name : names)
            {
                material->SetTexture(name, this);
            }
        }
    }
    // Cleared even when no material or property was found, so the swap is tried once, after the
    // first generated upload.
    m_GPUFlags &= ~kBindToMaterial;
}

// The first material wins: later calls are ignored until ForgetMaterial clears the link.
void ProceduralTexture::SetMaterial(ProceduralMaterial* material)
{
    if (m_Material == nullptr)
    {
        m_Material = material;
    }
}

template <class TransferT>
void ProceduralTexture::Transfer(TransferT& transfer)
{
    Texture::Transfer(transfer);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Fields are read into locals that start from the current values, and the members are
        // assigned only after the whole record has passed, so a refused read leaves this class's
        // fields unchanged. A new field needs a local, a transfer call and an assignment here,
        // plus a transfer call in the other branch.
        PPtr<ProceduralMaterial> material = m_SubstanceMaterial;
        uint64_t textureUID = m_SubstanceTextureUID;
        int32_t type = m_Type;
        int32_t alphaSource = m_AlphaSource;
        uint64_t alphaSourceUID = m_AlphaSourceUID;
        bool grayscale = m_AlphaSourceIsGrayscale;
        bool inverted = m_AlphaSourceIsInverted;
        int32_t mipmaps = m_Mipmaps;
        int32_t format = m_Format;
        GLTextureSettings settings = m_TextureSettings;
        std::vector<uint8_t> baked;
        TextureParameters parameters = m_BakedParameters;
        int32_t usage = m_LightmapFormat;
        int32_t colorSpace = m_ColorSpace;
        transfer.Transfer(material, "m_SubstanceMaterial");
        transfer.Transfer(textureUID, "m_SubstanceTextureUID");
        transfer.Transfer(type, "Type");
        transfer.Transfer(alphaSource, "AlphaSource");
        transfer.Transfer(alphaSourceUID, "m_AlphaSourceUID");
        transfer.Transfer(grayscale, "AlphaSourceIsGrayscale");
        transfer.Align();
        transfer.Transfer(inverted, "m_AlphaSourceIsInverted");
        transfer.Align();
        transfer.Transfer(mipmaps, "m_Mipmaps");
        transfer.Transfer(format, "Format");
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(baked, "m_BakedData");
        transfer.Align();
        transfer.Transfer(parameters, "m_BakedParameters");
        transfer.Transfer(usage, "m_LightmapFormat");
        transfer.Transfer(colorSpace, "m_ColorSpace");
        bool refused = false;
        // Stream readers report an overrun through their cached reader and the other readers
        // through IsCorrupt, so the test is chosen at compile time.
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
            ErrorStringObject(FormatString("ProceduralTexture %s: its stored record runs past its data; the texture "
                                           "keeps what it held",
                                           GetName())
                                  .c_str(),
                              GetInstanceID());
            return;
        }
        // Baked data that disagree with their parameters would send the device a wrong size: both are
        // dropped and the texture shows its placeholder instead.
        if (!baked.empty() || parameters.width != 0)
        {
            if (const char* reason = CheckBakedData(parameters, baked.size()); reason != nullptr)
            {
                ErrorStringObject(
                    FormatString("ProceduralTexture %s: its baked data are refused because %s", GetName(), reason)
                        .c_str(),
                    GetInstanceID());
                baked.clear();
                parameters = TextureParameters{};
            }
        }
        m_SubstanceMaterial = material;
        m_SubstanceTextureUID = textureUID;
        m_Type = type;
        m_AlphaSource = alphaSource;
        m_AlphaSourceUID = alphaSourceUID;
        m_AlphaSourceIsGrayscale = grayscale;
        m_AlphaSourceIsInverted = inverted;
        m_Mipmaps = mipmaps;
        m_Format = format >= 0 && format <= 3 ? format : 0;
        m_TextureSettings = settings;
        m_BakedData = std::move(baked);
        m_BakedParameters = parameters;
        m_LightmapFormat = usage;
        m_ColorSpace = colorSpace;
    }
    else
    {
        // The member itself is corrected before it is transferred, so an out-of-range format never
        // reaches the output.
        if (m_Format < 0 || m_Format > 3)
        {
            m_Format = 0;
        }
        // The order of the fields and the places of the Align calls must stay the same as in the
        // reading branch, because a binary stream is read back by position.
        transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
        transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
        transfer.Transfer(m_Type, "Type");
        transfer.Transfer(m_AlphaSource, "AlphaSource");
        transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
        transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
        transfer.Align();
        transfer.Transfer(m_AlphaSourceIsInverted, "m_AlphaSourceIsInverted");
        transfer.Align();
        transfer.Transfer(m_Mipmaps, "m_Mipmaps");
        transfer.Transfer(m_Format, "Format");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_BakedData, "m_BakedData");
        transfer.Align();
        transfer.Transfer(m_BakedParameters, "m_BakedParameters");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    }
}

// The body of Transfer is visible only in this source file, so each transfer type used elsewhere
// needs its own explicit instantiation here.
template void ProceduralTexture::Transfer(BinaryWriteTransfer&);
template void ProceduralTexture::Transfer(BinaryReadTransfer&);
template void ProceduralTexture::Transfer(RemapTransfer&);
template void ProceduralTexture::Transfer(TypeTreeTransfer&);
template void ProceduralTexture::Transfer(SwappedReadTransfer&);
template void ProceduralTexture::Transfer(SafeReadTransfer&);

VORLA_IMPLEMENT_OBJECT_TRANSFERS(ProceduralTexture)

namespace
{
// The bool exists only so that its initializer runs: the lambda registers the class during static
// initialization, which lets the engine create the texture by class ID, as Clone does.
const bool g_ProceduralTextureRegistered = []
{
    RegisterClassImplementation(ProceduralTexture::kClassID,
                                ClassImplementation{&ProduceObject<ProceduralTexture>,
                                                    int32_t(sizeof(ProceduralTexture)), nullptr, nullptr, nullptr});
    return true;
}();
} // namespace
