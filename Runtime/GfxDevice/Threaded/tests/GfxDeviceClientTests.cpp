/*
 * Drives a GfxDeviceClient over a test device that logs its calls, and compares that log with what
 * the client was asked. A fixture registers the creators, makes the client through
 * CreateGraphicsDevice and waits for the render thread before it reads the log. The TEST_P cases
 * run once with a direct and once with a threaded client and expect the same calls from both,
 * including for display lists, which play once when the recording ends and again at each call. The
 * TEST_F cases cover fences, ownership, presents and statistics, and the last two tests cover
 * creation flags and destruction. Creators and threading mode are global, so each test puts them
 * back at its end.
 */
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxThreadableDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ProgramParamLayout.h"
#include "Runtime/GfxDevice/ShaderPropertyValues.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/GfxDevice/Threaded/GfxCommands.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/Properties/GlobalShaderState.h"
#include "Runtime/Shaders/Properties/PropertySheet.h"
#include "Runtime/Shaders/Properties/ShaderChannels.h"
#include "Runtime/Shaders/Properties/ShaderPropertyRecord.h"
#include "Runtime/Shaders/Properties/TexEnv.h"
#include "Runtime/Shaders/Properties/TextureStageDesc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// No flags at all still gives a client, one that calls the real device directly. Getting the real
// device without a client takes kGfxCreateDirect.
constexpr uint32_t kDirectClient = 0;
constexpr uint32_t kThreadedClient = kGfxCreateThreaded;

// A client over the recording device (renderer type 11), made through CreateGraphicsDevice.
class GfxDeviceClientTest : public testing::TestWithParam<uint32_t>
{
protected:
    // Both registrations have to come before Create, since CreateGraphicsDevice looks up the real
    // device's creator and the client's.
    void SetUp() override
    {
        RegisterTestGfxDevice(11);
        RegisterGfxDeviceClientCreator();
    }

    void TearDown() override
    {
        // The client goes first, while the creators it was made from are still registered. From
        // here on the device pointer must not be used.
        client.reset();
        SetGfxDeviceClientCreator(nullptr);
        RegisterRealGfxDeviceCreator(11, nullptr);
        // Creating a client changes this global mode (1 for threaded, 2 for direct), so it is
        // reset for the next test.
        SetGfxThreadingMode(0);
    }

    void Create(uint32_t flags)
    {
        // The cast holds only for flags without kGfxCreateDirect; with that flag the returned
        // object is not a GfxDeviceClient.
        client.reset(static_cast<GfxDeviceClient*>(CreateGraphicsDevice(11, flags)));
        ASSERT_NE(client, nullptr);
        device = static_cast<TestGfxDevice*>(client->GetRealDevice());
        ASSERT_NE(device, nullptr);
        // Drops what was logged during creation, so that a test sees its own calls only.
        device->ClearCallLog();
    }

    // What the real device was asked, once the render thread has caught up.
    std::vector<std::string> RealCalls()
    {
        // The render thread may still be adding to the log. Waiting here makes the log complete
        // and lets this thread read it.
        client->FinishRendering();
        // Taking the log also empties it, so each RealCalls returns just what happened since the
        // one before.
        std::vector<std::string> calls = device->TakeCallLog();
        // The wait above shows up in the log itself and is removed. Calling rfind with position 0
        // can match only at the start of the string, so this is a prefix test.
        std::erase_if(calls, [](const std::string& call) { return call.rfind("FinishRendering", 0) == 0; });
        return calls;
    }

    ScopedCurrentTestDevice current;
    std::unique_ptr<GfxDeviceClient> client;
    // Borrowed from the client and set by Create. With a threaded client its log should be read
    // only after something has waited for the render thread.
    TestGfxDevice* device = nullptr;
};

TEST_P(GfxDeviceClientTest, OperationsReachTheRealDeviceInOrderWithTheirArguments)
{
    Create(GetParam());
    // These fractions are exact in binary, so they appear in the log without rounding digits.
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const int32_t rect[4] = {1, 2, 30, 40};
    FogSettings fog;
    fog.mode = 1;
    fog.start = 2.0f;
    fog.end = 8.0f;
    client->BeginFrame();
    client->SetViewport(rect);
    client->SetScissorRect(rect);
    // Logged as "Clear 1 0.25 0.5 0.75 1 1 3": the first argument, the four colour values, then
    // the 1 and the 3 that follow the colour.
    client->Clear(1, color, 1.0f, 3);
    client->SetWireframe(true);
    client->SetForcedCullMode(2);
    client->SetColor(color);
    // Only mode, start and end were set, so the log shows 1 2 8 and then five zeros from the
    // default FogSettings.
    client->EnableFog(fog);
    client->DisableFog();
    client->DisableScissor();
    client->EndFrame();
    client->PresentFrame();
    const std::vector<std::string> expected = {
        "BeginFrame",
        "SetViewport 1 2 30 40",
        "SetScissorRect 1 2 30 40",
        "Clear 1 0.25 0.5 0.75 1 1 3",
        "SetWireframe 1",
        "SetForcedCullMode 2",
        "SetColor 0.25 0.5 0.75 1",
        "EnableFog 1 2 8 0 0 0 0 0",
        "DisableFog",
        "DisableScissor",
        "EndFrame",
        "PresentFrame",
    };
    // The whole list is compared, so a missing, repeated, extra or reordered call fails as well as
    // a wrong argument.
    EXPECT_EQ(RealCalls(), expected);
}

