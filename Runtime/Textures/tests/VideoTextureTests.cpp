/*
 * Tests video and camera textures against a synthetic camera layer, without camera hardware. Play
 * opens a controller in the layer, DeliverFrame hands a native texture id to
 * WebCamTexture::OnCaptureFrame on a second thread, and BaseVideoTexture::UpdateVideoTextures
 * picks the frame up on the test's own thread. The pixels are copied later still, when
 * GetImageBuffer needs them from the layer. The camera tests therefore go in the order play,
 * deliver, update, read, and check what has changed between the steps.
 */
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Modules/VideoTextureHooks.h"
#include "Runtime/Textures/CameraCapture.h"
#include "Runtime/Textures/Image/PixelBuffer.h"
#include "Runtime/Textures/Image/TextureFormat.h"
#include "Runtime/Textures/VideoTexture.h"
#include "Runtime/Textures/tests/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A camera layer with named devices whose frames come from an engine thread of its own.
class SyntheticCamera final : public CameraCaptureLayer
{
public:
    // Stands behind the opaque controller pointer that the texture code holds. userData is the
    // record given to InitCapture and goes back with a delivered frame; width and height stay 0
    // until DeliverFrame sets them.
    struct Controller
    {
        int32_t device = 0;
        void* userData = nullptr;
        int32_t width = 0;
        int32_t height = 0;
        int32_t starts = 0;
        int32_t pauses = 0;
    };

    std::vector<CameraDeviceDescription> devices;
    // Controllers that are open now, in opening order. The layer owns them: Stop frees one, the
    // destructor frees the rest.
    std::vector<Controller*> live;
    int32_t stops = 0;
    int32_t reads = 0;
    bool openFails = false;

    ~SyntheticCamera() override
    {
        for (Controller* controller : live)
        {
            delete controller;
        }
    }

    std::vector<CameraDeviceDescription> EnumerateDevices() override { return devices; }

    // The three unnamed arguments are ignored, so the frame size comes from DeliverFrame alone.
    // With openFails set it returns null and leaves live unchanged.
    CameraCaptureController* InitCapture(int32_t device, int32_t, int32_t, int32_t, void* userData) override
    {
        if (openFails)
        {
            return nullptr;
        }
        Controller* controller = new Controller{device, userData};
        live.push_back(controller);
        return reinterpret_cast<CameraCaptureController*>(controller);
    }

    void Start(CameraCaptureController* controller) override { ++Get(controller).starts; }

    void Pause(CameraCaptureController* controller) override { ++Get(controller).pauses; }

    void Stop(CameraCaptureController* controller) override
    {
        ++stops;
        Controller* entry = &Get(controller);
        // Taken out of live before it is freed, so the destructor cannot delete it a second time.
        std::erase(live, entry);
        delete entry;
    }

    void GetCaptureSize(CameraCaptureController* controller, int32_t& width, int32_t& height) override
    {
        width = Get(controller).width;
        height = Get(controller).height;
    }

    // Fills the picture with a byte that grows by one per copy, 0x40 for the first and 0x41 for
    // the second, so one pixel tells a test which copy it sees. The caller must ask for the size
    // of the latest frame, and the destination must hold width x height x 4 bytes.
    void ReadToMemory(CameraCaptureController* controller, void* destination, int32_t width, int32_t height) override
    {
        EXPECT_EQ(width, Get(controller).width);
        EXPECT_EQ(height, Get(controller).height);
        std::memset(destination, 0x40 + reads, size_t(width) * size_t(height) * 4);
        ++reads;
    }

    int32_t GetVideoRotationDeg(CameraCaptureController*) override { return 270; }

    bool IsVerticallyFlipped(CameraCaptureController*, uint64_t nativeTexture) override { return nativeTexture == 77; }

