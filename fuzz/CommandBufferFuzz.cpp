// The command-buffer executor over arbitrary streams and names, on the recording device with a
// camera: nothing crashes or reads outside the stream, and after the camera's end every temporary
// is back in the pool.
//
// Input: a name length byte, the name, then the stream as it stands. A 32-bit word 0xA000000k in
// the stream stands for object k of the fixture (a two-pass material, a mesh, a render texture, the
// camera, a mesh renderer), so records reach real objects of the right and the wrong class.
#include "FuzzInput.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CameraRenderServices.h"
#include "Runtime/Camera/RenderLoops/CommandBufferExecution.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kObjectMarker = 0xA0000000u;
constexpr int kObjectCount = 5;

Camera* g_Camera = nullptr;
int32_t g_Objects[kObjectCount] = {};

void Check(bool condition)
{
    if (!condition)
    {
        __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RunInitCallbacks();
    StartEngineClasses();
    SetConsoleHook([](int, const char*, va_list) { return true; });
    // Without recording: the call log would grow over the whole run.
    auto* device = new TestGfxDevice();
    device->SetCallLogging(false);
    SetGfxDevice(device);
    GfxDeviceCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = 1;
    // Small, so that made-up sizes are refused rather than allocated.
    caps.maxRenderBufferSize = 256;
    caps.npotRenderTextureLevel = 2;
    for (uint8_t& supported : caps.supportsRenderTextureFormat)
    {
        supported = 1;
    }
    Prismark::InitializeGlobals();
    auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
    shader->SetScript(EngineString("Shader \"Fuzz/Buffer\" { SubShader { Pass { } Pass { } } }"));
    Material* material = Material::CreateWithShader(shader, 0);
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemDefault));
    auto* texture = static_cast<RenderTexture*>(CreateObjectByClassID(RenderTexture::kClassID, 0, kMemTexture));
    texture->SetWidth(16);
    texture->SetHeight(16);
    Vorla::GameObject& object =
        CreateGameObjectWithComponents("FuzzCamera", "Transform", "Camera", "MeshFilter", "MeshRenderer", nullptr);
    g_Camera = dynamic_cast<Camera*>(object.FindComponentOfExactClass(Camera::kClassID));
    Object* renderer = object.FindComponentOfExactClass(23);
    g_Objects[0] = material->GetInstanceID();
    g_Objects[1] = mesh->GetInstanceID();
    g_Objects[2] = texture->GetInstanceID();
    g_Objects[3] = g_Camera->GetInstanceID();
    g_Objects[4] = renderer != nullptr ? renderer->GetInstanceID() : 0;
    GetRenderManager().SetCurrentCameraID(g_Camera->GetInstanceID());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    std::string name;
    for (uint32_t length = in.Read(1) % 32; length > 0; --length)
    {
        name.push_back(char(in.Read(1)));
    }
    size_t rest = 0;
    const uint8_t* streamBytes = in.Rest(rest);
    std::vector<uint8_t> stream(streamBytes, streamBytes + rest);
    for (size_t at = 0; at + 4 <= stream.size(); at += 4)
    {
        const uint32_t word = uint32_t(stream[at]) | uint32_t(stream[at + 1]) << 8 | uint32_t(stream[at + 2]) << 16 |
                              uint32_t(stream[at + 3]) << 24;
        if (word >= kObjectMarker && word < kObjectMarker + kObjectCount)
        {
            const auto id = uint32_t(g_Objects[word - kObjectMarker]);
            for (int i = 0; i < 4; ++i)
            {
                stream[at + i] = uint8_t(id >> (8 * i));
            }
        }
    }

    const size_t takenAtStart = GetRenderBufferManager().GetTakenCount();
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(name.c_str());
    buffer->AppendBytes(stream.data(), stream.size());
    AddCommandBuffer(*g_Camera, 10, *buffer);
    AddCommandBuffer(*g_Camera, 16, *buffer);
    buffer->DropReference();
    ExecuteCameraEvent(*g_Camera, 10);
    ExecuteCameraEvent(*g_Camera, 16);
    GetCameraRenderServices().endCommandBuffers(*g_Camera);
    Check(GetRenderBufferManager().GetTakenCount() == takenAtStart);
    RemoveAllCommandBuffers(g_Camera->GetCommandBufferLists(), Camera::kCameraEventCount);
    RenderTexture::SetActive(nullptr);
    // A frame passes and the pool lets go of the temporaries this input released: kept, they made
    // every input end with more allocations than it began with, and the fuzzer then ran a whole
    // leak scan after it. Inputs stay independent too.
    GetRenderBufferManager().GarbageCollect(0);
    // Texts naming made-up buffers would pile up in the once-only set.
    ClearReportMessageOnce();
    return 0;
}