TEST_P(GfxDeviceClientTest, GettersAnswerFromTheClientsOwnCopies)
{
    Create(GetParam());
    EXPECT_FALSE(client->IsScissorEnabled());
    const int32_t rect[4] = {0, 0, 8, 8};
    client->SetScissorRect(rect);
    EXPECT_TRUE(client->IsScissorEnabled());
    client->DisableScissor();
    EXPECT_FALSE(client->IsScissorEnabled());

    Matrix4x4f world;
    world.SetIdentity();
    world.m_Data[12] = 5.0f;
    Matrix4x4f view;
    view.SetIdentity();
    view.m_Data[13] = 7.0f;
    client->SetWorldMatrix(world);
    // Setting the view puts the world matrix back to identity: the 5 set one line earlier is gone
    // below, and world-view holds the view's 7 alone. The world matrix must therefore be set after
    // the view, as the second SetWorldMatrix does.
    client->SetViewMatrix(view);
    EXPECT_EQ(client->GetWorldMatrix().m_Data[12], 0.0f);
    EXPECT_EQ(client->GetWorldViewMatrix().m_Data[13], 7.0f);
    EXPECT_EQ(client->GetWorldViewMatrix().m_Data[12], 0.0f);
    client->SetWorldMatrix(world);
    EXPECT_EQ(client->GetWorldViewMatrix().m_Data[12], 5.0f);

    GfxLight light;
    light.color = Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (int32_t i = 0; i < 8; ++i)
    {
        client->SetLight(i, light);
    }
    // Empties the log of the matrix and light calls, so that the count at the end covers only what
    // follows.
    RealCalls();
    // Valid light indices are 0 to 7. Index 8 must be ignored: it may neither write to the values
    // nor reach the real device.
    client->SetLight(8, light);
    client->DisableLights(3);
    const BuiltinShaderValues& values = client->GetBuiltinValues();
    // DisableLights(3) clears lights 3 to 7 and keeps 0 to 2, so light 2 is the last one that
    // still has its colour.
    EXPECT_EQ(values.vectors[kBuiltinVectorLightColor0 + 2].x, 1.0f);
    for (int32_t i = 3; i < 8; ++i)
    {
        EXPECT_EQ(values.vectors[kBuiltinVectorLightColor0 + i].x, 0.0f) << i;
    }
    // The vector right behind the eight light colours, where an unchecked index of 8 would have
    // written.
    EXPECT_EQ(values.vectors[kBuiltinVectorLightColor0 + 8].x, 0.0f);

    // Setting the flag it already has is not forwarded.
    client->SetInvertProjectionMatrix(false);
    const std::vector<std::string> calls = RealCalls();
    // Three calls were made since the log was emptied, but only DisableLights is forwarded: the
    // light index was out of range and the flag was unchanged.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("DisableLights", 0), 0u);
}

TEST_P(GfxDeviceClientTest, MismatchedTargetDimensionsAreReportedAndTheTargetsStillSet)
{
    Create(GetParam());
    const TextureID colorTexture = client->CreateTextureID();
    const TextureID depthTexture = client->CreateTextureID();
    // The colour surface is 256 by 256 and the depth surface below 128 by 128, which is what sets
    // off the report.
    RenderSurfaceRef color = client->CreateRenderColorSurface(colorTexture, 256, 256, 1, 0, 2, 0, 0);
    RenderSurfaceRef depth = client->CreateRenderDepthSurface(depthTexture, 128, 128, 1, 2, 1, 0);
    ASSERT_NE(color, nullptr);
    ASSERT_NE(depth, nullptr);
    RenderTargetBinding binding;
    binding.color[0] = color;
    binding.colorCount = 1;
    binding.depth = depth;
    ScopedReportCapture capture;
    client->SetRenderTargets(binding);
    EXPECT_TRUE(
        capture.HasReport("Dimensions of color surface does not match dimensions of depth surface", kReportError));
    // The client answers from its own record as soon as SetRenderTargets returns, even if the
    // render thread has not run the command yet.
    EXPECT_EQ(client->GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client->GetActiveRenderDepthSurface(), depth);
    // A threaded client's targets are set once the render thread gets there.
    EXPECT_EQ(device->CountCalls("SetRenderTargets"), GetParam() == kThreadedClient ? 0 : 1);
    client->FinishRendering();
    EXPECT_EQ(device->CountCalls("SetRenderTargets"), 1);
    // Moves the targets away from both surfaces before these are destroyed.
    binding = RenderTargetBinding();
    binding.colorCount = 1;
    client->SetRenderTargets(binding);
    client->DestroyRenderSurface(color);
    client->DestroyRenderSurface(depth);
    client->FinishRendering();
}

TEST_P(GfxDeviceClientTest, UploadsCarryTheirValuesAndACopyOfTheirBytesInOrder)
{
    Create(GetParam());
    const TextureID texture = client->CreateTextureID();
    const TextureID cube = client->CreateTextureID();
    const TextureID volume = client->CreateTextureID();
    // Two by two texels of 4 bytes each, numbered 1 to 16 so that each byte can be recognised.
    std::vector<uint8_t> pixels(2 * 2 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        pixels[i] = uint8_t(i + 1);
    }
    // Kept because the original is zeroed after the uploads; the cube and volume textures are
    // compared with this copy.
    const std::vector<uint8_t> uploaded = pixels;
    const std::vector<uint8_t> row = {9, 9, 9, 9, 8, 8, 8, 8};
    const std::string id = std::to_string(texture);
    client->UploadTexture2D(texture, 2, pixels.data(), 16, 2, 2, 4, 1, 0, 5, 1);
    // Replaces the second row: x 0, y 1, 2 wide and 1 high, which is 8 bytes.
    client->UploadTextureSubData2D(texture, row.data(), 8, 0, 0, 1, 2, 1, 4, 1);
    client->UploadTextureCube(cube, pixels.data(), 16, 4, 1, 4, 1, 0, 1);
    // The same 16 bytes read as a volume 1 wide, 2 high and 2 deep, at 4 bytes a texel.
    client->UploadTexture3D(volume, pixels.data(), 16, 1, 2, 2, 4, 1, 0);
    // The caller may reuse its buffer as soon as the call returns.
    std::fill(pixels.begin(), pixels.end(), 0);
    const std::vector<std::string> calls = RealCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0], "UploadTexture2D " + id + " 2 16 2 2 4 1 0 5 1");
    EXPECT_EQ(calls[1], "UploadTextureSubData2D " + id + " 8 0 0 1 2 1 4 1");
    EXPECT_EQ(calls[2].rfind("UploadTextureCube", 0), 0u);
    EXPECT_EQ(calls[3].rfind("UploadTexture3D", 0), 0u);
    // Bytes 1 to 8 come from the full upload and the last 8 from the row written over it at offset
    // 1 x 8. Had the two uploads changed places, the row would have been lost.
    const std::vector<uint8_t> expected2D = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 9, 8, 8, 8, 8};
    ASSERT_NE(device->FindTexture(texture), nullptr);
    EXPECT_EQ(device->FindTexture(texture)->bytes, expected2D);
    ASSERT_NE(device->FindTexture(cube), nullptr);
    ASSERT_NE(device->FindTexture(volume), nullptr);
    EXPECT_EQ(device->FindTexture(cube)->bytes, uploaded);
    EXPECT_EQ(device->FindTexture(volume)->bytes, uploaded);
    EXPECT_EQ(device->FindTexture(volume)->depth, 2);
    client->DeleteTexture(texture);
    client->DeleteTexture(cube);
    client->DeleteTexture(volume);
    client->FinishRendering();
}