    // Delivers one frame of the given size from a thread of its own and waits for it.
    void DeliverFrame(uint64_t nativeTexture, int32_t width, int32_t height)
    {
        // Frames go to the controller opened last, so at least one must be open. The size is
        // stored before the thread starts, so it is in place when OnCaptureFrame runs.
        Controller& controller = *live.back();
        controller.width = width;
        controller.height = height;

        struct Frame
        {
            uint64_t texture;
            void* record;
        } frame{nativeTexture, controller.userData};

        Thread thread;
        ASSERT_TRUE(thread.Run(
            [](void* data) -> void*
            {
                const Frame& delivered = *static_cast<Frame*>(data);
                WebCamTexture::OnCaptureFrame(delivered.texture, delivered.record);
                return nullptr;
            },
            &frame));
        // frame lives on this stack and the thread reads it through a pointer, so the function may
        // not return before the thread has ended.
        thread.WaitForExit(false);
    }

private:
    static Controller& Get(CameraCaptureController* controller) { return *reinterpret_cast<Controller*>(controller); }
};

class VideoTextureTest : public TextureDeviceTest
{
protected:
    VideoTextureTest() { SetCameraCaptureLayer(&m_Camera); }

    // This body runs before the members and the base class are destroyed, so the textures are
    // deleted while the camera layer and the recording device still exist. The layer is
    // uninstalled after that, before m_Camera itself goes.
    ~VideoTextureTest() override
    {
        for (WebCamTexture* texture : m_Textures)
        {
            DeleteObjectNow(texture);
        }
        SetCameraCaptureLayer(nullptr);
    }

    // The fixture keeps the texture and deletes it at the end; a test that deletes one itself has
    // to take it out of m_Textures.
    WebCamTexture* MakeWebCam(const char* device = "")
    {
        auto* texture = static_cast<WebCamTexture*>(CreateObjectByClassID(WebCamTexture::kClassID, 0, kMemWebCam));
        texture->SetDevice(device);
        m_Textures.push_back(texture);
        return texture;
    }

    SyntheticCamera m_Camera;
    std::vector<WebCamTexture*> m_Textures;
};

TEST_F(VideoTextureTest, InitVideoMemorySizesBufferAndPaddedTexture)
{
    struct Case
    {
        int32_t npotLevel;
        int32_t width, height;
        int32_t paddedWidth, paddedHeight;
        int32_t bufferWidth, bufferHeight;
    };

    // At level 0, 100 x 50 is padded to 128 x 64 and the buffer gets one extra column and row, 101
    // x 51, while 128 x 64 needs neither. At level 2 the size is used as it is. The UV scale in
    // the first case is 100 / 128 = 0.78125.
    const Case cases[] = {
        {0, 100, 50, 128, 64, 101, 51},
        {0, 128, 64, 128, 64, 128, 64},
        {2, 100, 50, 100, 50, 100, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " npot " << c.npotLevel);
        Caps().npotTextureLevel = c.npotLevel;
        WebCamTexture* texture = MakeWebCam();
        Device().ClearCallLog();
        texture->InitVideoMemory(c.width, c.height);
        EXPECT_EQ(texture->GetPaddedWidth(), c.paddedWidth);
        EXPECT_EQ(texture->GetPaddedHeight(), c.paddedHeight);
        EXPECT_EQ(texture->GetImageBufferWidth(), c.bufferWidth);
        EXPECT_EQ(texture->GetImageBufferHeight(), c.bufferHeight);
        EXPECT_EQ(texture->GetDataWidth(), c.width);
        EXPECT_FLOAT_EQ(texture->GetUVScaleX(), float(c.width) / float(c.paddedWidth));
        EXPECT_FLOAT_EQ(texture->GetUVScaleY(), float(c.height) / float(c.paddedHeight));
        EXPECT_TRUE(texture->DidUpdateThisFrame());
        EXPECT_EQ(texture->GetRuntimeMemorySize(), c.paddedWidth * c.paddedHeight * 4);

        const TestTexture* uploaded = Device().FindTexture(texture->GetTextureID());
        ASSERT_NE(uploaded, nullptr);
        EXPECT_EQ(Texture::FindTextureForID(texture->GetTextureID()), texture);
        EXPECT_EQ(uploaded->width, c.paddedWidth);
        EXPECT_EQ(uploaded->height, c.paddedHeight);
        // The camera texture's buffer format.
        EXPECT_EQ(uploaded->format, 14);
        ASSERT_EQ(uploaded->bytes.size(), size_t(c.paddedWidth) * size_t(c.paddedHeight) * 4);
        for (size_t pixel = 0; pixel < uploaded->bytes.size() / 4; ++pixel)
        {
            uint32_t value = 0;
            std::memcpy(&value, &uploaded->bytes[pixel * 4], 4);
            ASSERT_EQ(value, 255u) << "pixel " << pixel;
        }
        EXPECT_EQ(CallsNamed("SetTextureParams").size(), 1u);
        // The buffer's pixels are the picture's, padding included.
        EXPECT_EQ(texture->GetImageBuffer()[c.bufferWidth * c.bufferHeight - 1], 255u);
    }
}

