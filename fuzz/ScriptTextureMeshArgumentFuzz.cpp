// Script-side textures, meshes and sprites driven by arbitrary arguments on the recording device:
// Texture2D and Texture3D creation sizes and formats, GetPixels and SetPixels blocks, mip levels and
// array lengths, the mesh setters with arbitrary array lengths and indices, Sprite.Create rectangles,
// pivots, pixels per unit and borders, and LoadImage over the input's last bytes (the seeds of
// TextureLoadImageFuzz fit there).
//
// Input: up to 48 operations, each an operation byte and its arguments, then the image bytes.
// Expected: no crash and no access outside an array or image.
#include "FuzzInput.h"
#include "FuzzManagedHeap.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/Testing/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/Testing/TestGfxDevice.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Sprites/Sprite.h"
#include "Runtime/Scripting/MonoManager.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRootDomain.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture.h"
#include "ScriptAPI/Engine/Mesh.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace
{
using VorlaEngine::Color;
using VorlaEngine::TextureFormat;
using ScriptTexture2D = VorlaEngine::Texture2D;

float ReadFloat(FuzzInput& in)
{
    const uint32_t bits = in.Read(4);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Mostly small sizes, sometimes any 32-bit value.
int32_t ReadSize(FuzzInput& in)
{
    const uint32_t kind = in.Read(1);
    return (kind & 7) == 0 ? static_cast<int32_t>(in.Read(4)) : int32_t(kind >> 3) - 2;
}

// The harness's cap, not the engine's: a picture of more than 2^20 pixels whose sizes are all
// positive is not made, so that the run stays inside its memory limit; sizes the engine refuses
// still reach it.
bool WithinHarnessPixels(int64_t width, int64_t height, int64_t depth = 1)
{
    constexpr int64_t kPixels = int64_t(1) << 20;
    // Each size is below 2^31, so the first product cannot overflow and the second is only
    // formed once the first is within the cap.
    return width <= 0 || height <= 0 || depth <= 0 || (width * height <= kPixels && width * height * depth <= kPixels);
}

template <class T>
Managed::ArrayOf<T>* NewArrayOf(Managed::Class* element, int32_t length)
{
    return reinterpret_cast<Managed::ArrayOf<T>*>(Managed::NewArray(element, length));
}

template <class T>
T* New()
{
    return reinterpret_cast<T*>(Managed::NewObject(Managed::ClassOf<T>()));
}

void DeleteAll(int32_t classID)
{
    std::vector<Object*> objects;
    FindObjectsOfClass(classID, &objects, false);
    for (Object* object : objects)
    {
        DeleteObjectNow(object);
    }
}

void Operation(uint32_t op, FuzzInput& in, std::vector<ScriptTexture2D*>& textures, VorlaEngine::Mesh* mesh)
{
    ScriptTexture2D* texture = textures.empty() ? nullptr : textures[in.Read(1) % textures.size()];
    switch (op % 8)
    {
        case 0:
        {
            const int32_t width = ReadSize(in);
            const int32_t height = ReadSize(in);
            const auto format = static_cast<TextureFormat>(in.Read(1) % 64);
            const bool mipChain = (in.Read(1) & 1) != 0;
            if (!WithinHarnessPixels(width, height))
            {
                break;
            }
            ScriptTexture2D* made = New<ScriptTexture2D>();
            ScriptTexture2D::Construct(made, width, height, format, mipChain);
            if (textures.size() < 4)
            {
                textures.push_back(made);
            }
            break;
        }
        case 1:
        {
            const int32_t width = ReadSize(in);
            const int32_t height = ReadSize(in);
            const int32_t depth = ReadSize(in);
            const auto format = static_cast<TextureFormat>(in.Read(1) % 64);
            const bool mipChain = (in.Read(1) & 1) != 0;
            if (!WithinHarnessPixels(width, height, depth))
            {
                break;
            }
            auto* made = New<VorlaEngine::Texture3D>();
            VorlaEngine::Texture3D::Construct(made, width, height, depth, format, mipChain);
            made->SetPixels(NewArrayOf<Color>(Managed::ClassOf<Color>(), int32_t(in.Read(2) % 512)),
                            int32_t(in.Read(1)) - 2);
            break;
        }
        case 2:
            if (texture != nullptr)
            {
                // Blocks up to 64 x 64, so a refused block never asks for a huge array.
                (void)texture->GetPixels(ReadSize(in), ReadSize(in), int32_t(in.Read(1) % 64) - 1,
                                         int32_t(in.Read(1) % 64) - 1, int32_t(in.Read(1) % 16) - 2);
            }
            break;
        case 3:
            if (texture != nullptr)
            {
                texture->SetPixels(ReadSize(in), ReadSize(in), ReadSize(in), ReadSize(in),
                                   NewArrayOf<Color>(Managed::ClassOf<Color>(), int32_t(in.Read(2) % 4096)),
                                   int32_t(in.Read(1) % 16) - 2);
            }
            break;
        case 4:
            mesh->set_vertices(
                NewArrayOf<VorlaEngine::Vector3>(Managed::ClassOf<VorlaEngine::Vector3>(), int32_t(in.Read(2) % 1024)));
            break;
        case 5:
        {
            const int32_t length = int32_t(in.Read(2) % 1024);
            Managed::ArrayOf<int32_t>* indices = NewArrayOf<int32_t>(Managed::GetCorlib().int32, length);
            for (int32_t i = 0; i < length && i < 32; ++i)
            {
                (*indices)[i] = ReadSize(in);
            }
            mesh->set_triangles(indices);
            break;
        }
        case 6:
            if ((in.Read(1) & 1) != 0)
            {
                mesh->set_uv(NewArrayOf<VorlaEngine::Vector2>(Managed::ClassOf<VorlaEngine::Vector2>(),
                                                              int32_t(in.Read(2) % 1024)));
            }
            else
            {
                mesh->set_uv2(NewArrayOf<VorlaEngine::Vector2>(Managed::ClassOf<VorlaEngine::Vector2>(),
                                                               int32_t(in.Read(2) % 1024)));
            }
            break;
        default:
        {
            VorlaEngine::Rect rect(ReadFloat(in), ReadFloat(in), ReadFloat(in), ReadFloat(in));
            VorlaEngine::Vector2 pivot(ReadFloat(in), ReadFloat(in));
            VorlaEngine::Vector4 border(ReadFloat(in), ReadFloat(in), ReadFloat(in), ReadFloat(in));
            (void)VorlaEngine::Sprite::INTERNAL_CALL_Create(texture, &rect, &pivot, ReadFloat(in), in.Read(1),
                                                            static_cast<VorlaEngine::SpriteMeshType>(in.Read(1) % 3),
                                                            &border);
            break;
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    SkipPerInputLeakScans(argc, argv);
    RunInitCallbacks();
    StartEngineClasses();
    SetConsoleHook([](int, const char*, va_list) { return true; });
    const char* domainArgs[] = {""};
    if (!CreateScriptingRootDomain("Managed", "Managed", 1, domainArgs))
    {
        return 1;
    }
    // The scripting manager knows the script classes the texture calls make arrays and wrappers of.
    static ScriptingManager manager(GetEngineClassRegistryView());
    manager.GetCommonClasses().Init();
    manager.RebuildClassIDToScriptingClass();
    InstallScriptingBridgeHooks();
    GetGraphicsCaps() = MakeTestGfxDeviceCaps();
    // Without recording: the call log would grow over the whole run.
    auto* device = new TestGfxDevice();
    device->SetCallLogging(false);
    SetGfxDevice(device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CollectManagedGarbageEvery(1024);
    FuzzInput in(data, size);
    std::vector<ScriptTexture2D*> textures;
    auto* mesh = New<VorlaEngine::Mesh>();
    VorlaEngine::Mesh::Construct(mesh);
    const uint32_t count = in.Read(1) % 48;
    for (uint32_t step = 0; step < count; ++step)
    {
        try
        {
            Operation(in.Read(1), in, textures, mesh);
        }
        catch (const Managed::ManagedException&)
        {
            // Refused creations and unreadable textures raise, as scripts see.
        }
    }
    size_t left = 0;
    const uint8_t* image = in.Rest(left);
    if (!textures.empty() && left > 0)
    {
        auto* bytes = NewArrayOf<uint8_t>(Managed::GetCorlib().byte, int32_t(left));
        std::memcpy(bytes->Elements(), image, left);
        try
        {
            (void)textures.front()->LoadImage(bytes);
        }
        catch (const Managed::ManagedException&)
        {
        }
    }
    DeleteAll(Sprite::kClassID);
    DeleteAll(Texture::kClassID);
    DeleteAll(Mesh::kClassID);
    return 0;
}
