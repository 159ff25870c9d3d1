/*
 * Checks cube maps, 3D textures, sparse textures and the low-resolution blit texture without a
 * real graphics device. Objects are created, initialised, uploaded and unloaded, and the outcome
 * is read from their data, from captured reports and from the device's call log. The record tests
 * write an object to bytes, read it back through the binary and the safe reader, then feed in a
 * record that must be refused and check that the old state survives. Each test deletes the objects
 * it makes, and clears the call log where earlier calls would blur the result.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/RemapTransfer.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using KindBytes = std::vector<uint8_t>;

class TextureKindsTest : public TextureDeviceTest
{
protected:
    // Creates the object through its class ID, as a registered object with an instance ID. The
    // cast is unchecked, so T::kClassID has to be the ID of T itself.
    template <class T>
    T* Make()
    {
        return static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemTexture));
    }

    static void Drop(Object* object) { DeleteObjectNow(object); }

    // A cube of 4 x 4 RGBA32 faces, face f filled with byte f + 1.
    Cubemap* MakeFilledCube()
    {
        Cubemap* cube = Make<Cubemap>();
        EXPECT_TRUE(cube->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), 0, 6, 0));
        const SharedTextureData& store = *cube->GetPixelStore();
        for (int32_t face = 0; face < 6; ++face)
        {
            // Each face is 4 x 4 x 4 = 64 bytes, filled with 1 to 6. Since the values differ and
            // none is 0, swapped faces and unwritten ones both change the stored bytes.
            std::memset(store.GetImageData(face), face + 1, store.GetImageSize());
        }
        return cube;
    }
};

TEST_F(TextureKindsTest, CubemapInitNeedsSquarePowerOfTwoFaces)
{
    struct Case
    {
        int32_t width;
        int32_t height;
        const char* report; // none: succeeds
    };

    // Each refused row breaks one rule only: 64 and 32 are both powers of two but not equal, while
    // 48 x 48 is square but not a power of two. The expected report thus shows which check refused
    // it.
    const Case cases[] = {
        {64, 32, "Cubemap faces must be square"},
        {48, 48, "Texture has non-power of two size"},
        {16, 16, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Cubemap* cube = Make<Cubemap>();
        ScopedReportCapture capture;
        // The image count passed here is 1, yet the store of the accepted cube must hold 6 images:
        // a cube map sets that number itself.
        EXPECT_EQ(cube->InitTexture(c.width, c.height, int32_t(TextureFormat::RGBA32), 0, 1, 0), c.report == nullptr);
        if (c.report != nullptr)
        {
            EXPECT_TRUE(capture.HasReport(c.report));
            EXPECT_EQ(cube->GetPixelStore(), nullptr);
        }
        else
        {
            ASSERT_NE(cube->GetPixelStore(), nullptr);
            EXPECT_EQ(cube->GetPixelStore()->GetImageCount(), 6);
        }
        // These two hold after a refused initialisation as well, because they belong to the type
        // and not to the pixel store.
        EXPECT_EQ(cube->GetDimension(), 4);
        EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
        Drop(cube);
    }
}

TEST_F(TextureKindsTest, CubemapUploadsSixFacesAndRefusesAStoreWithoutThem)
{
    Cubemap* cube = MakeFilledCube();
    cube->SetName("sky");
    cube->UploadTexture(false);
    cube->UploadTexture(false);
    const std::vector<std::string> uploads = CallsNamed("UploadTextureCube");
    ASSERT_EQ(uploads.size(), 2u);
    const std::string id = std::to_string(cube->GetTextureID());
    // 384 is the size of all faces, 6 x 64, followed by the 64 bytes of one face, the 4 x 4 size
    // and a single mip level. The two uploads differ only in the field before the last, 3 at first
    // and 1 once the texture exists.
    EXPECT_EQ(uploads[0], "UploadTextureCube " + id + " 384 64 4 4 1 3 0");
    EXPECT_EQ(uploads[1], "UploadTextureCube " + id + " 384 64 4 4 1 1 0");
    EXPECT_TRUE(cube->IsUploaded());
    Drop(cube);

    // No store: the assertion and no device upload.
    Cubemap* empty = Make<Cubemap>();
    // The log still holds the two uploads of the first cube; without clearing it the check for no
    // upload would fail.
    Device().ClearCallLog();
    ScopedReportCapture capture;
    empty->UploadTexture(true);
    EXPECT_TRUE(capture.HasReport("GetGLWidth() != GetGLHeight() || GetImageCount() != 6"));
    EXPECT_TRUE(CallsNamed("UploadTextureCube").empty());
    Drop(empty);
}

TEST_F(TextureKindsTest, CubemapRebuildsEveryFaceAndRefusesCompressedOnes)
{
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(4, 4, int32_t(TextureFormat::RGBA32), Texture2D::kMipMapFlag, 6, 0));
    const SharedTextureData* store = cube->GetPixelStore();
    for (int32_t face = 0; face < 6; ++face)
    {
        // 64 bytes cover only the 4 x 4 level of a face. The smaller levels are left alone here,
        // so their content must come from RebuildMipMap.
        std::memset(store->GetImageData(face), 10 * face, 64);
    }
    cube->RebuildMipMap();
    // The store is fetched again after the rebuild, so the test does not rely on the old pointer
    // staying valid.
    store = cube->GetPixelStore();
    for (int32_t face = 0; face < 6; ++face)
    {
        // The chain is 4 x 4, 2 x 2, 1 x 1, so level 2 is the last. Averaging a face of one value
        // keeps that value, and a mix-up between faces would show: face 3 must still read 30.
        const uint8_t* lastLevel = store->GetImageData(face) + store->GetLevelOffset(2);
        EXPECT_EQ(lastLevel[0], 10 * face);
    }
    Drop(cube);

    Cubemap* compressed = Make<Cubemap>();
    ASSERT_TRUE(compressed->InitTexture(8, 8, int32_t(TextureFormat::DXT1), Texture2D::kMipMapFlag, 6, 0));
    ScopedReportCapture capture;
    compressed->RebuildMipMap();
    EXPECT_TRUE(capture.HasReport("Rebuilding mipmaps of compressed textures is not supported"));
    Drop(compressed);
}

TEST_F(TextureKindsTest, CubemapRecordsReadBackAndOneImageRecordsAreRefused)
{
    Cubemap* source = MakeFilledCube();
    // The slot points at the cube itself merely to have a known ID in it. Only the ID is compared
    // after reading; the reference is not followed as a Texture2D.
    source->GetSourceTextures()[2] = PPtr<Texture2D>(source->GetInstanceID());
    const KindBytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(*source, "Cubemap", tree, 0);
    // Walking the record by the type tree must use up exactly the bytes written. If the tree and
    // the binary layout drift apart, the safe reader below would look for fields in the wrong
    // places.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());

    // An ASSERT inside this lambda leaves only the lambda, so the test goes on after a failed
    // check. The same lambda serves both readers and the refused record.
    auto check = [&](Cubemap& read)
    {
        ASSERT_NE(read.GetPixelStore(), nullptr);
        EXPECT_EQ(read.GetPixelStore()->GetImageCount(), 6);
        EXPECT_EQ(std::memcmp(read.GetPixelStore()->GetData(), source->GetPixelStore()->GetData(), 384), 0);
        ASSERT_EQ(read.GetSourceTextures().size(), 6u);
        EXPECT_EQ(read.GetSourceTextures()[2].GetInstanceID(), source->GetInstanceID());
    };
    Cubemap* binary = Make<Cubemap>();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary->Transfer(t); });
    check(*binary);
    Cubemap* safe = Make<Cubemap>();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(*safe, "Cubemap"); });
    check(*safe);

    // A 2D texture's record (one image) followed by an empty source list, read as a cube.
    Texture2D* flat = MakeFilledTexture(4, 4, int32_t(TextureFormat::RGBA32), 0);
    KindBytes oneImage = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { flat->Transfer(t); });
    // Four zero bytes form the count of an empty list, so the record is complete as a cube record
    // and only its image count of 1 is wrong.
    oneImage.insert(oneImage.end(), 4, 0);
    const SharedTextureData* kept = binary->GetPixelStore();
    ScopedReportCapture capture;
    Device().ClearCallLog();
    TransferTest::Read<BinaryReadTransfer>(oneImage, 0, [&](auto& t) { binary->Transfer(t); });
    EXPECT_TRUE(capture.HasReport(("Cubemap " + std::to_string(binary->GetInstanceID()) +
                                   ": the record is refused because a cube map holds 6 images")
                                      .c_str()));
    // The same pointer, not just equal bytes: the refused record must not replace the store. The
    // check that follows also proves that the six source references were not emptied by the
    // record's empty list.
    EXPECT_EQ(binary->GetPixelStore(), kept);
    check(*binary);
    // The cube must still be usable after the refusal; the log was cleared before the read, so the
    // single upload counted is this one.
    binary->UploadTexture(false);
    EXPECT_EQ(CallsNamed("UploadTextureCube").size(), 1u);
    for (Object* object : {static_cast<Object*>(source), static_cast<Object*>(binary), static_cast<Object*>(safe),
                           static_cast<Object*>(flat)})
    {
        Drop(object);
    }
}

// Moves every reference it is handed by 1000.
class CubeRemapShift : public GenerateIDFunctor
{
public:
    // The second parameter is ignored, so the result depends on the incoming ID alone and can be
    // predicted for each slot.
    int32_t MapInstanceID(int32_t instanceID, int32_t) override { return instanceID + 1000; }
};

TEST_F(TextureKindsTest, CubemapRemapRewritesEverySourceTexture)
{
    Cubemap* cube = MakeFilledCube();
    for (size_t face = 0; face < 6; ++face)
    {
        // The IDs run from 1 to 6, so every slot holds a different, non-null reference and must
        // come out as 1001 to 1006. A skipped slot would keep its small number.
        cube->GetSourceTextures()[face] = PPtr<Texture2D>(int32_t(face) + 1);
    }
    CubeRemapShift shift;
    RemapTransfer remap(0, true);
    // The functor is passed by address. It is declared before the transfer and so outlives it.
    remap.SetGenerateIDFunctor(&shift);
    cube->Transfer(remap);
    for (size_t face = 0; face < 6; ++face)
    {
        EXPECT_EQ(cube->GetSourceTextures()[face].GetInstanceID(), int32_t(face) + 1001);
    }
    // Remapping goes through the same Transfer method as reading, but it must change references
    // only and leave the images in place.
    EXPECT_EQ(cube->GetPixelStore()->GetImageCount(), 6);
    Drop(cube);
}

TEST_F(TextureKindsTest, Texture3DSizesRefusalsAndFill)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(16, 16, 16, int32_t(TextureFormat::RGBA32), true));
    // The chain is 16, 8, 4, 2 and 1 texels on a side: 4096 + 512 + 64 + 8 + 1 = 4681 texels of 4
    // bytes, which makes 18724. The padding texel checked below lies behind this size and is not
    // counted in it.
    EXPECT_EQ(volume->GetDataSize(), 18724u);
    EXPECT_EQ(volume->CountMipmaps(), 5);
    EXPECT_EQ(volume->GetExtraMemorySize(), 18724);
    EXPECT_EQ(volume->GetData()[0], 0xCD);
    EXPECT_EQ(volume->GetData()[18724 + 3], 0xCD); // the padding texel
    EXPECT_EQ(volume->GetDimension(), 3);
    const uint8_t* kept = volume->GetData();

    struct Case
    {
        int32_t width;
        int32_t height;
        int32_t depth;
        int32_t format;
        const char* report;
    };

    // The first two rows fail on the format and the rest on the size. 2048 is a power of two, so
    // only the range check can refuse it, while a negative depth is reported as a non-power of two
    // and not as out of range.
    const Case cases[] = {
        {4, 4, 4, 10, "Invalid texture format for Texture3D"},
        {4, 4, 4, 0, "Invalid texture format for Texture3D"},
        {2048, 4, 4, 4, "Texture3D has out of range width / height / depth"},
        {4, 4, -4, 4, "Texture3D has non-power of two size"},
        {3, 4, 4, 4, "Texture3D has non-power of two size"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        ScopedReportCapture capture;
        EXPECT_FALSE(volume->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(capture.HasReport(c.report));
        // The volume is reused for every row, so a refused call must leave the first
        // initialisation fully in place, down to the same data pointer.
        EXPECT_EQ(volume->GetData(), kept);
        EXPECT_EQ(volume->GetDataSize(), 18724u);
    }
    Drop(volume);
}

TEST_F(TextureKindsTest, Texture3DSetPixelsApplyAndUpload)
{
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(2, 2, 2, int32_t(TextureFormat::RGBA32), true));
    std::vector<ColorRGBAf> colors(8, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    volume->SetPixels(int32_t(colors.size()), colors.data(), 0);
    // Texel 7 is the last of the 2 x 2 x 2 level and starts at byte 7 x 4 = 28. Level 1 follows at
    // byte 32, and SetPixels must not write that far.
    EXPECT_EQ(volume->GetData()[28], 255);  // texel 7 of level 0
    EXPECT_EQ(volume->GetData()[32], 0xCD); // level 1 untouched
    // Apply with true first derives level 1 from level 0 and then uploads, which is why byte 32
    // changes only now. Averaging eight red texels gives red again: 255, then 0.
    volume->Apply(true);
    EXPECT_EQ(volume->GetData()[32], 255);
    EXPECT_EQ(volume->GetData()[33], 0);
    const std::string id = std::to_string(volume->GetTextureID());
    ASSERT_EQ(CallsNamed("UploadTexture3D").size(), 1u);
    // 36 bytes are the 32 of level 0 plus the 4 of level 1. The last field is 2 for the first
    // upload and 0 for the repeated one.
    EXPECT_EQ(CallsNamed("UploadTexture3D")[0], "UploadTexture3D " + id + " 36 2 2 2 4 2 2");
    volume->Apply(false);
    EXPECT_EQ(CallsNamed("UploadTexture3D")[1], "UploadTexture3D " + id + " 36 2 2 2 4 2 0");

    {
        ScopedReportCapture capture;
        // A 2 x 2 x 2 volume has levels 0 and 1, so 2 is the first invalid one.
        volume->SetPixels(1, colors.data(), 2);
        EXPECT_TRUE(capture.HasReport("Invalid mip level"));
    }
    volume->UnloadFromGfxDevice(false);
    EXPECT_EQ(CallsNamed("DeleteTexture").size(), 1u);
    EXPECT_FALSE(volume->IsUploaded());

    // The capability is taken away after the texture was unloaded, so a missing upload can only be
    // due to the device lacking 3D textures.
    Caps().has3DTextures = 0;
    Device().ClearCallLog();
    volume->UploadToGfxDevice();
    EXPECT_TRUE(CallsNamed("UploadTexture3D").empty());
    Drop(volume);

    // Never initialised, so it has no data: SetPixels has to report this and ExtractImage has to
    // answer false instead of touching memory.
    Texture3D* empty = Make<Texture3D>();
    ScopedReportCapture capture;
    empty->SetPixels(1, colors.data(), 0);
    EXPECT_TRUE(capture.HasReport("Texture has no data"));
    PixelBuffer destination(2, 2, TextureFormat::RGBA32);
    EXPECT_FALSE(empty->ExtractImage(destination, 0));
    Drop(empty);
}

TEST_F(TextureKindsTest, Texture3DRecordsReadBackAndBadOnesKeepTheOldData)
{
    Texture3D* source = Make<Texture3D>();
    ASSERT_TRUE(source->InitTexture(4, 2, 2, int32_t(TextureFormat::Alpha8), true));
    for (uint32_t i = 0; i < source->GetDataSize(); ++i)
    {
        // The bytes run 1, 4, 7 and so on and do not repeat within this small texture, so a
        // shifted or shortened read fails the comparison. The chain holds 16 + 2 + 1 = 19 texels
        // of one byte.
        source->GetData()[i] = uint8_t(i * 3 + 1);
    }
    source->GetSettings().m_WrapMode = 1;
    const KindBytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(*source, "Texture3D", tree, 0);
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());

    auto check = [&](Texture3D& read)
    {
        EXPECT_EQ(read.GetDataWidth(), 4);
        EXPECT_EQ(read.GetDepth(), 2);
        EXPECT_TRUE(read.HasMipMap());
        EXPECT_EQ(read.GetSettings().m_WrapMode, 1);
        ASSERT_EQ(read.GetDataSize(), source->GetDataSize());
        EXPECT_EQ(std::memcmp(read.GetData(), source->GetData(), source->GetDataSize()), 0);
    };
    Texture3D* binary = Make<Texture3D>();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary->Transfer(t); });
    check(*binary);
    Texture3D* safe = Make<Texture3D>();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(*safe, "Texture3D"); });
    check(*safe);

    // Field offsets after the named-object part: width, height, depth, format, mip flag, data size.
    // The image bytes end aligned to 4.
    const size_t fields = bytes.size() - ((source->GetDataSize() + 3) & ~3u) - 4 - 16 - 4 - 4 - 4 * 4;

    struct Case
    {
        // The text is more than a label: a first letter n makes the loop below write one byte, for
        // the mip flag, and any other letter writes four. Name new rows accordingly.
        const char* what;
        size_t offset;
        uint32_t value;
    };

    // The 19 image bytes are padded to 20, so the fields start 20 + 4 + 16 + 4 + 4 + 16 = 64 bytes
    // before the end. The short size says 18 where the chain needs 19, and without the mip flag
    // only the 16 bytes of level 0 would be expected.
    const Case cases[] = {
        {"format 10", fields + 12, 10},
        {"width 3", fields + 0, 3},
        {"depth 2048", fields + 8, 2048},
        {"data size one short", fields + 20, source->GetDataSize() - 1},
        {"no mip maps for a chain", fields + 16, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each row damages a fresh copy, so exactly one field is wrong at a time.
        KindBytes bad = bytes;
        std::memcpy(bad.data() + c.offset, &c.value, c.what[0] == 'n' ? 1 : 4);
        const uint8_t* kept = binary->GetData();
        ScopedReportCapture capture;
        TransferTest::Read<BinaryReadTransfer>(bad, 0, [&](auto& t) { binary->Transfer(t); });
        EXPECT_TRUE(capture.HasReport(
            ("Texture3D " + std::to_string(binary->GetInstanceID()) + ": the record is refused").c_str()));
        EXPECT_EQ(binary->GetData(), kept);
        check(*binary);
    }
    for (Object* object : {static_cast<Object*>(source), static_cast<Object*>(binary), static_cast<Object*>(safe)})
    {
        Drop(object);
    }
}

TEST_F(TextureKindsTest, SparseAndLowerResBlitTexturesAnswerTheirDescriptions)
{
    SparseTexture* sparse = Make<SparseTexture>();
    EXPECT_EQ(sparse->GetDimension(), 2);
    EXPECT_EQ(sparse->CountMipmaps(), 1);
    EXPECT_FALSE(sparse->HasMipMap());
    EXPECT_EQ(sparse->GetFormat(), 5);
    PixelBuffer destination(2, 2, TextureFormat::RGBA32);
    EXPECT_FALSE(sparse->ExtractImage(destination, 0));
    // Upload and unload on a sparse texture that is not marked as created must not delete anything
    // on the device. Once SetCreated has set the mark, unloading deletes once and clears it.
    sparse->UploadToGfxDevice();
    sparse->UnloadFromGfxDevice(false);
    EXPECT_TRUE(CallsNamed("DeleteTexture").empty());
    sparse->SetCreated(true);
    sparse->UnloadFromGfxDevice(false);
    EXPECT_EQ(CallsNamed("DeleteTexture").size(), 1u);
    EXPECT_FALSE(sparse->IsCreated());

    const KindBytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { sparse->Transfer(t); });
    KindBytes changed = bytes;
    // Counted from the end: 16 bytes close the record, and the five 4-byte description fields, 20
    // bytes, come just before them.
    const size_t fields = bytes.size() - 16 - 20;
    // In record order these are width, height, mip count, format and colour space, as the checks
    // after the read show.
    const int32_t description[] = {256, 128, 4, 12, 1};
    std::memcpy(changed.data() + fields, description, sizeof(description));
    SparseTexture* read = Make<SparseTexture>();
    TransferTest::Read<BinaryReadTransfer>(changed, 0, [&](auto& t) { read->Transfer(t); });
    EXPECT_EQ(read->GetDataWidth(), 256);
    EXPECT_EQ(read->GetDataHeight(), 128);
    EXPECT_EQ(read->CountMipmaps(), 4);
    EXPECT_TRUE(read->HasMipMap());
    EXPECT_EQ(read->GetFormat(), 12);
    EXPECT_EQ(read->GetStoredColorSpace(), 1);
    // A 4 x 4 texture has at most three levels (4, 2, 1), so a count of 9 is refused, and the
    // width of 256 from the previous read stays.
    const int32_t tooManyLevels[] = {4, 4, 9, 4, 0};
    std::memcpy(changed.data() + fields, tooManyLevels, sizeof(tooManyLevels));
    {
        ScopedReportCapture capture;
        TransferTest::Read<BinaryReadTransfer>(changed, 0, [&](auto& t) { read->Transfer(t); });
        EXPECT_TRUE(capture.HasReport("its mip count does not suit its size"));
        EXPECT_EQ(read->GetDataWidth(), 256);
    }
    Drop(read);
    Drop(sparse);

    // This object is made with ProduceObject and not through Make, and it reports the class ID of
    // Texture. It must therefore be deleted with DeleteUnregisteredObject at the end, not with
    // Drop.
    LowerResBlitTexture* blit = static_cast<LowerResBlitTexture*>(ProduceObject<LowerResBlitTexture>(kMemTexture, 0));
    blit->SetSize(320, 240);
    EXPECT_EQ(blit->ClassIDOfInstance(), Texture::kClassID);
    EXPECT_EQ(blit->GetDataWidth(), 320);
    EXPECT_EQ(blit->GetDimension(), 2);
    EXPECT_EQ(blit->CountMipmaps(), 1);
    EXPECT_FALSE(blit->ExtractImage(destination, 0));
    EXPECT_EQ(blit->GetStorageMemorySize(), 0);
    // The blit texture only carries a size. After clearing the log, applying settings and
    // uploading must leave it empty, which fits its storage size of 0.
    Device().ClearCallLog();
    blit->ApplySettings();
    blit->UploadToGfxDevice();
    EXPECT_TRUE(Device().GetCallLog().empty());
    DeleteUnregisteredObject(blit);
}
} // namespace