TEST_F(VideoTextureTest, InitVideoMemoryRefusesBuffersWhoseSizeOverflows)
{
    struct Case
    {
        int32_t npotLevel;
        int32_t width, height;
        const char* error;
    };

    // 70000 x 70000 is 4.9 billion pixels, more than 32 bits hold. 32769 x 8193 pads to 65536 x
    // 16384, which is 2^30 pixels and, at 4 bytes each, 2^32 bytes, one more than the largest
    // 32-bit number; its 32770 x 8194 buffer would take only about 1.07 billion bytes.
    const Case cases[] = {
        {2, 16, INT_MAX, "integer overflow in addition"},
        {2, 70000, 70000, "integer overflow in multiplication"},
        {2, -4, 8, "integer overflow in multiplication"},
        // The buffer would fit; the padded texture's byte count would not.
        {0, 32769, 8193, "integer overflow in multiplication"},
        {0, INT_MAX - 1, 1, "integer overflow in multiplication"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Caps().npotTextureLevel = c.npotLevel;
        WebCamTexture* texture = MakeWebCam();
        // A buffer from an earlier size must not survive a refused one.
        texture->InitVideoMemory(4, 4);
        ASSERT_NE(texture->GetImageBuffer(), nullptr);
        // The first InitVideoMemory left a texture on the device; with it deleted, finding one
        // later would mean that the refused size had still been uploaded.
        Device().DeleteTexture(texture->GetTextureID());
        ScopedReportCapture reports;
        texture->InitVideoMemory(c.width, c.height);
        EXPECT_TRUE(reports.HasReport(c.error));
        EXPECT_EQ(Device().FindTexture(texture->GetTextureID()), nullptr);
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    }
}

TEST_F(VideoTextureTest, ExtractImageCopiesThePictureWithTheBufferStride)
{
    Caps().npotTextureLevel = 0;
    WebCamTexture* texture = MakeWebCam();
    std::vector<uint8_t> out(3 * 2 * 4, 0);
    PixelBufferRef destination(3, 2, 12, TextureFormat::BGRA32, out.data());
    EXPECT_FALSE(texture->ExtractImage(destination, 0));

    texture->InitVideoMemory(3, 2);
    // Width 3 gets the extra column, height 2 is a power of two and gets no extra row. The loop
    // below relies on rows of 4.
    ASSERT_EQ(texture->GetImageBufferWidth(), 4);
    uint32_t* buffer = texture->GetImageBuffer();
    for (int32_t row = 0; row < 2; ++row)
    {
        for (int32_t column = 0; column < 4; ++column)
        {
            // Four equal bytes per pixel, numbered 1 to 8 along the buffer, keep byte order out of
            // the test. Pixels 4 and 8 lie in the extra column and must not show up in the result.
            buffer[row * 4 + column] = 0x01010101u * uint32_t(row * 4 + column + 1);
        }
    }
    ASSERT_TRUE(texture->ExtractImage(destination, 0));
    const std::vector<uint8_t> expected = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7};
    EXPECT_EQ(out, expected);
}

// A video texture of the base kind, whose buffer holds ARGB32 pixels.
class PlainVideoTexture final : public BaseVideoTexture
{
public:
    using BaseVideoTexture::BaseVideoTexture;

