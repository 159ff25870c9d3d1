#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/Procedural/tests/ProceduralTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using ProceduralTextureTest = ProceduralTest;
using Bytes = std::vector<uint8_t>;

Bytes Sequence(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
    {
        bytes[i] = uint8_t(i * 11 + 3);
    }
    return bytes;
}

// The texture as a record read back into `read`, as loading gives it.
ProceduralTexture* ReadBack(ProceduralTexture& source, ProceduralTexture* read)
{
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source.Transfer(t); });
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read->Transfer(t); });
    read->AfterRead();
    return read;
}

class ProceduralTextureUpload : public ProceduralTest
{
protected:
    ProceduralTexture* Loaded(ProceduralTexture& source) { return ReadBack(source, NewTexture()); }

    std::string UploadsOf(const ProceduralTexture& texture)
    {
        std::string out;
        for (const std::string& line : CallsNamed("UploadTexture2D"))
        {
            if (line.compare(0, 16 + std::to_string(texture.GetTextureID()).size(),
                             "UploadTexture2D " + std::to_string(texture.GetTextureID())) == 0)
            {
                out += line + "\n";
            }
        }
        return out;
    }
};

TEST_F(ProceduralTextureUpload, WithoutBakedDataOneOpaqueBlueTexelShows)
{
    ProceduralTexture* texture = Loaded(*NewTexture());
    texture->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(texture->GetDataState(), ProceduralTexture::kPlaceholder);
    const TestTexture* stored = Device().FindTexture(texture->GetTextureID());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->format, int32_t(TextureFormat::ARGB32));
    EXPECT_EQ(stored->width, 1);
    EXPECT_EQ(stored->bytes, (Bytes{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(FindProceduralTextureByTextureID(texture->GetTextureID()), texture);
}

TEST_F(ProceduralTextureUpload, ValidBakedDataShowAndLeaveTheCPU)
{
    ProceduralTexture* source = NewTexture();
    const TextureParameters parameters{4, 4, 3, int32_t(TextureFormat::RGBA32)};
    const Bytes pixels = Sequence(GetMipLevelsSize(4, 4, TextureFormat::RGBA32, 3));
    source->SetBakedData(pixels, parameters);
    ProceduralTexture* texture = Loaded(*source);
    texture->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(texture->GetDataState(), ProceduralTexture::kBaked);
    const TestTexture* stored = Device().FindTexture(texture->GetTextureID());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->bytes, pixels);
    EXPECT_EQ(stored->mipCount, 3);
    EXPECT_TRUE(texture->GetBakedData().empty());
    EXPECT_EQ(texture->GetDataWidth(), 4);
    EXPECT_TRUE(texture->HasMipMap());
}

TEST_F(ProceduralTextureUpload, BakedDataThatDisagreeWithTheirParametersAreRefused)
{
    struct Case
    {
        const char* what;
        TextureParameters parameters;
        size_t size;
    };

    const uint32_t full = GetMipLevelsSize(8, 8, TextureFormat::RGBA32, 1);
    const Case cases[] = {
        {"one byte short", {8, 8, 1, 4}, full - 1},
        {"format 200", {8, 8, 1, 200}, full},
        {"sides 0 x 4", {0, 4, 1, 4}, 64},
        {"mips past the chain", {8, 8, 5, 4}, full},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProceduralTexture* source = NewTexture();
        source->SetName("Wall");
        source->SetFormat(1);
        source->SetOutputType(6);
        source->SetBakedData(Sequence(c.size), c.parameters);
        ProceduralTexture* texture = nullptr;
        const std::string reports = CaptureReports([&] { texture = Loaded(*source); });
        EXPECT_NE(reports.find("ProceduralTexture Wall: its baked data are refused"), std::string::npos) << reports;
        EXPECT_FALSE(texture->HasBakedData());
        EXPECT_EQ(texture->GetBakedParameters(), TextureParameters{});
        EXPECT_EQ(texture->GetFormat(), 1) << "the rest of the record is kept";
        EXPECT_EQ(texture->GetOutputType(), 6);
        texture->AfterLoad(kAfterLoadFromFile);
        EXPECT_EQ(texture->GetDataState(), ProceduralTexture::kPlaceholder);
    }
}

TEST_F(ProceduralTextureUpload, SameSizedRendersReplaceTheTextureAndOtherSizesRemakeIt)
{
    ProceduralTexture* texture = NewTexture();
    texture->SetFormat(1);
    const Bytes pixels = Sequence(GetMipLevelsSize(8, 8, TextureFormat::RGBA32, 4));
    SubstanceOutputTexture output{pixels.data(), 8, 8, 0};
    texture->UploadGenerated(output);
    EXPECT_EQ(output.mipCount, 4) << "a mip count of 0 asks for the full chain";
    EXPECT_EQ(texture->GetDataState(), ProceduralTexture::kGenerated);
    Device().ClearCallLog();

    SubstanceOutputTexture again{pixels.data(), 8, 8, 4};
    texture->UploadGenerated(again);
    EXPECT_EQ(Device().CountCalls("DeleteTexture"), 0);
    EXPECT_NE(UploadsOf(*texture).find(" 0 0 0\n"), std::string::npos) << "replaced with upload flags 0";

    const Bytes smaller = Sequence(GetMipLevelsSize(4, 4, TextureFormat::RGBA32, 1));
    SubstanceOutputTexture other{smaller.data(), 4, 4, 1};
    texture->UploadGenerated(other);
    EXPECT_EQ(Device().CountCalls("DeleteTexture"), 1);
    EXPECT_EQ(Device().FindTexture(texture->GetTextureID())->width, 4);
    EXPECT_FALSE(texture->HasMipMap());
}

TEST_F(ProceduralTextureUpload, ReadBackNeedsARawOutputOfAReadableMaterial)
{
    ProceduralMaterial* material = NewResolvingMaterial(1);
    material->ResolveReferences();
    ProceduralTexture* texture = material->GetTextures()[0];
    const Bytes pixels = Sequence(4 * 2 * 4);

    struct Case
    {
        const char* what;
        int32_t format;
        bool readable;
        const char* warning;
    };

    const Case cases[] = {
        {"RAW without alpha", 3, true, "Substance Bricks should be set to RAW in order to use GetPixels32"},
        {"compressed", 0, true, "Substance Bricks should be set to RAW in order to use GetPixels32"},
        {"not readable", 1, false, "The isReadable property of Substance Bricks should be set to true"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        material->ClearFlag(ProceduralMaterial::kReadable);
        if (c.readable)
        {
            material->SetFlag(ProceduralMaterial::kReadable);
        }
        texture->SetFormat(c.format);
        SubstanceOutputTexture output{pixels.data(), 4, 2, 1};
        texture->UploadGenerated(output);
        PixelBuffer destination(4, 2, TextureFormat::RGBA32);
        bool extracted = true;
        const std::string reports = CaptureReports([&] { extracted = texture->ExtractImage(destination, 0); });
        EXPECT_FALSE(extracted);
        EXPECT_NE(reports.find(c.warning), std::string::npos) << reports;
        EXPECT_NE(reports.find("Texture data not accessible."), std::string::npos) << reports;
    }

    material->SetFlag(ProceduralMaterial::kReadable);
    texture->SetFormat(1);
    SubstanceOutputTexture output{pixels.data(), 4, 2, 1};
    texture->UploadGenerated(output);
    PixelBuffer direct(4, 2, TextureFormat::RGBA32);
    ASSERT_TRUE(texture->ExtractImage(direct, 0));
    EXPECT_EQ(std::memcmp(direct.data, pixels.data(), pixels.size()), 0);
    PixelBuffer converted(4, 2, TextureFormat::ARGB32);
    ASSERT_TRUE(texture->ExtractImage(converted, 0));
    EXPECT_EQ(converted.data[1], pixels[0]) << "red moves behind alpha";
}

TEST_F(ProceduralTextureTest, WrittenRecordsReadBackThroughEveryReadKind)
{
    ProceduralTexture* source = NewTexture();
    source->SetName("Rock_Diffuse");
    source->SetSubstanceMaterialID(0);
    source->SetSubstanceTextureUID(0x0000000A0000000Bull);
    source->SetOutputType(3);
    source->SetAlphaSource(2);
    source->SetAlphaSourceUID(0x0000000C0000000Dull);
    source->SetMipmaps(5);
    source->SetFormat(2);
    source->GetSettings().m_Aniso = 4;
    source->SetBakedData(Sequence(GetMipLevelsSize(2, 2, TextureFormat::RGBA32, 2)),
                         TextureParameters{2, 2, 2, int32_t(TextureFormat::RGBA32)});
    source->SetColorSpaceNoApply(1);

    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(*source, "ProceduralTexture", tree, 0);
    ASSERT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());
    Bytes swappedBytes = bytes;
    ASSERT_TRUE(SwapSerializedObjectBytes(tree, swappedBytes));

    ProceduralTexture* binary = NewTexture();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary->Transfer(t); });
    ProceduralTexture* swapped = NewTexture();
    TransferTest::Read<SwappedReadTransfer>(swappedBytes, kSwapEndianess, [&](auto& t) { swapped->Transfer(t); });
    ProceduralTexture* checked = NewTexture();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(*checked, "ProceduralTexture"); });
    for (ProceduralTexture* read : {binary, swapped, checked})
    {
        read->AfterRead();
        EXPECT_STREQ(read->GetName(), "Rock_Diffuse");
        EXPECT_EQ(read->GetSubstanceTextureUID(), 0x0000000A0000000Bull);
        EXPECT_EQ(read->GetOutputType(), 3);
        EXPECT_EQ(read->GetAlphaSource(), 2);
        EXPECT_EQ(read->GetAlphaSourceUID(), 0x0000000C0000000Dull);
        EXPECT_EQ(read->GetMipmaps(), 5);
        EXPECT_EQ(read->GetFormat(), 2);
        EXPECT_EQ(read->GetTextureFormat(), int32_t(TextureFormat::PVRTC_RGB4));
        EXPECT_EQ(read->GetSettings().m_Aniso, 4);
        EXPECT_EQ(read->GetBakedData(), source->GetBakedData());
        EXPECT_EQ(read->GetBakedParameters(), source->GetBakedParameters());
        EXPECT_EQ(read->GetStoredColorSpace(), 1);
    }
}

