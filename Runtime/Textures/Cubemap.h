#pragma once

#include "Runtime/Textures/Texture2D.h"

#include <vector>

// A cube texture: a Texture2D whose pixel store holds six square faces, one image per face in
// face order 0 to 5, plus references to the 2D textures it was made from.
class Cubemap : public Texture2D
{
public:
    static constexpr int32_t kClassID = 89;
    static constexpr int32_t kFaceCount = 6;

    explicit Cubemap(MemLabelIdentifier label, int32_t mode = 0);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    int32_t GetDimension() const override { return 4; }

    // Square power-of-two faces only; always six images.
    bool InitTexture(int32_t width, int32_t height, int32_t format, int32_t flags, int32_t imageCount,
                     uint64_t nativeTexture) override;
    void RebuildMipMap() override;
    void UploadTexture(bool force) override;

    const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

protected:
    ~Cubemap() override;

    const char* CheckStoredImages(int32_t width, int32_t height, int32_t imageCount) const override;

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
