/*
 * Runs one capture bias pass from begin to end and checks that the mip bias and the global
 * anisotropy limits change at the begin and come back at the end.
 */
#include "Runtime/Textures/CaptureTextureBias.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using CaptureTextureBiasTest = TextureDeviceTest;

TEST_F(CaptureTextureBiasTest, LowersMipMappedBiasesAndForcesAnisotropyUntilTheCaptureEnds)
{
    Texture2D* mipMapped = MakeFilledTexture(8, 8, 4, Texture2D::kMipMapFlag);
    Texture2D* single = MakeFilledTexture(8, 8, 4, 0);
    mipMapped->GetSettings().m_MipBias = 0.5f;
    single->GetSettings().m_MipBias = 0.25f;
    // Limits of 2 and 8 differ from the forced 16, so both the forcing and the restore show in the
    // checks below.
    Texture::SetGlobalAnisoLimits(2, 8);

    BeginCaptureTextureBias(4);
    // 0.5 - 1 - log2(4); a texture without mip maps keeps its bias.
    EXPECT_FLOAT_EQ(mipMapped->GetSettings().m_MipBias, -2.5f);
    EXPECT_FLOAT_EQ(single->GetSettings().m_MipBias, 0.25f);
    int32_t minimum = 0;
    int32_t maximum = 0;
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 16);
    EXPECT_EQ(maximum, 16);

    // A texture destroyed during the passes is skipped at the restore.
    Destroy(single);
    EndCaptureTextureBias();
    EXPECT_FLOAT_EQ(mipMapped->GetSettings().m_MipBias, 0.5f);
    Texture::GetGlobalAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 2);
    EXPECT_EQ(maximum, 8);
    // The limits are global, so they must not stay at 2 and 8 for the next test.
    Texture::SetGlobalAnisoLimits(1, 16);
    Destroy(mipMapped);
}
} // namespace