    ~PlainVideoTexture() override = default;

    void UpdateFrame() override {}
};

TEST_F(VideoTextureTest, TheBaseKindUploadsAndExtractsARGB32AndEntersTheTextureIDMap)
{
    Caps().npotTextureLevel = 2;
    // Made with plain new and not put in m_Textures, so the test has to clean it up and delete it
    // itself.
    auto* texture = new PlainVideoTexture(kMemWebCam);
    const TextureID id = texture->GetTextureID();
    EXPECT_EQ(Texture::FindTextureForID(id), nullptr) << "not before its pixels are on the device";
    texture->InitVideoMemory(2, 1);
    const TestTexture* uploaded = Device().FindTexture(id);
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->format, 5);
    EXPECT_EQ(Texture::FindTextureForID(id), texture);

    // A, R, G and B in memory order; the blitter turns them round for a BGRA32 picture.
    const uint8_t pixels[] = {10, 20, 30, 40, 50, 60, 70, 80};
    std::memcpy(texture->GetImageBuffer(), pixels, sizeof(pixels));
    std::vector<uint8_t> out(2 * 4, 0);
    PixelBufferRef destination(2, 1, 8, TextureFormat::BGRA32, out.data());
    ASSERT_TRUE(texture->ExtractImage(destination, 0));
    EXPECT_EQ(out, (std::vector<uint8_t>{40, 30, 20, 10, 80, 70, 60, 50}));

    // The cleanup alone takes the id out of the map, while the object still exists; an entry left
    // behind would dangle after the delete.
    texture->CleanupBeforeDelete();
    EXPECT_EQ(Texture::FindTextureForID(id), nullptr);
    delete texture;
}

TEST_F(VideoTextureTest, DuplicateCameraNamesGetACounter)
{
    m_Camera.devices = {{"Camera", false}, {"Back", false}, {"Camera", true}, {"Camera", false}};
    // Names are made unique in list order: the first Camera keeps its name and the later two get 1
    // and 2. The number counts repeats and is not the list index, or the last one would be Camera
    // 3.
    const std::vector<WebCamDeviceRecord>& devices = WebCamTexture::EnumerateDevices();
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].name, "Camera");
    EXPECT_EQ(devices[1].name, "Back");
    EXPECT_EQ(devices[2].name, "Camera 1");
    EXPECT_EQ(devices[2].isFrontFacing, 1);
    EXPECT_EQ(devices[3].name, "Camera 2");
    EXPECT_EQ(devices[3].isFrontFacing, 0);
}

TEST_F(VideoTextureTest, PlayWithoutAUsableCameraLogsAndStillPlays)
{
    struct Case
    {
        std::vector<CameraDeviceDescription> devices;
        const char* deviceName;
        bool openFails;
        const char* error;
    };

    // A name that matches no device, an empty device list, and a layer that refuses to open. The
    // last case checks no message, so its error is null.
    const Case cases[] = {
        {{{"Front", true}}, "Rear", false, "Cannot find webcam device Rear."},
        {{}, "", false, "No available webcams are found."},
        {{{"Front", true}}, "", true, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.deviceName);
        m_Camera.devices = c.devices;
        m_Camera.openFails = c.openFails;
        WebCamTexture* texture = MakeWebCam(c.deviceName);
        ScopedReportCapture reports;
        texture->Play();
        if (c.error != nullptr)
        {
            EXPECT_TRUE(reports.HasReport(c.error));
        }
        EXPECT_FALSE(texture->IsCapturing());
        EXPECT_TRUE(texture->IsPlaying());
        Device().ClearCallLog();
        // Textures of earlier cases are still alive and playing, so the empty log covers them as
        // well: playing without a controller causes no device calls.
        BaseVideoTexture::UpdateVideoTextures();
        EXPECT_TRUE(Device().GetCallLog().empty());
        EXPECT_FALSE(texture->DidUpdateThisFrame());
        EXPECT_EQ(texture->GetImageBuffer(), nullptr);
    }
}