TEST_P(GfxDeviceClientTest, TextureParamsSurfaceCallsAndProgramDestructionKeepTheirPlaceInTheStream)
{
    Create(GetParam());
    const TextureID texture = client->CreateTextureID();
    RenderSurfaceRef color = client->CreateRenderColorSurface(texture, 16, 16, 1, 0, 2, 0, 0);
    ASSERT_NE(color, nullptr);
    // Discards the log of the surface creation, since the lists below are compared in full.
    RealCalls();
    const std::string params = "SetTextureParams " + std::to_string(texture) + " 2 1 0 4 1 1";
    // None of them takes the device from the render thread: no ownership changes hands.
    client->SetWireframe(true);
    client->SetTextureParams(texture, 2, 1, 0, 4, true, 1);
    client->DiscardContents(color);
    // Makes no entry in the test device's log, which is why six calls are expected to give five
    // entries.
    client->SetSurfaceFlags(color, 1, 0);
    client->DestroySubProgram(nullptr);
    client->SetWireframe(false);
    EXPECT_EQ(RealCalls(), (std::vector<std::string>{"SetWireframe 1", params, "DiscardContents", "DestroySubProgram",
                                                     "SetWireframe 0"}));

    // Texture parameters and surface calls are recorded and play again at each call; destroying a
    // program cannot be played twice, so the recording gives no list.
    ASSERT_TRUE(client->BeginDisplayListRecording());
    client->SetTextureParams(texture, 2, 1, 0, 4, true, 1);
    client->DiscardContents(color);
    GfxDisplayList* made = nullptr;
    ASSERT_TRUE(client->EndDisplayListRecording(&made, nullptr));
    ASSERT_NE(made, nullptr);
    ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(made);
    // The first playback comes from ending the recording itself; CallDisplayList below gives the
    // second.
    EXPECT_EQ(RealCalls(), (std::vector<std::string>{params, "DiscardContents"}));
    client->CallDisplayList(list, nullptr);
    EXPECT_EQ(RealCalls(), (std::vector<std::string>{params, "DiscardContents"}));
    ThreadSharedObject::Release(list, kMemNewDelete);

    ASSERT_TRUE(client->BeginDisplayListRecording());
    client->DestroySubProgram(nullptr);
    // A dummy value that is never followed. It proves that a failed end sets the caller's pointer
    // to null instead of leaving it as it was.
    made = reinterpret_cast<GfxDisplayList*>(1);
    EXPECT_FALSE(client->EndDisplayListRecording(&made, nullptr));
    EXPECT_EQ(made, nullptr);
    // Even when no list comes out, the recorded commands still run once, so the caller loses no
    // work.
    EXPECT_EQ(RealCalls(), (std::vector<std::string>{"DestroySubProgram"}));

    client->DestroyRenderSurface(color);
    client->FinishRendering();
}

TEST_P(GfxDeviceClientTest, ReadbacksAnswerWithTheRenderThreadsResultAndGrabsAndResolvesKeepTheirPlace)
{
    Create(GetParam());
    RenderSurfaceRef source = client->CreateRenderColorSurface(client->CreateTextureID(), 8, 8, 4, 0, 2, 0, 0);
    RenderSurfaceRef target = client->CreateRenderColorSurface(client->CreateTextureID(), 8, 8, 1, 0, 2, 0, 0);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    RealCalls();
    client->SetWireframe(true);
    client->ResolveColorSurface(source, target);
    client->GrabIntoRenderTexture(target, nullptr, 1, 2, 3, 4);
    // A read-back waits for what was queued before it, then reads the device's answer.
    device->SetReadbackColor(10, 20, 30, 40);
    // Two rows of two pixels at 4 bytes each, which matches the rowBytes of 8 set below.
    uint8_t pixels[2 * 2 * 4] = {};
    GfxReadbackImage image;
    image.pixels = pixels;
    image.width = 2;
    image.height = 2;
    image.rowBytes = 8;
    EXPECT_TRUE(client->ReadbackImage(0, 0, 2, 2, image));
    // The log is taken without FinishRendering: the read-back has already waited for the three
    // queued calls and for its own answer.
    EXPECT_EQ(device->TakeCallLog(),
              (std::vector<std::string>{"SetWireframe 1", "ResolveColorSurface", "GrabIntoRenderTexture 1 2 3 4",
                                        "ReadbackImage 0 0 2 2"}));
    // Byte 12 is 1 x 8 + 1 x 4, the first byte of the pixel in column 1 of row 1, and byte 15 is
    // its last, so the whole image was filled.
    EXPECT_EQ(pixels[12], 10);
    EXPECT_EQ(pixels[15], 40);
    std::memset(pixels, 0, sizeof(pixels));
    // Reads a single pixel and places it at column 1, row 1 of the image. Byte 12 is filled, while
    // byte 0 has to keep the zero from the memset.
    EXPECT_TRUE(client->ReadbackTexture(image, 0, 0, 1, 1, 1, 1));
    EXPECT_EQ(pixels[12], 10);
    EXPECT_EQ(pixels[0], 0);
    // A read-back while recording is answered at once and never waits on the recording.
    ASSERT_TRUE(client->BeginDisplayListRecording());
    EXPECT_TRUE(client->ReadbackImage(0, 0, 2, 2, image));
    GfxDisplayList* made = nullptr;
    // The result is not checked: the test accepts a list or none, and releases one only if it was
    // made.
    client->EndDisplayListRecording(&made, nullptr);
    if (made != nullptr)
    {
        ThreadSharedObject::Release(static_cast<ThreadedDisplayList*>(made), kMemNewDelete);
    }
    // From here the device reports failure, and the client must hand that answer back from both
    // read-backs.
    device->SetReadbackAnswer(false);
    EXPECT_FALSE(client->ReadbackImage(0, 0, 2, 2, image));
    EXPECT_FALSE(client->ReadbackTexture(image, 0, 0, 1, 1, 0, 0));
    client->DestroyRenderSurface(source);
    client->DestroyRenderSurface(target);
    client->FinishRendering();
}

