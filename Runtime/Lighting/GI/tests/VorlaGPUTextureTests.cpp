// The cube-map textures the GI kit writes into: where each face's memory lies, what the kit is
// told of rows and mips, the upload, the tag, and that the kit's release takes the cube map along.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Lighting/GI/VorlaGPUTexture.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(VorlaGPUTexture, TheKitGetsEachFacesImageTheRowBytesAndTheMipsOfANewGICubeMap)
{
    ScopedCurrentTestDevice device;
    VorlaGPUTextureAllocator allocator;
    EXPECT_EQ(allocator.CreateIrradianceTexture(8, 8, 1), nullptr);
    EXPECT_EQ(allocator.CreateDirectionalIrradianceTexture(8, 8, 1), nullptr);
    EXPECT_EQ(allocator.CreateProbeVolumeTexture(4, 4, 4, 1), nullptr);

    VorlaGI::IGpuTexture* texture = allocator.CreateCubeMapTexture(16, 0x77);
    ASSERT_NE(texture, nullptr);
    VorlaGI::IGpuTextureUpdater* updater = texture->GetUpdater();
    ASSERT_NE(updater, nullptr);
    const int32_t id = GetGPUTextureInstanceID(updater);
    auto* cube = dynamic_cast<Cubemap*>(FindLoadedObject(id));
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Vorla GI cubemap");
    const SharedTextureData* store = cube->GetPixelStore();
    ASSERT_NE(store, nullptr);

    // Each face's image carries its mip chain, 16 x 16 down to 1 x 1 texels of 4 bytes.
    EXPECT_EQ(store->GetImageSize(), uint32_t((256 + 64 + 16 + 4 + 1) * 4));
    const auto* first = static_cast<uint8_t*>(updater->GetFacePointer(0));
    ASSERT_EQ(first, store->GetData());
    for (int32_t face = 1; face < 6; ++face)
    {
        EXPECT_EQ(static_cast<uint8_t*>(updater->GetFacePointer(face)) - first,
                  ptrdiff_t(face) * ptrdiff_t(store->GetImageSize()));
    }
    EXPECT_EQ(updater->GetFacePointer(6), nullptr);
    EXPECT_EQ(updater->GetFacePointer(-1), nullptr);
    EXPECT_EQ(updater->GetRowByteCount(), 64);
    EXPECT_EQ(updater->GetMipCount(), 5);
    EXPECT_EQ(updater->GetSlicePitch(), -1);

    for (const uint32_t tag : {0u, 0x76u, 0x78u, std::numeric_limits<uint32_t>::max()})
    {
        EXPECT_FALSE(updater->HasTag(tag)) << tag;
    }
    EXPECT_TRUE(updater->HasTag(0x77));

    // What the kit wrote into face 3 goes to the device.
    static_cast<uint8_t*>(updater->GetFacePointer(3))[0] = 200;
    const int uploads = device->CountCalls("UploadTextureCube");
    updater->Upload();
    EXPECT_EQ(device->CountCalls("UploadTextureCube"), uploads + 1);

    texture->Release();
    EXPECT_EQ(FindLoadedObject(id), nullptr) << "the cube map goes with the kit's texture";
}

TEST(VorlaGPUTexture, ACubeMapThatCannotBeMadeIsReportedAndTheKitGetsNull)
{
    ScopedCurrentTestDevice device;
    ScopedReportCapture capture;
    VorlaGPUTextureAllocator allocator;
    EXPECT_EQ(allocator.CreateCubeMapTexture(20000, 1), nullptr);
    EXPECT_TRUE(capture.HasReport("Error allocating texture for dynamic cubemap.", kReportError));
    EXPECT_EQ(GetGPUTextureInstanceID(nullptr), 0);
}
