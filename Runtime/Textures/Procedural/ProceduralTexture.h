#pragma once

#include "Runtime/Serialize/PPtr.h"
#include "Runtime/Textures/Texture.h"

#include <cstdint>
#include <vector>

class ProceduralMaterial;

// Size, mips and format of a texture's pixel data.
struct TextureParameters
{
    static const char* GetTypeString() { return "TextureParameters"; }

    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = 60;

    bool operator==(const TextureParameters&) const = default;

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// What the procedural system hands the main thread for one rendered output.
struct SubstanceOutputTexture
{
    const uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    // 0 asks for the full chain; written back.
    int32_t mipCount = 0;
};

// One output of a procedural material: a 1x1 placeholder until baked data or a render is uploaded.
// Only RAW outputs of readable materials keep a CPU copy.
class ProceduralTexture : public Texture
{
public:
    static constexpr int32_t kClassID = 186;
    static constexpr int32_t kNoFormat = 60;

    // GPU flags.
    static constexpr int32_t kGPUTextureExists = 0x2;
    static constexpr int32_t kBindToMaterial = 0x4;

    // Data states.
    static constexpr int32_t kNothingUploaded = 0;
    static constexpr int32_t kPlaceholder = 1;
    static constexpr int32_t kBaked = 3;
    static constexpr int32_t kGenerated = 4;

    explicit ProceduralTexture(MemLabelIdentifier label, int32_t mode = 0);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    bool ClassQueryA() const override { return false; }

    void AfterRead() override;
    void AfterLoad(int32_t mode) override;
    void CleanupBeforeDelete() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    int32_t GetDimension() const override { return 2; }

    bool ExtractImage(PixelBufferRef& destination, int32_t imageIndex) const override;

    int32_t GetDataWidth() const override { return m_GeneratedWidth; }

    int32_t GetDataHeight() const override { return m_GeneratedHeight; }

    bool HasMipMap() const override { return m_GeneratedMipCount != 1; }

    int32_t CountMipmaps() const override { return m_GeneratedMipCount; }

    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    void UpdateTextureFormat();
    void ReleaseGPUTexture();
    void UploadGenerated(SubstanceOutputTexture& output);
    void UploadBaked();
    void UploadPlaceholder();
    // A new output of `material` standing for `texture` in the material's sheet until it uploads.
    static ProceduralTexture* Clone(const ProceduralTexture& texture, ProceduralMaterial& material);
    void BindToMaterial();
    // Only when no material is set yet.
    void SetMaterial(ProceduralMaterial* material);

    ProceduralMaterial* GetMaterial() const { return m_Material; }

    // The material being deleted is no longer this texture's.
    void ForgetMaterial(const ProceduralMaterial* material);

    int32_t GetSubstanceMaterialID() const { return m_SubstanceMaterial.GetInstanceID(); }

    void SetSubstanceMaterialID(int32_t id) { m_SubstanceMaterial.SetInstanceID(id); }

    bool HasBakedData() const { return m_BakedParameters.width != 0 && !m_BakedData.empty(); }

    void SetBakedData(std::vector<uint8_t> data, const TextureParameters& parameters);

    const std::vector<uint8_t>& GetBakedData() const { return m_BakedData; }

    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }

    // Forgets the size of the data on the GPU, so the next upload makes the texture anew.
    void ResetGeneratedSize();

    int32_t GetFormat() const { return m_Format; }

    void SetFormat(int32_t format);

    int32_t GetTextureFormat() const { return m_TextureFormat; }

    int32_t GetDataState() const { return m_DataState; }

    int32_t GetGPUFlags() const { return m_GPUFlags; }

    int32_t GetGeneratedFormat() const { return m_GeneratedFormat; }

    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }

    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }

    uint32_t GetSourceOutputUID() const { return m_SourceOutputUID; }

    void SetSourceOutputUID(uint32_t uid) { m_SourceOutputUID = uid; }

    int32_t GetOutputType() const { return m_Type; }

    void SetOutputType(int32_t type) { m_Type = type; }

    int32_t GetAlphaSource() const { return m_AlphaSource; }

    void SetAlphaSource(int32_t source) { m_AlphaSource = source; }

    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }

    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }

    bool IsAlphaSourceGrayscale() const { return m_AlphaSourceIsGrayscale; }

    bool IsAlphaSourceInverted() const { return m_AlphaSourceIsInverted; }

    void SetAlphaSourceFlags(bool grayscale, bool inverted)
    {
        m_AlphaSourceIsGrayscale = grayscale;
        m_AlphaSourceIsInverted = inverted;
    }

    // 4 is a normal map.
    void SetUsageMode(int32_t mode) { m_LightmapFormat = mode; }

    int32_t GetMipmaps() const { return m_Mipmaps; }

    void SetMipmaps(int32_t mipmaps) { m_Mipmaps = mipmaps; }

    int32_t GetReplacedTextureID() const { return m_ReplacedTextureID; }

protected:
    ~ProceduralTexture() override;

private:
    void RegisterTextureID();
    void ApplySamplerSettings(bool hasMipMap, int32_t colorSpace) const;

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    uint64_t m_SubstanceTextureUID = 0;
    uint32_t m_SourceOutputUID = 0;
    int32_t m_Type = 0;
    int32_t m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    bool m_AlphaSourceIsInverted = false;
    int32_t m_Mipmaps = 0;
    int32_t m_GPUFlags = 0;
    int32_t m_DataState = kNothingUploaded;
    int32_t m_Format = 0;
    int32_t m_TextureFormat = 33;
    int32_t m_GeneratedWidth = 0;
    int32_t m_GeneratedHeight = 0;
    int32_t m_GeneratedMipCount = 0;
    int32_t m_GeneratedFormat = kNoFormat;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_ReplacedTextureID = 0;
};

VORLA_PPTR_TYPE_STRING(ProceduralTexture, "ProceduralTexture")

// The procedural texture a texture id was uploaded for, or none.
ProceduralTexture* FindProceduralTextureByTextureID(TextureID texture);