TEST_F(VideoTextureTest, CameraFramesReachTheTextureOnTheMainThread)
{
    m_Camera.devices = {{"Rear", false}, {"Front", true}};
    WebCamTexture* texture = MakeWebCam("Front");
    texture->Play();
    ASSERT_TRUE(texture->IsCapturing());
    ASSERT_EQ(m_Camera.live.size(), 1u);
    EXPECT_EQ(m_Camera.live[0]->device, 1);
    EXPECT_EQ(m_Camera.live[0]->starts, 1);
    EXPECT_EQ(texture->GetVideoRotationAngle(), 270);

    // Nothing happens until a frame has arrived.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());

    m_Camera.DeliverFrame(77, 32, 16);
    Device().ClearCallLog();
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_TRUE(texture->DidUpdateThisFrame());
    EXPECT_EQ(texture->GetDataWidth(), 32);
    EXPECT_EQ(texture->GetDataHeight(), 16);
    EXPECT_EQ(texture->GetPaddedWidth(), 32);
    EXPECT_EQ(texture->GetImageBufferHeight(), 16);
    EXPECT_EQ(GetTextureIdMap().LookupValue(texture->GetTextureID()), 77u);
    EXPECT_TRUE(texture->IsVerticallyFlipped());
    EXPECT_EQ(CallsNamed("SetTexture").size(), 1u);
    EXPECT_EQ(CallsNamed("SetTextureParams").size(), 1u);
    // The frame is taken once: the next frame step without a frame does nothing.
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_FALSE(texture->DidUpdateThisFrame());

    // One copy per camera frame, however often the buffer is asked for.
    uint32_t* first = texture->GetImageBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(texture->GetImageBuffer(), first);
    EXPECT_EQ(m_Camera.reads, 1);
    EXPECT_EQ(first[32 * 16 - 1], 0x40404040u);

    // A frame of a new size changes the picture at the next frame step; the buffer follows when
    // it is next read.
    m_Camera.DeliverFrame(78, 64, 8);
    // Asked before the update, yet the answer is already that of frame 78: the flip goes by the
    // texture delivered last, whereas the picture size waits for the update.
    EXPECT_FALSE(texture->IsVerticallyFlipped());
    BaseVideoTexture::UpdateVideoTextures();
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetDataHeight(), 8);
    // 32 x 16 and 64 x 8 both make 512 pixels, so comparing pixel counts alone would miss this
    // change. The padded width is still that of the first frame.
    EXPECT_EQ(texture->GetPaddedWidth(), 32);
    uint32_t* second = texture->GetImageBuffer();
    EXPECT_EQ(m_Camera.reads, 2);
    EXPECT_EQ(texture->GetImageBufferWidth(), 64);
    EXPECT_EQ(texture->GetImageBufferHeight(), 8);
    EXPECT_EQ(second[64 * 8 - 1], 0x41414141u);

    // A larger frame: until the buffer is read again the picture does not fit it and cannot be
    // extracted.
    m_Camera.DeliverFrame(79, 128, 8);
    BaseVideoTexture::UpdateVideoTextures();
    std::vector<uint8_t> out(128 * 8 * 4);
    PixelBufferRef destination(128, 8, 128 * 4, TextureFormat::BGRA32, out.data());
    // The buffer still has 512 pixels and the picture needs 128 x 8 = 1024, so extracting now
    // would read past its end.
    EXPECT_FALSE(texture->ExtractImage(destination, 0));
    texture->GetImageBuffer();
    EXPECT_TRUE(texture->ExtractImage(destination, 0));
}