// The colours the real device was given, in order.
std::vector<std::string> ColorsSet(const std::vector<std::string>& calls)
{
    // Keeps the order and any repeats, so callers can compare either the sequence or just the
    // number of colour calls.
    std::vector<std::string> colors;
    for (const std::string& call : calls)
    {
        if (call.rfind("SetColor", 0) == 0)
        {
            colors.push_back(call);
        }
    }
    return colors;
}

TEST_P(GfxDeviceClientTest, ARecordingOfStateCommandsPlaysOnceAndGivesAListEndingTheList)
{
    Create(GetParam());
    EXPECT_FALSE(client->IsShaderActive(0));
    ASSERT_TRUE(client->BeginDisplayListRecording());
    EXPECT_TRUE(client->IsRecording());
    EXPECT_FALSE(client->IsShaderActive(0));
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    client->SetColor(color);
    client->SetWireframe(true);
    FogSettings fog;
    fog.mode = 2;
    client->EnableFog(fog);
    client->DisableFog();
    // The value the context holds after fog was enabled and then disabled. The finished list must
    // carry the same number in m_FogOffset, as checked below.
    EXPECT_EQ(client->GetCurrentContext().m_FogPosition, -2);
    // Nothing reaches the real device while recording.
    EXPECT_EQ(device->CountCalls("SetColor"), 0);

    GfxDisplayList* made = nullptr;
    // Ending the recording also plays it once, so the caller does not have to call the new list to
    // get its effect.
    ASSERT_TRUE(client->EndDisplayListRecording(&made, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(client->IsRecording());
    // After the end the client returns to the mode it had before: a threaded one writes commands
    // to its main stream again, a direct one calls the device.
    EXPECT_EQ(client->IsSerializing(), GetParam() == kThreadedClient);
    EXPECT_EQ(client->GetCurrentStream(), client->GetMainStream());
    ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(made);
    const dynamic_array<uint8_t>& bytes = list->m_Commands.m_Bytes;
    // Has to hold before the next step, which subtracts 4 from the size.
    ASSERT_GE(bytes.size(), 4u);
    uint32_t last = 0;
    // Copied out byte by byte because the list is a plain byte array. The last four bytes must be
    // the id of the command that ends playback.
    std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(last, uint32_t(Cmd_DisplayListEnd));
    EXPECT_EQ(list->m_FogOffset, -2);

    const std::vector<std::string> once = {"SetColor 1 0 0 1", "SetWireframe 1", "EnableFog 2 0 0 0 0 0 0 0",
                                           "DisableFog"};
    EXPECT_EQ(RealCalls(), once);
    // Playing does not use the list up: the second run makes exactly the calls of the first.
    client->CallDisplayList(list, nullptr);
    EXPECT_EQ(RealCalls(), once);
    ThreadSharedObject::Release(list, kMemNewDelete);
}

TEST_P(GfxDeviceClientTest, ARecordingWithAnUploadRunsOnceAndGivesNoList)
{
    Create(GetParam());
    const TextureID texture = client->CreateTextureID();
    const uint8_t pixels[16] = {};
    ASSERT_TRUE(client->BeginDisplayListRecording());
    // This command is one of those that must not be played again, so it marks the whole recording
    // as failed.
    client->UploadTexture2D(texture, 2, pixels, 16, 2, 2, 4, 1, 0, 0, 0);
    GfxDisplayList* made = reinterpret_cast<GfxDisplayList*>(1);
    EXPECT_FALSE(client->EndDisplayListRecording(&made, nullptr));
    EXPECT_EQ(made, nullptr);
    client->FinishRendering();
    // Failing to give a list does not drop the upload: it ran exactly once when the recording
    // ended.
    EXPECT_EQ(device->CountCalls("UploadTexture2D"), 1);
}

TEST_P(GfxDeviceClientTest, ASecondRecordingIsRefusedAndTheOpenOneGoesOn)
{
    Create(GetParam());
    ASSERT_TRUE(client->BeginDisplayListRecording());
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    client->SetColor(color);
    {
        ScopedReportCapture capture;
        EXPECT_FALSE(client->BeginDisplayListRecording());
        EXPECT_TRUE(capture.HasReport("already being recorded", kReportError));
    }
    // The refused begin adds no level, so the single end below closes the recording that was open.
    EXPECT_EQ(client->GetRecordingDepth(), 1);
    client->SetColor(color);
    GfxDisplayList* made = nullptr;
    ASSERT_TRUE(client->EndDisplayListRecording(&made, nullptr));
    // One colour was set before the refused begin and one after it; both belong to the same
    // recording.
    EXPECT_EQ(ColorsSet(RealCalls()).size(), 2u);
    ThreadSharedObject::Release(made, kMemNewDelete);
}

TEST_P(GfxDeviceClientTest, ARecordedGlobalColourIsReadAgainAtEveryCall)
{
    Create(GetParam());
    Prismark::PropertySheet* material = Prismark::PropertySheet::Create();
    Prismark::PropertySheet* global = Prismark::PropertySheet::Create();
    const FastPropertyName colorName("_Color");
    ShaderVectorParam color;
    // Names a property instead of giving a fixed colour. The material has no such property, so the
    // value has to come from the global sheet.
    color.nameID = colorName.index;

    ASSERT_TRUE(client->BeginDisplayListRecording());
    client->RecordSetColor(color, material, nullptr);
    // Set after the command was recorded. Red in the first result shows that the value is looked
    // up when the recording ends, in the sheet passed there.
    global->SetVector(colorName, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    GfxDisplayList* made = nullptr;
    ASSERT_TRUE(client->EndDisplayListRecording(&made, global));
    ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(made);
    global->SetVector(colorName, Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    client->CallDisplayList(list, global);
    // Changed straight after the call, without waiting for the render thread. The second result
    // must still be green, so a call has to take its values from the sheet before it returns.
    global->SetVector(colorName, Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    client->CallDisplayList(list, global);
    EXPECT_EQ(ColorsSet(RealCalls()),
              (std::vector<std::string>{"SetColor 1 0 0 1", "SetColor 0 1 0 1", "SetColor 0 0 1 1"}));
    ThreadSharedObject::Release(list, kMemNewDelete);
    // The sheets are let go only after RealCalls has waited, when no queued playback is left.
    Prismark::PropertySheet::Release(material);
    Prismark::PropertySheet::Release(global);
}

TEST_P(GfxDeviceClientTest, ARecordedCallKeepsItsListAliveForTheOuterList)
{
    Create(GetParam());
    const float color[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    ASSERT_TRUE(client->BeginDisplayListRecording());
    client->SetColor(color);
    GfxDisplayList* inner = nullptr;
    ASSERT_TRUE(client->EndDisplayListRecording(&inner, nullptr));
    ASSERT_TRUE(client->BeginDisplayListRecording());
    // Puts a call to the inner list into the outer recording; the outer list then needs the inner
    // one for as long as it lives itself.
    client->CallDisplayList(static_cast<ThreadedDisplayList*>(inner), nullptr);
    GfxDisplayList* outer = nullptr;
    ASSERT_TRUE(client->EndDisplayListRecording(&outer, nullptr));
    // The inner list goes; the outer one still plays it.
    ThreadSharedObject::Release(inner, kMemNewDelete);
    client->CallDisplayList(static_cast<ThreadedDisplayList*>(outer), nullptr);
    // One colour when the inner recording ended, one when the outer ended, and one from the call
    // made after the inner list was released.
    EXPECT_EQ(ColorsSet(RealCalls()).size(), 3u);
    ThreadSharedObject::Release(outer, kMemNewDelete);
}

// A recording device that keeps the first stage's colour of every combiner binding, and resolves
// the stages itself when the client calls it directly.
class CombinerDevice final : public TestGfxDevice
{
public:
    TextureCombiners* CreateTextureCombiners(int32_t stageCount, const Prismark::TextureStageDesc* stages,
                                             const Prismark::PropertySheet* sheet, bool hasVertexColor,
                                             bool usesAddSpecular) override
    {
        // Only the pointer is kept, and each creation replaces it. A direct client's combiners
        // therefore have to be set before the next ones are created, and the stage array has to
        // outlive that use.
        madeStages = stages;
        return TestGfxDevice::CreateTextureCombiners(stageCount, stages, sheet, hasVertexColor, usesAddSpecular);
    }

    void SetTextureCombiners(TextureCombiners* combiners, const Prismark::PropertySheet* sheet) override
    {
        Prismark::TexEnvBindingValue texture{};
        Matrix4x4f matrix;
        Vector4f color;
        // Resolves exactly one stage into single locals, which is enough because the test below
        // creates its combiners with one stage each.
        ResolveTextureStages(madeStages, 1, sheet, &texture, &matrix, &color);
        // Ends in the same override that the threaded path calls, so both kinds of client record
        // their colours in one place.
        SetTextureCombinersThreadable(combiners, &texture, &matrix, &color);
    }

    void SetTextureCombinersThreadable(TextureCombiners* combiners, const Prismark::TexEnvBindingValue* textures,
                                       const Matrix4x4f* matrices, const Vector4f* colors) override
    {
        TestGfxDevice::SetTextureCombinersThreadable(combiners, textures, matrices, colors);
        // Reads the first element without a check, so a binding needs at least one stage.
        stageColors.push_back(colors[0]);
    }

    const Prismark::TextureStageDesc* madeStages = nullptr;
    std::vector<Vector4f> stageColors;
};

// Takes the place of the plain test device for renderer 11. The device is made with new and handed
// to the caller.
GfxDevice* MakeCombinerDevice()
{
    CombinerDevice* device = new CombinerDevice;
    device->SetDeviceKind(11, true, false, true);
    return device;
}

// The colours as "r g b a" words, for readable comparisons.
std::vector<std::string> ColorWords(const std::vector<Vector4f>& colors)
{
    std::vector<std::string> words;
    for (const Vector4f& c : colors)
    {
        words.push_back(FormatString("%g %g %g %g", c.x, c.y, c.z, c.w).c_str());
    }
    return words;
}

TEST_P(GfxDeviceClientTest, TextureCombinersTakeTheSheetsColourAndARecordingReadsItAgainAtEveryCall)
{
    // Has to come after SetUp, whose creator it replaces, and before Create, which uses it.
    // TearDown removes whichever creator is registered for 11.
    RegisterRealGfxDeviceCreator(11, &MakeCombinerDevice);
    Create(GetParam());
    CombinerDevice* real = static_cast<CombinerDevice*>(device);
    Prismark::PropertySheet* material = Prismark::PropertySheet::Create();
    Prismark::PropertySheet* global = Prismark::PropertySheet::Create();
    // A colour of the material's own sheet is taken as it is.
    const FastPropertyName own("_OwnTint");
    material->SetVector(own, Vector4f(0.5f, 0.5f, 0.5f, 1.0f));
    Prismark::TextureStageDesc ownStage;
    ownStage.colorPropertyID = own.index;
    TextureCombiners* ownCombiners = client->CreateTextureCombiners(1, &ownStage, material, false, false);
    ASSERT_NE(ownCombiners, nullptr);
    // Set before the second combiners are created, because CombinerDevice remembers only the
    // stages of its last creation.
    client->SetTextureCombiners(ownCombiners, material);

    // One the material lacks is read again from the sheet each call is given.
    const FastPropertyName tint("_TintColor");
    Prismark::TextureStageDesc stage;
    stage.colorPropertyID = tint.index;
    TextureCombiners* combiners = client->CreateTextureCombiners(1, &stage, material, false, false);
    ASSERT_NE(combiners, nullptr);
    ASSERT_TRUE(client->BeginDisplayListRecording());
    client->SetTextureCombiners(combiners, material);
    GfxDisplayList* made = nullptr;
    // The material lacks this property and the command is already recorded, so red can only come
    // from the sheet given to EndDisplayListRecording.
    global->SetVector(tint, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(client->EndDisplayListRecording(&made, global));
    ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(made);
    global->SetVector(tint, Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    client->CallDisplayList(list, global);
    global->SetVector(tint, Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    client->CallDisplayList(list, global);
    // The colours are collected on the render thread in the threaded run, so it has to be finished
    // before the vector is read.
    client->FinishRendering();
    // Grey from the material's own sheet, red from the end of the recording, then green and blue
    // from the two calls.
    EXPECT_EQ(ColorWords(real->stageColors),
              (std::vector<std::string>{"0.5 0.5 0.5 1", "1 0 0 1", "0 1 0 1", "0 0 1 1"}));

    ThreadSharedObject::Release(list, kMemNewDelete);
    client->DeleteTextureCombiners(ownCombiners);
    client->DeleteTextureCombiners(combiners);
    // A threaded client queues the deletions; this makes sure they have run before the sheets are
    // released.
    client->FinishRendering();
    Prismark::PropertySheet::Release(material);
    Prismark::PropertySheet::Release(global);
}

TEST_P(GfxDeviceClientTest, ARecordedProgramReadsItsGlobalValueAgainAtEveryCall)
{
    Create(GetParam());
    Prismark::PropertySheet* material = Prismark::PropertySheet::Create();
    Prismark::PropertySheet* global = Prismark::PropertySheet::Create();
    const FastPropertyName colorName("_Color");
    ProgramParamLayout parameters;
    parameters.AddVectorParam("_Color", 0, 4, ProgramParamLayout::kFloat, -1, nullptr);
    // Called after the last parameter is added and before the byte count is asked for.
    parameters.MakeReady();
    const int32_t byteCount = parameters.GetValueByteCount();
    ASSERT_GT(byteCount, 0);
    // What a pass would prepare for the colour now.
    auto prepared = [&]
    {
        // The buffer gets 16 bytes more than the values take and is cut back afterwards, so that
        // it compares equal in size with what the device reports as bound.
        std::vector<uint8_t> values(size_t(byteCount) + 16);
        parameters.PrepareValues(material, global, values.data(), nullptr, nullptr, nullptr);
        values.resize(size_t(byteCount));
        return values;
    };
    GpuProgram* program = reinterpret_cast<GpuProgram*>(&parameters); // only ever compared
    auto bind = [&](const std::vector<uint8_t>& values)
    {
        ShaderStageBinding stages[kShaderTypeCount];
        // Only the fragment stage is filled in; the other stages keep their default, empty
        // binding.
        stages[kShaderFragment] = {program, &parameters, values.data()};
        client->RecordSetShaders(stages, material, global);
    };

    global->SetVector(colorName, Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<uint8_t> red = prepared();
    ASSERT_TRUE(client->BeginDisplayListRecording());
    bind(red);
    // Answered from the client's own state while recording, although the real device has not been
    // given the program yet.
    EXPECT_TRUE(client->IsShaderActive(kShaderFragment));
    GfxDisplayList* made = nullptr;
    ASSERT_TRUE(client->EndDisplayListRecording(&made, global));
    ThreadedDisplayList* list = static_cast<ThreadedDisplayList*>(made);
    client->FinishRendering();
    EXPECT_EQ(device->GetBoundValues(kShaderFragment), red);

    global->SetVector(colorName, Vector4f(0.0f, 1.0f, 0.0f, 1.0f));
    const std::vector<uint8_t> green = prepared();
    // Without this the next comparison would prove nothing: equal values would pass even if the
    // list had kept the old ones.
    ASSERT_NE(green, red);
    client->CallDisplayList(list, global);
    client->FinishRendering();
    EXPECT_EQ(device->GetBoundValues(kShaderFragment), green);

    global->SetVector(colorName, Vector4f(0.0f, 0.0f, 1.0f, 1.0f));
    client->CallDisplayList(list, global);
    client->FinishRendering();
    // Prepared at this point with blue in the global sheet, which is also what the list had to
    // read in its last call.
    EXPECT_EQ(device->GetBoundValues(kShaderFragment), prepared());

    ThreadSharedObject::Release(list, kMemNewDelete);
    Prismark::PropertySheet::Release(material);
    Prismark::PropertySheet::Release(global);
}

TEST_P(GfxDeviceClientTest, ProgramsAreBuiltByTheRealDeviceAtOnceAlsoWhileRecording)
{
    Create(GetParam());
    ProgramBuildResult output;
    ASSERT_TRUE(client->BeginDisplayListRecording());
    GpuProgram* program = client->CreateGpuProgram("!!GLES3 recorded", output);
    EXPECT_NE(program, nullptr);
    // Built before the call returned, not when the list plays.
    EXPECT_EQ(device->CountCalls("CreateGpuProgram"), 1);
    GfxDisplayList* made = nullptr;
    // Building a program does not spoil the recording, unlike an upload or a program's
    // destruction.
    EXPECT_TRUE(client->EndDisplayListRecording(&made, nullptr));
    // Still one: neither ending the recording nor playing it builds the program a second time.
    EXPECT_EQ(device->CountCalls("CreateGpuProgram"), 1);
    if (made != nullptr)
    {
        ThreadSharedObject::Release(static_cast<ThreadedDisplayList*>(made), kMemNewDelete);
    }
    client->DestroyGpuProgram(program);
}

TEST_P(GfxDeviceClientTest, ImmediateGeometryIsDrawnOnTheRealDeviceAndTheStreamStaysInStep)
{
    Create(GetParam());
    ShaderChannelBindings bindings;
    bindings.Bind(kShaderChannelVertex, 0);
    // Runs once without bindings and once with a vertex binding. The casts give both list elements
    // the same type, which the loop's initializer list requires.
    for (const ShaderChannelBindings* given :
         {static_cast<const ShaderChannelBindings*>(nullptr), static_cast<const ShaderChannelBindings*>(&bindings)})
    {
        SCOPED_TRACE(given != nullptr ? "with bindings" : "default bindings");
        client->ImmediateBegin(kPrimitiveTriangles, given);
        client->ImmediateColor(1.0f, 0.0f, 0.0f, 1.0f);
        client->ImmediateNormal(0.0f, 0.0f, 1.0f);
        client->ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
        client->ImmediateTexCoord(1, 1.0f, 1.0f, 0.0f);
        client->ImmediateVertex(0.0f, 0.0f, 0.0f);
        client->ImmediateVertex(1.0f, 0.0f, 0.0f);
        client->ImmediateVertex(0.0f, 1.0f, 0.0f);
        client->ImmediateEnd();
        const float after[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // A marker behind the batch. If the render thread read too many or too few bytes for the
        // begin, its channel record or the vertices, this command would not arrive as the last
        // call with these values.
        client->SetColor(after);
        const std::vector<std::string> calls = RealCalls();
        const auto draw = std::find_if(calls.begin(), calls.end(),
                                       [](const std::string& call) { return call.rfind("Draw", 0) == 0; });
        // Checked before the iterator is used, since the next line reads the call it points to.
        ASSERT_NE(draw, calls.end());
        // The draw must mention the three vertices sent between begin and end.
        EXPECT_NE(draw->find(" 3"), std::string::npos) << *draw;
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "SetColor 0 0 1 1");
    }
}

// Each TEST_P above runs twice, and the name function adds Direct or Threaded to the test's name
// so that a failure tells which client it was.
INSTANTIATE_TEST_SUITE_P(DirectAndThreaded, GfxDeviceClientTest, testing::Values(kDirectClient, kThreadedClient),
                         [](const testing::TestParamInfo<uint32_t>& info)
                         { return info.param == kDirectClient ? "Direct" : "Threaded"; });

using GfxDeviceClientSyncTest = GfxDeviceClientTest;

TEST_F(GfxDeviceClientSyncTest, CPUFencesWaitForTheRenderThreadAndRefuseFencesNotYetInserted)
{
    // The TEST_F cases pass their flags directly, because GetParam has no value outside a TEST_P.
    Create(kThreadedClient);
    {
        ScopedReportCapture capture;
        // The next fence has not been inserted, so nothing would ever signal it. The client must
        // report this and return instead of waiting.
        client->WaitOnCPUFence(client->GetNextCPUFence());
        EXPECT_TRUE(capture.HasReport("CPU fence is invalid or very old!", kReportError));
    }
    const uint32_t fence = client->InsertCPUFence();
    // Numbering starts at 1, which leaves 0 free for a direct client's answer that there is no
    // fence.
    EXPECT_EQ(fence, 1u);
    client->WaitOnCPUFence(fence);
    // The worker publishes the last fence it has passed as a rising number, so a fence counts as
    // done once that number has reached it.
    EXPECT_GE(client->GetWorker()->GetCPUFence(), fence);
    // Already executed: returns at once.
    client->WaitOnCPUFence(fence);
}

TEST_F(GfxDeviceClientSyncTest, NestedOwnershipSendsOneAcquireAndOnlyTheOutermostRelease)
{
    Create(kThreadedClient);
    client->AcquireThreadOwnership();
    client->AcquireThreadOwnership();
    EXPECT_FALSE(client->IsSerializing());
    client->ReleaseThreadOwnership();
    // One level is still held after the first release, so calls must keep going straight to the
    // device.
    EXPECT_FALSE(client->IsSerializing());
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(client->IsSerializing());
    const std::vector<std::string> calls = RealCalls();
    int renderThreadReleases = 0;
    int renderThreadAcquires = 0;
    for (const std::string& call : calls)
    {
        // The render thread gives the device up when the client acquires it and takes it back when
        // the client releases it. Two nested pairs must therefore show one of each.
        renderThreadReleases += call == "ReleaseThreadOwnership other" ? 1 : 0;
        renderThreadAcquires += call == "AcquireThreadOwnership other" ? 1 : 0;
    }
    EXPECT_EQ(renderThreadReleases, 1);
    EXPECT_EQ(renderThreadAcquires, 1);
}

TEST_F(GfxDeviceClientSyncTest, ADirectClientHasNoFencesAndItsOwnershipCallsDoNothing)
{
    Create(kDirectClient);
    // Zero means no fence: a direct client has no render thread to wait for.
    EXPECT_EQ(client->InsertCPUFence(), 0u);
    client->AcquireThreadOwnership();
    EXPECT_FALSE(client->IsSerializing());
    client->ReleaseThreadOwnership();
    EXPECT_TRUE(RealCalls().empty());
}

TEST_F(GfxDeviceClientSyncTest, ASecondPresentWithoutAFrameBetweenIsNotWaitedFor)
{
    Create(kThreadedClient);
    client->BeginFrame();
    client->PresentFrame();
    client->PresentFrame();
    // The next frame takes the one signal; a second wait would hang here.
    client->BeginFrame();
    client->EndFrame();
    client->PresentFrame();
    // Waits for the last present to be done, which is why the count below can be read without
    // FinishRendering.
    client->BeginFrame();
    EXPECT_EQ(device->CountCalls("PresentFrame"), 3);
}

TEST_F(GfxDeviceClientSyncTest, SynchronizeStatsCopiesTheRenderThreadsSnapshot)
{
    Create(kThreadedClient);
    client->BeginFrame();
    client->AddStaticBatchStats(3, 4, 5);
    client->SynchronizeStats();
    client->FinishRendering();
    // Asked again once the render thread has caught up, so that the client's copy and the snapshot
    // read from the worker below are the same one.
    client->SynchronizeStats();
    GfxDeviceStats snapshot;
    client->GetWorker()->GetLastFrameStats(snapshot);
    GfxDeviceStats copied;
    GfxDeviceStats::CopyStats(copied, client->GetFrameStats());
    // Field by field: the record has padding, which copying leaves as it was.
    EXPECT_EQ(std::memcmp(&copied.m_Draw, &snapshot.m_Draw, sizeof(copied.m_Draw)), 0);
    EXPECT_EQ(std::memcmp(&copied.m_Dynamic, &snapshot.m_Dynamic, sizeof(copied.m_Dynamic)), 0);
    EXPECT_EQ(std::memcmp(&copied.m_Static, &snapshot.m_Static, sizeof(copied.m_Static)), 0);
    EXPECT_EQ(copied.m_SetPassCalls, snapshot.m_SetPassCalls);
    EXPECT_EQ(copied.m_SkinnedMeshes, snapshot.m_SkinnedMeshes);
    EXPECT_EQ(copied.m_SkinnedVertices, snapshot.m_SkinnedVertices);
    EXPECT_EQ(copied.m_ShadowCasters, snapshot.m_ShadowCasters);
    EXPECT_EQ(copied.m_PresentCounter, snapshot.m_PresentCounter);
    EXPECT_EQ(copied.m_DynamicBatchingTicks, snapshot.m_DynamicBatchingTicks);
    EXPECT_EQ(copied.m_Frame.counter, snapshot.m_Frame.counter);
    EXPECT_EQ(copied.m_Frame.values[0], snapshot.m_Frame.values[0]);
    EXPECT_EQ(copied.m_Frame.values[1], snapshot.m_Frame.values[1]);
    EXPECT_EQ(std::memcmp(copied.m_FurtherCounters, snapshot.m_FurtherCounters, sizeof(copied.m_FurtherCounters)), 0);
    EXPECT_EQ(copied.m_FrameTime, snapshot.m_FrameTime);
}

TEST(GfxDeviceClientCreation, FlagsChooseTheClientTheRealDeviceOrNone)
{
    ScopedCurrentTestDevice current;
    RegisterTestGfxDevice(11);
    RegisterGfxDeviceClientCreator();

    // The client column says whether the flags ask for a client, even where none can be made; mode
    // is the threading mode left behind. kGfxCreateDirect wins over kGfxCreateThreaded, renderer 7
    // has no registered device, and the last two rows ask for a client but get no device at all.
    const struct
    {
        int32_t renderer;
        uint32_t flags;
        bool client;
        bool made;
        int32_t mode;
    } cases[] = {
        {11, kGfxCreateThreaded, true, true, 1},
        {11, 0, true, true, 2},
        {11, kGfxCreateDirect, false, true, 0},
        {11, kGfxCreateDirect | kGfxCreateThreaded, false, true, 0},
        {7, kGfxCreateThreaded, true, false, 0},
        {11, kGfxCreateClientOnly, true, false, 0},
        {11, kGfxCreateThreaded | kGfxCreateNoRenderThread, true, false, 0},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.renderer << " " << c.flags);
        ScopedReportCapture capture;
        // The mode is global, so it is cleared for each case; otherwise a row expecting 0 could
        // see the value of the row before.
        SetGfxThreadingMode(0);
        std::unique_ptr<GfxDevice> made(CreateGraphicsDevice(c.renderer, c.flags));
        EXPECT_EQ(made != nullptr, c.made);
        EXPECT_EQ(GetGfxThreadingMode(), c.mode);
        if (made != nullptr)
        {
            EXPECT_EQ(dynamic_cast<GfxDeviceClient*>(made.get()) != nullptr, c.client);
        }
        const bool logged = capture.HasReport("GfxDevice: creating device client; threaded=");
        // The line is logged when a client is about to be made, before the real device is known to
        // exist. Renderer 7 thus logs it and still yields nothing, while the client-only and
        // no-render-thread rows are turned down before it.
        EXPECT_EQ(logged, c.client && (c.flags & (kGfxCreateClientOnly | kGfxCreateNoRenderThread)) == 0);
    }
    SetGfxDeviceClientCreator(nullptr);
    RegisterRealGfxDeviceCreator(11, nullptr);
    SetGfxThreadingMode(0);
}

TEST(GfxDeviceClientCreation, DestroyingAThreadedClientDeletesItsBuffersThenQuitsTheRenderThread)
{
    ScopedCurrentTestDevice current;
    RegisterTestGfxDevice(11);
    RegisterGfxDeviceClientCreator();
    std::unique_ptr<GfxDeviceClient> client(static_cast<GfxDeviceClient*>(CreateGraphicsDevice(11, 1)));
    ASSERT_NE(client, nullptr);
    VertexBuffer* buffer = client->CreateVertexBuffer();
    ASSERT_NE(buffer, nullptr);
    // The deletion is only queued here and may still be waiting in the stream when the client is
    // destroyed.
    client->DeleteVertexBuffer(buffer);
    ASSERT_TRUE(client->GetWorker()->HasThread());
    // The destructor has to let the render thread finish its commands and then end it. No check
    // follows, because the result of this test is that the call returns.
    client.reset();
    SetGfxDeviceClientCreator(nullptr);
    RegisterRealGfxDeviceCreator(11, nullptr);
    SetGfxThreadingMode(0);
}
} // namespace
