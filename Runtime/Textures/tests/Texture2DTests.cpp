/*
 * Covers the life of a Texture2D on a call-logging device: creation limits, copy-on-write pixels,
 * upload with size padding, device resets, the pending upload queue and serialized records. Upload
 * tests clear the call log right before the step they examine and then count or compare the logged
 * lines. Record tests either write a real texture and load it back, or assemble the bytes by hand
 * so that single fields can contradict each other. Reload hooks, the upload observer and the
 * counters are globals, which tests set and reset around their use.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/Loading/LoadingBackend.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherRead.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/tests/TransferTestSupport.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Texture2DCreationTest = TextureDeviceTest;

// Both outcomes of InitTexture are checked with their reports, since one refusal is silent and the
// others name a reason.
TEST_F(Texture2DCreationTest, RefusesOutOfRangeSizesAndFormats)
{
    struct Case
    {
        const char* what;
        int32_t width;
        int32_t height;
        int32_t format;
        bool succeeds;
        const char* report; // none: no report at all
    };

    // 16384 is the largest side, so 16385 is the first refused one. The last row has legal sides,
    // but 16384 x 16384 is 2^28 texels, and at 16 bytes each that makes 2^32, one more than 32
    // bits can hold; it fails without a report.
    const Case cases[] = {
        {"widest side", 16384, 1, 1, true, nullptr},
        {"one too wide", 16385, 1, 4, false, "Texture has out of range width / height"},
        {"negative height", 4, -1, 4, false, "Texture has out of range width / height"},
        {"negative width", -4, 4, 4, false, "Texture has out of range width / height"},
        {"format 23", 4, 4, 23, false, "TextureFormat is invalid!"},
        {"format 37", 4, 4, 37, false, "TextureFormat is invalid!"},
        {"size past 32 bits", 16384, 16384, 20, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* texture = MakeTexture();
        ScopedReportCapture capture;
        EXPECT_EQ(texture->InitTexture(c.width, c.height, c.format, 0, 1, 0), c.succeeds);
        if (c.report != nullptr)
        {
            EXPECT_TRUE(capture.HasReport(c.report));
        }
        else
        {
            // A null report means silence is part of the expectation, for the success and for the
            // size overflow alike.
            EXPECT_TRUE(capture.GetReports().empty());
        }
        Destroy(texture);
    }
}

// A fresh store is filled with 0xCD, and a store with a second holder is cloned before anyone
// writes to it.
TEST_F(Texture2DCreationTest, PixelStoreIsCopiedOnWriteAndFilledWithCD)
{
    Texture2D* texture = MakeTexture();
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, 0, 1, 0));
    const SharedTextureData* store = texture->GetPixelStore();
    EXPECT_EQ(store->GetData()[0], 0xCD);
    // The 4 x 4 image has 64 bytes of 4-byte texels, so this is byte 67, the last one of an extra
    // pixel allocated behind the counted data.
    EXPECT_EQ(store->GetData()[store->GetDataSize() + 3], 0xCD); // the padding pixel
    // Stands in for a second holder. With the count at 2, asking for writable pixels has to give
    // the texture a store of its own.
    store->AddRef();
    PixelBufferRef image;
    ASSERT_TRUE(texture->GetWritablePixelBuffer(image, 0, 0));
    EXPECT_NE(texture->GetPixelStore(), store);
    // The texture dropped its share when it cloned, leaving only the reference added above.
    EXPECT_EQ(store->GetRefCount(), 1);
    image.data[0] = 1;
    EXPECT_EQ(store->GetData()[0], 0xCD);
    // The test holds the last reference to the old store, which Destroy cannot reach through the
    // texture any more.
    SharedTextureData::Release(store);
    Destroy(texture);
}

using Texture2DUploadTest = TextureDeviceTest;

// Without mipmaps a 100 x 60 texture keeps its size but is forced to wrap mode 1; with mipmaps
// each side grows to the next power of two, 128 x 64.
TEST_F(Texture2DUploadTest, RestrictedNpotKeepsPlainTexturesAndPadsMipMappedOnes)
{
    Caps().npotTextureLevel = 1;
    Texture2D* plain = MakeFilledTexture(100, 60, 4, 0);
    EXPECT_EQ(plain->GetGLWidth(), 100);
    EXPECT_EQ(plain->GetGLHeight(), 60);
    EXPECT_EQ(plain->GetSettings().m_WrapMode, 1);

    Texture2D* mipped = MakeFilledTexture(100, 60, 4, Texture2D::kMipMapFlag);
    EXPECT_EQ(mipped->GetGLWidth(), 128);
    EXPECT_EQ(mipped->GetGLHeight(), 64);
    Device().ClearCallLog();
    mipped->UploadTexture(false);
    // Texel sizes follow the padded GL size, not the 100 x 60 of the stored image.
    EXPECT_FLOAT_EQ(mipped->GetTexelSizeX(), 1.0f / 128);
    EXPECT_FLOAT_EQ(mipped->GetTexelSizeY(), 1.0f / 64);
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 2u);
    // The whole chain for 128 x 64 has 8 levels, from 128 down to 1, which is the 8 in the logged
    // lines. The first upload goes to the main texture ID, the second to the unscaled copy.
    const std::string chain = std::to_string(GetMipChainSize(128, 64, TextureFormat::RGBA32));
    EXPECT_EQ(uploads[0],
              "UploadTexture2D " + std::to_string(mipped->GetTextureID()) + " 2 " + chain + " 128 64 4 8 19 0 0");
    EXPECT_EQ(uploads[1], "UploadTexture2D " + std::to_string(mipped->GetUnscaledTextureIDField()) + " 2 " + chain +
                              " 128 64 4 8 3 0 0");
    EXPECT_EQ(mipped->GetUnscaledTextureID(), mipped->GetUnscaledTextureIDField());

    // The unscaled copy holds the image at the top left and repeats its edges.
    const TestTexture* padded = Device().FindTexture(mipped->GetUnscaledTextureIDField());
    // Stops here if the copy is missing, because the lambdas below read its bytes.
    ASSERT_NE(padded, nullptr);
    const uint8_t* source = mipped->GetPixelStore()->GetData();
    // Rows are 128 texels apart in the padded copy but 100 apart in the source, so each needs its
    // own index formula.
    auto paddedPixel = [&](int x, int y)
    {
        return padded->bytes.data() + (y * 128 + x) * 4;
    };
    auto sourcePixel = [&](int x, int y)
    {
        return source + (y * 100 + x) * 4;
    };
    // One texel inside the image, then one right of it, one below it and one past the corner.
    // Coordinates outside clamp to the last column 99 and last row 59, so (120, 62) repeats (99,
    // 59).
    EXPECT_EQ(std::memcmp(paddedPixel(10, 20), sourcePixel(10, 20), 4), 0);
    EXPECT_EQ(std::memcmp(paddedPixel(127, 5), sourcePixel(99, 5), 4), 0);
    EXPECT_EQ(std::memcmp(paddedPixel(30, 63), sourcePixel(30, 59), 4), 0);
    EXPECT_EQ(std::memcmp(paddedPixel(120, 62), sourcePixel(99, 59), 4), 0);
    Destroy(plain);
    Destroy(mipped);
}

// DXT1 is stored in 4 x 4 blocks, so 30 x 30 is rounded up to 32 x 32 on the GL side.
TEST_F(Texture2DUploadTest, BlockRoundingSendsUnalignedCompressedTexturesThroughCopies)
{
    Texture2D* texture = MakeFilledTexture(30, 30, int32_t(TextureFormat::DXT1), 0);
    EXPECT_EQ(texture->GetGLWidth(), 32);
    EXPECT_EQ(texture->GetGLHeight(), 32);
    Device().ClearCallLog();
    texture->UploadTexture(false);
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 2u);
    // The main texture goes up uncompressed at its own size: 30 x 30 x 4 = 3600 bytes.
    EXPECT_EQ(uploads[0], "UploadTexture2D " + std::to_string(texture->GetTextureID()) + " 2 3600 30 30 4 1 19 0 0");
    // The unscaled copy stays compressed: 32 x 32 is 8 x 8 blocks of 8 bytes, 512 in total.
    EXPECT_EQ(uploads[1],
              "UploadTexture2D " + std::to_string(texture->GetUnscaledTextureIDField()) + " 2 512 32 32 10 1 3 0 0");
    Destroy(texture);
}

TEST_F(Texture2DUploadTest, ApplyWithoutReadableUploadsOnceAndSurvivesADeviceReset)
{
    Texture2D* texture = MakeFilledTexture(8, 8, 4, 0);
    Device().ClearCallLog();
    // The second argument gives up readability: the pixels are uploaded and the CPU store is then
    // released.
    texture->Apply(false, true);
    EXPECT_EQ(Device().CountCalls("UploadTexture2D"), 1);
    EXPECT_EQ(texture->GetPixelStore(), nullptr);
    EXPECT_FALSE(texture->IsReadable());

    Device().ClearCallLog();
    // With no store left there is nothing to upload again, so the reset must leave the GPU texture
    // alone; deleting it would lose the image.
    GetGlobalCallbacks().graphicsDeviceReset.Invoke();
    EXPECT_EQ(Device().CountCalls("DeleteTexture"), 0);
    EXPECT_EQ(Device().CountCalls("UploadTexture2D"), 0);
    Destroy(texture);
}

// While the pixels are still in memory, a reset deletes the old GPU texture and uploads a new one.
TEST_F(Texture2DUploadTest, DeviceResetReuploadsReadableTextures)
{
    Texture2D* texture = MakeFilledTexture(8, 8, 4, 0);
    texture->UploadTexture(false);
    Device().ClearCallLog();
    GetGlobalCallbacks().graphicsDeviceReset.Invoke();
    EXPECT_EQ(Device().CountCalls("DeleteTexture"), 1);
    EXPECT_EQ(Device().CountCalls("UploadTexture2D"), 1);
    Destroy(texture);
    // The log was not cleared since the reset, so the count is cumulative: one deletion from the
    // reset, one from Destroy.
    EXPECT_EQ(Device().CountCalls("DeleteTexture"), 2);
}

TEST_F(Texture2DUploadTest, ExtractImageScalesTheFittingLevelAndNeedsThePixels)
{
    Texture2D* texture = MakeTexture();
    ASSERT_TRUE(texture->InitTexture(8, 8, 4, Texture2D::kMipMapFlag, 1, 0));
    PixelBufferRef level1;
    ASSERT_TRUE(texture->GetWritablePixelBuffer(level1, 0, 1));
    // Only level 1 gets 0x42; level 0 keeps its initial 0xCD, so the result shows which level was
    // used.
    std::fill_n(level1.data, 4 * 4 * 4, uint8_t(0x42));
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    // The third argument is the row size: 4 texels of 4 bytes.
    PixelBufferRef destination(4, 4, 16, TextureFormat::RGBA32, pixels.data());
    EXPECT_TRUE(texture->ExtractImage(destination, 0));
    // All 64 bytes are 0x42, so the 4 x 4 level was taken as it is; scaling down the 8 x 8 level
    // would have given 0xCD.
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x42), 64);

    // Drops the CPU pixels, which ExtractImage needs as its source.
    texture->Apply(false, true);
    ScopedReportCapture capture;
    EXPECT_FALSE(texture->ExtractImage(destination, 0));
    EXPECT_TRUE(capture.HasReport("Texture is not accessible."));
    Destroy(texture);
}

int g_ProceduralReloads = 0;

void CountProceduralReload(bool unload, bool upload)
{
    // Adds 1 only when both flags are set and 100 otherwise, so a total of exactly 1 proves a
    // single call with both true.
    g_ProceduralReloads += unload && upload ? 1 : 100;
}

TEST_F(Texture2DUploadTest, MasterLimitChangeReuploadsAndRunsTheReloadHooks)
{
    GetTextureReloadHooks() = {&CountProceduralReload};
    g_ProceduralReloads = 0;
    Texture2D* texture = MakeFilledTexture(16, 16, 4, Texture2D::kMipMapFlag);
    texture->UploadTexture(false);
    Device().ClearCallLog();
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_EQ(Device().CountCalls("DeleteTexture"), 1);
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 1u);
    // The 16 x 16 texture now goes up at 8 x 8, format 4, with 4 levels: 8, 4, 2 and 1.
    EXPECT_NE(uploads[0].find(" 8 8 4 4 "), std::string::npos) << uploads[0];
    EXPECT_EQ(g_ProceduralReloads, 1);

    Device().ClearCallLog();
    // Setting the same limit again must not touch the device at all.
    Texture::SetMasterTextureLimit(2, true);
    EXPECT_TRUE(Device().GetCallLog().empty());
    // The hook list is global; emptied so that later tests do not run the counter.
    GetTextureReloadHooks() = {};
    Destroy(texture);
}

// The log is cleared once, so the counts add up over the four calls. Mode 0x20 skips the upload,
// mode 2 uploads only if that has not happened yet, and mode 0 uploads again regardless.
TEST_F(Texture2DUploadTest, AfterLoadUploadsUnlessTheModeSaysOtherwise)
{
    Texture2D* texture = MakeFilledTexture(4, 4, 4, 0);
    Device().ClearCallLog();
    texture->AfterLoad(0x20);
    EXPECT_EQ(Device().CountCalls("UploadTexture2D"), 0);
    texture->AfterLoad(2);
    EXPECT_EQ(Device().CountCalls("UploadTexture2D"), 1);
    texture->AfterLoad(2);
    EXPECT_EQ(Device().CountCalls("UploadTexture2D"), 1);
    texture->AfterLoad(0);
    EXPECT_EQ(Device().CountCalls("UploadTexture2D"), 2);
    Destroy(texture);
}

// Pending uploads.
Texture2D* g_DestroyFromObserver = nullptr;
// Last value the drain passed to the observer; it tells whether the queue mutex was held while
// uploading.
bool g_ObservedMutexHeld = false;

// Runs inside the drain. It deletes the chosen texture at most once, since the pointer is cleared
// right after; a second call would otherwise delete a dead object.
void DestroyQueuedTexture(bool mutexHeld)
{
    g_ObservedMutexHeld = mutexHeld;
    if (g_DestroyFromObserver != nullptr)
    {
        DeleteObjectNow(g_DestroyFromObserver);
        g_DestroyFromObserver = nullptr;
    }
}

class Texture2DPendingUploadTest : public TextureDeviceTest
{
protected:
    // Unregisters in the destructor so that the observer also goes away when an ASSERT leaves the
    // test early.
    ~Texture2DPendingUploadTest() override { SetPendingUploadObserver(nullptr); }
};

TEST_F(Texture2DPendingUploadTest, DrainSkipsTexturesDestroyedWhileQueuedOrDuringTheDrain)
{
    Texture2D* kept = MakeFilledTexture(4, 4, 4, 0);
    Texture2D* destroyedQueued = MakeFilledTexture(4, 4, 4, 0);
    Texture2D* destroyedDuringDrain = MakeFilledTexture(4, 4, 4, 0);
    // IDs are saved now because the texture objects may be gone when they are compared.
    const TextureID keptID = kept->GetTextureID();
    const TextureID duringID = destroyedDuringDrain->GetTextureID();
    for (Texture2D* texture : {kept, destroyedQueued, destroyedDuringDrain})
    {
        // Queues the texture for upload instead of uploading it at once.
        texture->AfterRead();
    }
    // Deleted while still queued; the drain must not follow a pointer to it.
    Destroy(destroyedQueued);
    g_DestroyFromObserver = destroyedDuringDrain;
    SetPendingUploadObserver(&DestroyQueuedTexture);
    Device().ClearCallLog();
    // The loading module reaches the drain through its hook, from integration and completion.
    ASSERT_EQ(GetLoadingHooks().uploadPendingTextures, &ProcessPendingTextureUploads);
    GetLoadingHooks().uploadPendingTextures();
    EXPECT_FALSE(g_ObservedMutexHeld);
    const std::vector<std::string> uploads = CallsNamed("UploadTexture2D");
    ASSERT_EQ(uploads.size(), 1u);
    // Matches only at position 0, and the trailing space keeps ID 1 from matching an ID such as
    // 12.
    EXPECT_EQ(uploads[0].rfind("UploadTexture2D " + std::to_string(keptID) + " ", 0), 0u);
    // Destroyed by the observer in mid-drain, so no GPU texture was created under its ID.
    EXPECT_EQ(Device().FindTexture(duringID), nullptr);
    EXPECT_EQ(GetPendingTextureUploadCount(), 0u);
    Destroy(kept);
}

// Three 4 x 4 textures were drained with the mutex free, while this 512 x 512 one, 512 * 512 * 4 =
// 1048576 bytes, is uploaded with it held.
TEST_F(Texture2DPendingUploadTest, LargeBatchesHoldTheQueueMutex)
{
    Texture2D* texture = MakeFilledTexture(512, 512, 4, 0); // 1 MiB
    texture->AfterRead();
    SetPendingUploadObserver(&DestroyQueuedTexture);
    ProcessPendingTextureUploads();
    EXPECT_TRUE(g_ObservedMutexHeld);
    Destroy(texture);
}

// Records.
using Bytes = std::vector<uint8_t>;

// A record written field by field in either byte order.
struct RecordBuilder
{
    bool bigEndian = false;
    Bytes bytes;

    // Emits the bytes by shifting, so the result does not depend on the machine's own order. The
    // value 3 becomes 03 00 00 00, or 00 00 00 03 when bigEndian is set.
    void Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
        {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            bytes.push_back(uint8_t(value >> shift));
        }
    }

    // Pads with zeros to a multiple of 4 counted from the start of the record; a three-byte group
    // gets one zero.
    void Align()
    {
        while (bytes.size() % 4 != 0)
        {
            bytes.push_back(0);
        }
    }
};

// The defaults describe a consistent record: 4 x 2 texels of 2 bytes make 16 bytes, and one image
// gives a data size of 16. A test changes only the fields it wants to contradict.
struct RecordFields
{
    int32_t width = 4;
    int32_t height = 2;
    int32_t imageSize = 16;
    int32_t format = 7;
    bool mipMap = false;
    int32_t imageCount = 1;
    uint32_t dataSize = 16;
};

// The order of the writes must match the order in which Texture2D's Transfer reads. With this name
// the size word sits at offset 60 and the texels start at 64.
Bytes BuildRecord(const RecordFields& fields, bool bigEndian, const Bytes& data)
{
    RecordBuilder out{bigEndian, {}};
    out.Word(3);
    out.bytes.insert(out.bytes.end(), {'t', 'e', 'x'});
    out.Align();
    for (int32_t value : {fields.width, fields.height, fields.imageSize, fields.format})
    {
        out.Word(uint32_t(value));
    }
    out.bytes.insert(out.bytes.end(), {uint8_t(fields.mipMap), 1, 1});
    out.Align();
    for (int32_t value : {fields.imageCount, 2, 2, 1})
    {
        out.Word(uint32_t(value));
    }
    const float bias = 0.25f;
    uint32_t biasBits = 0;
    // Copies the float's bits into an integer so that it passes through Word and gets the chosen
    // byte order.
    std::memcpy(&biasBits, &bias, 4);
    out.Word(biasBits);
    for (int32_t value : {1, 0, 0})
    {
        out.Word(uint32_t(value));
    }
    // Taken from the fields and not from data.size(), so a record can claim more bytes than it
    // carries.
    out.Word(fields.dataSize);
    out.bytes.insert(out.bytes.end(), data.begin(), data.end());
    out.Align();
    return out.bytes;
}

Bytes Sequence(size_t count)
{
    Bytes data(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Gives 1, 14, 27 and so on; neighbours differ, so a swapped or shifted byte shows up.
        data[i] = uint8_t(i * 13 + 1);
    }
    return data;
}

using Texture2DRecordTest = TextureDeviceTest;

// The same bytes go through the plain binary reader and through the reader guided by a type tree,
// and both results are compared with the source.
TEST_F(Texture2DRecordTest, WrittenRecordsReadBackThroughEveryReadKind)
{
    Texture2D* source = MakeFilledTexture(8, 4, 4, Texture2D::kMipMapFlag, 9);
    source->SetName("bricks");
    source->GetSettings().m_Aniso = 3;
    source->SetColorSpaceNoApply(1);
    const Bytes bytes = TransferTest::Write(0, [&](BinaryWriteTransfer& t) { source->Transfer(t); });
    TypeTree tree;
    GenerateTypeTree(*source, "Texture2D", tree, 0);
    // Walking the tree over the bytes must consume the whole record, which shows that the
    // generated tree matches what Transfer wrote.
    EXPECT_EQ(TransferTest::TreeDataSize(tree, bytes, 0), bytes.size());

    auto check = [&](Texture2D& read)
    {
        EXPECT_STREQ(read.GetName(), "bricks");
        EXPECT_EQ(read.GetDataWidth(), 8);
        EXPECT_EQ(read.GetDataHeight(), 4);
        EXPECT_TRUE(read.HasMipMap());
        EXPECT_EQ(read.GetSettings().m_Aniso, 3);
        EXPECT_EQ(read.GetStoredColorSpace(), 1);
        ASSERT_NE(read.GetPixelStore(), nullptr);
        ASSERT_EQ(read.GetPixelStore()->GetDataSize(), source->GetPixelStore()->GetDataSize());
        EXPECT_EQ(std::memcmp(read.GetPixelStore()->GetData(), source->GetPixelStore()->GetData(),
                              source->GetPixelStore()->GetDataSize()),
                  0);
    };
    Texture2D* binary = MakeTexture();
    TransferTest::Read<BinaryReadTransfer>(bytes, 0, [&](auto& t) { binary->Transfer(t); });
    check(*binary);
    Texture2D* safe = MakeTexture();
    TransferTest::SafeRead(tree, bytes, 0, [&](SafeReadTransfer& t) { t.TransferRoot(*safe, "Texture2D"); });
    check(*safe);
    for (Texture2D* texture : {source, binary, safe})
    {
        Destroy(texture);
    }
}

TEST_F(Texture2DRecordTest, SerializedFilesOfEveryKindLoadBack)
{
    struct Case
    {
        const char* what;
        bool typeTrees;
        bool bigEndian;
    };

    const Case cases[] = {{"little-endian with trees", true, false},
                          {"big-endian with trees", true, true},
                          {"without trees", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture2D* written = MakeFilledTexture(4, 4, int32_t(TextureFormat::RGB565), Texture2D::kMipMapFlag, 3);
        written->SetName("tiles");
        written->GetSettings().m_FilterMode = 2;
        SerializedFileWriter writer(c.typeTrees);
        writer.SetBigEndian(c.bigEndian);
        ASSERT_TRUE(writer.AddObject(1, *written));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        SerializedFilePtr file(new SerializedFile());
        // The reader takes over the vector, so bytes is not used after this.
        ASSERT_TRUE(file->InitWithReader(std::make_unique<MemoryCacherRead>(std::move(bytes), 256, "textures.assets"),
                                         nullptr, 0));
        EXPECT_EQ(file->GetClassID(1), Texture2D::kClassID);

        Texture2D* read = MakeTexture();
        file->ReadObject(1, true, nullptr, nullptr, *read);
        EXPECT_STREQ(read->GetName(), "tiles");
        EXPECT_EQ(read->GetSettings().m_FilterMode, 2);
        EXPECT_EQ(read->GetDataWidth(), 4);
        EXPECT_TRUE(read->HasMipMap());
        ASSERT_NE(read->GetPixelStore(), nullptr);
        const SharedTextureData& expected = *written->GetPixelStore();
        ASSERT_EQ(read->GetPixelStore()->GetDataSize(), expected.GetDataSize());
        // A big-endian file keeps the texel bytes as stored; read back on this machine they are the
        // written ones with every 16-bit word swapped.
        Bytes want(expected.GetData(), expected.GetData() + expected.GetDataSize());
        if (c.bigEndian)
        {
            for (size_t i = 0; i + 1 < want.size(); i += 2)
            {
                std::swap(want[i], want[i + 1]);
            }
        }
        EXPECT_EQ(Bytes(read->GetPixelStore()->GetData(), read->GetPixelStore()->GetData() + want.size()), want);
        read->SetPersistentBit(false);
        Destroy(written);
        Destroy(read);
    }
}

TEST_F(Texture2DRecordTest, OppositeByteOrderSwapsTexelWords)
{
    struct Case
    {
        int32_t format;
        int32_t width;
        int32_t height;
        int32_t wordSize;
    };

    // 16 bytes each: 4 x 2 RGB565 texels, one four-float texel.
    for (const Case& c : {Case{7, 4, 2, 2}, Case{6, 1, 1, 4}})
    {
        SCOPED_TRACE(c.format);
        RecordFields fields;
        fields.format = c.format;
        fields.width = c.width;
        fields.height = c.height;
        const Bytes data = Sequence(16);
        Texture2D* texture = MakeTexture();
        TransferTest::Read<SwappedReadTransfer>(BuildRecord(fields, true, data), 0,
                                                [&](auto& t) { texture->Transfer(t); });
        ASSERT_NE(texture->GetPixelStore(), nullptr);
        const uint8_t* read = texture->GetPixelStore()->GetData();
        for (int i = 0; i < 16; ++i)
        {
            // First byte of the word that holds byte i. The expected index mirrors i within that
            // word: with 4-byte words, i = 5 gives word 4 and index 4 + 4 - 1 - 1 = 6.
            const int word = i / c.wordSize * c.wordSize;
            EXPECT_EQ(read[i], data[size_t(word + c.wordSize - 1 - i % c.wordSize)]) << i;
        }
        // The header fields are swapped as well, or the bias would not come out as 0.25.
        EXPECT_FLOAT_EQ(texture->GetSettings().m_MipBias, 0.25f);
        Destroy(texture);
    }
}

TEST_F(Texture2DRecordTest, RecordsWhoseFieldsDisagreeAreRefusedAndTheTextureKeepsItsPixels)
{
    struct Case
    {
        const char* what;
        RecordFields fields;
        size_t dataBytes;
    };

    // Fields run width, height, image size, format, mip flag, image count, data size. In "image
    // count 2" the sizes agree, so the count alone is refused. A 4 x 2 chain at 2 bytes needs 16 +
    // 4 + 2 = 22 bytes, more than 16. In the last row 0x7FFFFFF0 * 6 is 0x2FFFFFFA0, which does
    // not fit 32 bits.
    const Case cases[] = {
        {"format outside the table", {4, 2, 16, 37, false, 1, 16}, 16},
        {"side above 16384", {16385, 1, 16, 1, false, 1, 16}, 16},
        {"negative side", {4, -2, 16, 7, false, 1, 16}, 16},
        {"image count 2", {4, 2, 16, 7, false, 2, 32}, 32},
        {"image size below the level", {4, 2, 8, 7, false, 1, 8}, 8},
        {"image size below the chain", {4, 2, 16, 7, true, 1, 16}, 16},
        {"data size unlike the images", {4, 2, 16, 7, false, 1, 12}, 12},
        {"data past the record", {4, 2, 16, 7, false, 1, 4096}, 16},
        {"product past 32 bits", {4, 2, 0x7FFFFFF0, 7, false, 6, 16}, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts with valid 2 x 2 pixels, so a refused record has something it must leave alone.
        Texture2D* texture = MakeFilledTexture(2, 2, 4, 0, 5);
        const SharedTextureData* before = texture->GetPixelStore();
        const Bytes pixels(before->GetData(), before->GetData() + before->GetDataSize());
        ScopedReportCapture capture;
        TransferTest::Read<BinaryReadTransfer>(BuildRecord(c.fields, false, Sequence(c.dataBytes)), 0,
                                               [&](auto& t) { texture->Transfer(t); });
        // The report has to contain the instance ID, which lets a reader find the affected
        // texture.
        EXPECT_TRUE(capture.HasReport(std::to_string(texture->GetInstanceID()).c_str()));
        // Compares the pointer first and stops on a mismatch, because a replaced store may already
        // be freed when its bytes are read.
        ASSERT_EQ(texture->GetPixelStore(), before);
        EXPECT_EQ(Bytes(before->GetData(), before->GetData() + before->GetDataSize()), pixels);
        EXPECT_EQ(texture->GetDataWidth(), 2);
        Destroy(texture);
    }
}
} // namespace
