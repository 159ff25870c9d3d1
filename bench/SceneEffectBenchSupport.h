/*
 * Boots the engine far enough inside one process to time image effects on a live GL device. A
 * program builds one Boot, passing a FixedScreen factory of the same size, checks Ok(), and then
 * makes its objects with Target and AddScript. Boot hands engine globals raw pointers to its own
 * members, so it has to outlive the work being timed, and its destructor takes them back.
 */
#pragma once

// The scene image-effect benchmarks' boot: the engine's test steps, the OpenGL ES 3 device over
// Mesa's headless context at a fixed screen size (llvmpipe on two threads unless LP_NUM_THREADS says
// otherwise), the device's capabilities for the script side, the engine's copy shader for plain
// blits, render targets and effects added to a camera object.
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Camera/Screen/ScreenManager.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GfxDevice/GfxDeviceCaps.h"
#include "Runtime/GfxDevice/OpenGLES/GLESContextHooks.h"
#include "Runtime/GfxDevice/OpenGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/tests/Support/GlesTestContext.h"
#include "Runtime/Scripting/Bindings/GraphicsCapsSource.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Testing/TestSetup.h"
#include "ScriptAPI/Engine/Texture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace SceneEffectBench
{
class DeviceCaps final : public GraphicsCapsSource
{
public:
    // Refills the record from the device on each call, so the answer follows the device's current
    // capabilities. The reference is to one shared record, which the next call writes over.
    const ScriptGraphicsCaps& GetCaps() const override
    {
        const GfxDeviceCaps& device = GetGraphicsCaps();
        m_Caps.shaderLevel = device.shaderLevel;
        m_Caps.hasRenderToTexture = device.hasRenderToTexture != 0;
        m_Caps.nonPowerOfTwoRenderTextureSupport = device.npotRenderTextureLevel;
        for (int32_t format = 0; format < ScriptGraphicsCaps::kRenderTextureFormatCount; ++format)
        {
            m_Caps.supportsRenderTextureFormat[format] = device.supportsRenderTextureFormat[format] != 0;
        }
        return m_Caps;
    }

private:
    mutable ScriptGraphicsCaps m_Caps;
};

// The size is part of the type because Boot takes a plain function pointer, which carries no
// values: FixedScreen<256, 144>::Make can be passed as it stands.
template <int32_t Width, int32_t Height>
class FixedScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return Width; }

    int32_t GetHeight() const override { return Height; }

    static ScreenManager* Make() { return new FixedScreen(); }
};

inline VorlaEngine::RenderTexture* Target(int32_t width, int32_t height)
{
    auto* texture = reinterpret_cast<VorlaEngine::RenderTexture*>(
        Managed::NewObject(Managed::ClassOf<VorlaEngine::RenderTexture>()));
    // The constructor is run by hand on the new object, and Create is called here so that it does
    // not fall inside a timed loop.
    VorlaEngine::RenderTexture::Construct(texture, width, height, 0);
    texture->Create();
    return texture;
}

// Returns the script instance, not the component that carries it, or null when no component was
// added. The cast to MonoBehaviour holds because that class ID was asked for.
template <class T>
T* AddScript(Vorla::GameObject& object)
{
    EngineString error;
    Vorla::Component* component = AddComponentWithRequirements(
        object, ::MonoBehaviour::kClassID, reinterpret_cast<ScriptingClassPtr>(Managed::ClassOf<T>()), error);
    return component ? reinterpret_cast<T*>(static_cast<::MonoBehaviour*>(component)->GetInstance()) : nullptr;
}

// The engine booted on Mesa for one benchmark program; Ok() is false without a GL context.
class Boot
{
public:
    Boot(int32_t width, int32_t height, ScreenManager* (*makeScreen)())
    {
        // Set before the context exists, because llvmpipe reads it at start-up; the final 0 keeps
        // a value already in the environment.
        setenv("LP_NUM_THREADS", "2", 0);
        m_Context = std::make_unique<GlesTestContext>(width, height);
        if (m_Context->Get() == nullptr || !MakeGLESContextCurrent())
        {
            fprintf(stderr, "no headless GL context: nothing to time\n");
            // m_Gles is still null, so Ok() is false and the destructor has nothing to undo.
            return;
        }
        m_Gles = std::make_unique<GfxDeviceGLES30>();
        SetRealGfxDevice(m_Gles.get());
        SetGfxDevice(m_Gles.get());
        m_Gles->InvalidateState();
        CreateJobQueue(0);
        // The factory has to be in place before the next call, which makes the screen manager.
        SetScreenManagerFactory(makeScreen);
        InitializeScreenManager();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
        Prismark::InitializeGlobals();
        RegisterGlslProgramCreatorGLES();
        SetGraphicsCapsSource(&m_Caps);
        InstallCopyShader();
    }

    ~Boot()
    {
        if (m_Gles == nullptr)
        {
            return;
        }
        // These globals point at m_Caps and m_Gles. They are cleared in the body because members
        // are destroyed only after it ends.
        SetGraphicsCapsSource(nullptr);
        DestroyJobQueue();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }

    Boot(const Boot&) = delete;
    Boot& operator=(const Boot&) = delete;

    bool Ok() const { return m_Gles != nullptr; }

private:
    // Plain blits find the engine's copy shader by its name.
    static void InstallCopyShader()
    {
        auto* mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, mapper);
        std::ifstream in(std::filesystem::path(VORLA_BUILTIN_SHADER_DIR) / "Internal-BlitCopy.shader");
        std::stringstream text;
        text << in.rdbuf();
        auto* copy = static_cast<::Shader*>(CreateObjectByClassID(::Shader::kClassID, 0, kMemShader));
        copy->SetScript(EngineString(text.str().c_str()));
        mapper->AddShader(copy->GetInstanceID(), EngineString(copy->GetName()));
    }

    // Declaration order is boot order, and destruction runs backwards: the device goes while its
    // GL context still exists, and the memory manager goes last.
    TestSetup::MemoryManager m_Memory;
    TestSetup::FileSystem m_Files;
    TestSetup::ScriptingRuntime m_Runtime;
    TestSetup::StartupCallbacks m_Callbacks;
    TestSetup::EngineClasses m_Classes;
    TestSetup::ManagerTable m_Managers;
    TestSetup::ScriptingManager m_Scripting;
    std::unique_ptr<GlesTestContext> m_Context;
    std::unique_ptr<GfxDeviceGLES> m_Gles;
    DeviceCaps m_Caps;
};
} // namespace SceneEffectBench
