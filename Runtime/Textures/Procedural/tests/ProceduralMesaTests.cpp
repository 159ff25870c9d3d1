// Procedural textures on the real OpenGL ES 3 device (Mesa, headless): what their uploads leave on
// the GPU, read back through a framebuffer.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Runtime/Textures/tests/TexturesOnMesa.h"

#include <array>
#include <vector>

namespace
{
// The texel at (x, y) of level 0, as RGBA bytes.
std::array<uint8_t, 4> ReadTexel(TextureID texture, int x, int y)
{
    const GLuint name = GLuint(GetTextureIdMap().Lookup(texture));
    GLuint framebuffer = 0;
    gGles.glGenFramebuffers(1, &framebuffer);
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gGles.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    EXPECT_EQ(gGles.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // The start values match none of the colours the tests expect, so a read that writes nothing
    // cannot pass as a correct texel.
    std::array<uint8_t, 4> texel = {1, 2, 3, 4};
    gGles.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGles.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
    // The framebuffer is unbound before it is deleted, leaving the default one current for later
    // calls.
    gGles.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gGles.glDeleteFramebuffers(1, &framebuffer);
    return texel;
}

class ProceduralOnMesa : public TexturesOnMesa
{
protected:
    void TearDown() override
    {
        // Textures are deleted before the base class tears down, while what it set up is still
        // there to release them.
        for (ProceduralTexture* texture : m_Textures)
        {
            DeleteObjectNow(texture);
        }
        TexturesOnMesa::TearDown();
    }

    ProceduralTexture* NewTexture()
    {
        auto* texture =
            static_cast<ProceduralTexture*>(CreateObjectByClassID(ProceduralTexture::kClassID, 0, kMemTexture));
        m_Textures.push_back(texture);
        return texture;
    }

    std::vector<ProceduralTexture*> m_Textures;
};

// Follows two textures: one without data, which shows blue until a generated upload replaces it,
// and one with baked pixels, which shows them right after loading.
TEST_F(ProceduralOnMesa, TheUploadsShowBlueUntilBakedDataAndRendersReplaceIt)
{
    ProceduralTexture* texture = NewTexture();
    texture->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(ReadTexel(texture->GetTextureID(), 0, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));

    ProceduralTexture* baked = NewTexture();
    const std::vector<uint8_t> pixels = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255, 100, 110, 120, 255};
    baked->SetBakedData(pixels, TextureParameters{2, 2, 1, int32_t(TextureFormat::RGBA32)});
    baked->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(baked->GetDataState(), ProceduralTexture::kBaked);
    // Texel (1, 1) of a 2 by 2 image is the fourth, so its colour is bytes 12 to 15 of the pixels.
    EXPECT_EQ(ReadTexel(baked->GetTextureID(), 1, 1), (std::array<uint8_t, 4>{100, 110, 120, 255}));

    texture->SetFormat(1);
    SubstanceOutputTexture output{pixels.data(), 2, 2, 1};
    texture->UploadGenerated(output);
    // The texture that was blue now shows the second texel, bytes 4 to 7, unchanged.
    EXPECT_EQ(ReadTexel(texture->GetTextureID(), 1, 0), (std::array<uint8_t, 4>{40, 50, 60, 255}));
}
} // namespace
