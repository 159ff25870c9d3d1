// The graphics settings manager from arbitrary bytes (binary, swapped and type-tree-checked reads),
// then the custom render path material of both deferred settings and the warm-up of its preloaded
// collections.
//
// Input: one mode byte (bits 0-1: 0 binary, 1 swapped, 2 and 3 checked in either byte order;
// bits 4-5 point the settings at none, a one-pass or a two-pass shader after the read), then the
// stored bytes, each 16-byte stream block in its own allocation so that a read past any block shows.
#include "FuzzRecordStream.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"

#include <cstdlib>

namespace
{
Shader* g_Shaders[2] = {};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzRecordEngine();
    Prismark::InitializeGlobals();
    GenerateFuzzRecordTree<GraphicsSettings>("GraphicsSettings", kMemBaseObject);
    const char* texts[2] = {"Shader \"Fuzz/OnePass\" { SubShader { Pass { } } }",
                            "Shader \"Fuzz/TwoPasses\" { SubShader { Pass { } Pass { } } }"};
    for (int i = 0; i < 2; ++i)
    {
        g_Shaders[i] = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        g_Shaders[i]->SetScript(EngineString(texts[i]));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const uint8_t mode = data[0];
    FuzzRecordStream stream(data + 1, size - 1);
    auto* settings = NewFuzzRecordObject<GraphicsSettings>(kMemBaseObject);
    ReadFuzzRecordEitherOrder(*settings, mode, FuzzRecordTree<GraphicsSettings>(), "GraphicsSettings", stream);
    const int32_t chosen = (mode >> 4) & 3;
    if (chosen == 1 || chosen == 2)
    {
        settings->GetDeferredShaderSettingsForEditing().shader = PPtr<Shader>(g_Shaders[chosen - 1]->GetInstanceID());
    }
    for (const BuiltinShaderSettings* setting :
         {&settings->GetDeferredShaderSettings(), &settings->GetLegacyDeferredShaderSettings()})
    {
        Material* slot = nullptr;
        PrepareCustomRenderPathMaterial(*setting, slot, 2);
        if (slot != nullptr)
        {
            DeleteObjectNow(slot);
        }
    }
    settings->WarmUpPreloadedShaders();
    DeleteObjectNow(settings);
    return 0;
}
