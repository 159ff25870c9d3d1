/*
 * Gives the texture tests a recording device under a fixed capability profile and puts shared
 * texture state back when a test ends. Tests make textures here, act on them and read the device's
 * log through CallsNamed.
 */
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Testing/TestSetup.h"
#include "Runtime/Textures/SharedTextureData.h"

#include <cstring>

VORLA_TEST_SETUP(TestSetup::StartupCallbacks, TestSetup::FileSystem, TestSetup::EngineClasses);

TextureDeviceTest::TextureDeviceTest()
{
    Caps().maxTextureSize = 4096;
    Caps().npotTextureLevel = 2;
    Caps().needsPowerOfTwoCompressedTextures = 0;
}

TextureDeviceTest::~TextureDeviceTest()
{
    // Both settings are static on Texture, so a changed value would otherwise carry over into
    // later tests.
    Texture::SetMasterTextureLimit(0, false);
    Texture::SetAnisotropicFiltering(1);
}

Texture2D* TextureDeviceTest::MakeTexture()
{
    return static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemTexture));
}

Texture2D* TextureDeviceTest::MakeFilledTexture(int32_t width, int32_t height, int32_t format, int32_t flags,
                                                uint8_t seed)
{
    Texture2D* texture = MakeTexture();
    EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, 0));
    const SharedTextureData* store = texture->GetPixelStore();
    for (uint32_t i = 0; i < store->GetDataSize(); ++i)
    {
        // Wraps modulo 256: with seed 1 the bytes run 1, 8, 15 and so on.
        store->GetData()[i] = uint8_t(seed + i * 7);
    }
    return texture;
}

void TextureDeviceTest::Destroy(Texture2D*& texture)
{
    DeleteObjectNow(texture);
    texture = nullptr;
}

std::vector<std::string> TextureDeviceTest::CallsNamed(const char* name)
{
    std::vector<std::string> calls;
    const size_t length = std::strlen(name);
    for (const std::string& line : m_Device.Get().GetCallLog())
    {
        // The name must end the line or be followed by a space, so asking for SetTexture does not
        // also return SetTextureParams lines.
        if (line.compare(0, length, name) == 0 && (line.size() == length || line[length] == ' '))
        {
            calls.push_back(line);
        }
    }
    return calls;
}