TEST_F(VideoTextureTest, AFrameOfThePaddedSizeGetsABufferOfItsOwnSize)
{
    // The video memory of a 3 x 5 picture is a 4 x 6 buffer under a 4 x 8 texture, and of a
    // picture 0 wide an empty buffer; the camera's frames of other sizes may not be written into
    // either.
    struct Case
    {
        int32_t width, height;
        int32_t frameWidth, frameHeight;
    };

    // A 3 x 5 picture has a buffer of 4 x 6 = 24 pixels under a padded texture of 4 x 8 = 32, so a
    // 4 x 8 frame written into that buffer would run 8 pixels over. A frame that matches the
    // padded size is therefore no proof that the buffer fits.
    const Case cases[] = {{3, 5, 4, 8}, {0, 5, 4, 8}, {3, 5, 4, 6}};
    Caps().npotTextureLevel = 0;
    m_Camera.devices = {{"Rear", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        WebCamTexture* texture = MakeWebCam();
        texture->InitVideoMemory(c.width, c.height);
        texture->Play();
        m_Camera.DeliverFrame(1, c.frameWidth, c.frameHeight);
        BaseVideoTexture::UpdateVideoTextures();
        const uint32_t* buffer = texture->GetImageBuffer();
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(texture->GetImageBufferWidth(), c.frameWidth);
        EXPECT_EQ(texture->GetImageBufferHeight(), c.frameHeight);
        // reads has already gone up for this copy, hence the minus 1: the three cases give 0x40,
        // 0x41 and 0x42 in each byte.
        EXPECT_EQ(buffer[c.frameWidth * c.frameHeight - 1], uint32_t(0x40 + m_Camera.reads - 1) * 0x01010101u);
        texture->Stop();
    }
}

TEST_F(VideoTextureTest, LevelLoadPausesAndQuitStopsEveryVideoTexture)
{
    m_Camera.devices = {{"Camera", false}};
    WebCamTexture* first = MakeWebCam();
    WebCamTexture* second = MakeWebCam("Camera");
    first->Play();
    second->Play();
    ASSERT_EQ(m_Camera.live.size(), 2u);

    // Through the hooks the audio module runs at a level load and at quit.
    GetVideoTextureHooks().pause();
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_EQ(m_Camera.live[0]->pauses, 1);
    EXPECT_EQ(m_Camera.live[1]->pauses, 1);
    // Pausing keeps the controller open, which is why capturing stays true while playing turns
    // false.
    EXPECT_TRUE(first->IsCapturing());

    // Playing again restarts the same controller.
    first->Play();
    EXPECT_EQ(m_Camera.live[0]->starts, 2);

    GetVideoTextureHooks().stop();
    EXPECT_EQ(m_Camera.stops, 2);
    EXPECT_TRUE(m_Camera.live.empty());
    EXPECT_FALSE(first->IsCapturing());
    EXPECT_FALSE(first->IsPlaying());

    // After a stop, playing opens a new controller.
    second->Play();
    EXPECT_EQ(m_Camera.live.size(), 1u);
}

TEST_F(VideoTextureTest, TheListHoldsEveryLiveVideoTextureInCreationOrder)
{
    const size_t before = BaseVideoTexture::GetVideoTextureList().size();
    WebCamTexture* first = MakeWebCam();
    WebCamTexture* second = MakeWebCam();
    WebCamTexture* third = MakeWebCam();
    // Index 1 is second. It has to leave the fixture's list, or the fixture's destructor would
    // delete it again.
    m_Textures.erase(m_Textures.begin() + 1);
    DeleteObjectNow(second);
    const std::vector<BaseVideoTexture*>& list = BaseVideoTexture::GetVideoTextureList();
    // The list is shared by the whole process, so positions count from its earlier size. third
    // moves up behind first, so removal keeps the order.
    ASSERT_EQ(list.size(), before + 2);
    EXPECT_EQ(list[before], first);
    EXPECT_EQ(list[before + 1], third);
}

TEST(CameraRotation, FollowsTheInterfaceOrientationAndFacing)
{
    struct Case
    {
        int32_t orientation;
        bool front;
        int32_t degrees;
    };

    // In orientation 1 the facing makes no difference; in 3 and 4 the front camera is half a turn
    // away from the other one, 180 against 0 and 0 against 180.
    const Case cases[] = {{1, false, 90}, {1, true, 90},   {2, false, 270}, {3, false, 0},
                          {3, true, 180}, {4, false, 180}, {4, true, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(CameraVideoRotationForOrientation(c.orientation, c.front), c.degrees)
            << c.orientation << " " << c.front;
    }
}
} // namespace