TEST_F(ProceduralTextureTest, AFormatOutOfRangeReadsAsCompressedWithAlpha)
{
    ProceduralTexture* source = NewTexture();
    source->SetFormat(1);
    Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    // Format follows m_Mipmaps; find the stored 1 after the name and patch it to 7.
    TypeTree tree;
    GenerateTypeTree(*source, "ProceduralTexture", tree, 0);
    ProceduralTexture* probe = NewTexture();
    probe->SetFormat(3);
    const Bytes probeBytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { probe->Transfer(t); });
    ASSERT_EQ(probeBytes.size(), bytes.size());
    size_t at = 0;
    while (at < bytes.size() && bytes[at] == probeBytes[at])
    {
        ++at;
    }
    ASSERT_LT(at, bytes.size());
    bytes[at] = 7;
    ProceduralTexture* read = NewTexture();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { read->Transfer(t); });
    read->AfterRead();
    EXPECT_EQ(read->GetFormat(), 0);
    EXPECT_EQ(read->GetTextureFormat(), int32_t(TextureFormat::PVRTC_RGBA4));
}
} // namespace

namespace
{
TEST_F(ProceduralTextureUpload, ReloadingAllTexturesRendersShownOutputsAgain)
{
    struct Case
    {
        const char* what;
        bool generated;
        bool rebuilt;
    };

    const Case cases[] = {
        {"a generated output", true, true},
        {"a placeholder keeps the material waiting", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ProceduralMaterial* material = NewResolvingMaterial(1);
        material->ResolveReferences();
        ProceduralTexture* texture = material->GetTextures()[0];
        if (c.generated)
        {
            const Bytes pixels = Sequence(GetMipLevelsSize(4, 4, TextureFormat::PVRTC_RGBA4, 1));
            SubstanceOutputTexture output{pixels.data(), 4, 4, 1};
            texture->UploadGenerated(output);
        }
        else
        {
            texture->UploadPlaceholder();
        }
        m_System.log.clear();
        Device().ClearCallLog();

        ReloadProceduralTextures(true, true);

        const std::string self = std::to_string(material->GetInstanceID());
        const std::vector<std::string> expected =
            c.rebuilt ? std::vector<std::string>{"WaitForBatch", "QueueGeneration " + self, "WaitForBatch"}
                      : std::vector<std::string>{"WaitForBatch", "WaitForBatch"};
        EXPECT_EQ(m_System.log, expected);
        EXPECT_EQ(Device().CountCalls("DeleteTexture"), c.generated ? 1 : 0);
        if (c.generated)
        {
            EXPECT_EQ(texture->GetDataState(), ProceduralTexture::kNothingUploaded);
            EXPECT_EQ(texture->GetDataWidth(), 0) << "the next render makes the texture anew";
        }
        DeleteObjectNow(material);
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), material));
    }
}
} // namespace
