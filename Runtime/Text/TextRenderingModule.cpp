#include "Runtime/Text/TextRenderingModule.h"

#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontGlobals.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"

#include <new>

namespace TextRenderingPrivate
{
TextMeshGenerator* TextRenderingModule::GetTextMeshGenerator(const char16_t*, int32_t, TextRendering::Font*, int32_t,
                                                             int32_t, bool, bool, ColorRGBA32, int32_t, float, float,
                                                             float, int32_t)
{
    return nullptr;
}

Vector2f TextRenderingModule::GetCursorPosition(TextMeshGenerator&, const Rectf&, int32_t)
{
    return Vector2f(0.0f, 0.0f);
}

int32_t TextRenderingModule::GetCursorIndexAtPosition(TextMeshGenerator&, const Rectf&, const Vector2f&)
{
    return 0;
}

void TextRenderingModule::FlushTextMeshGeneratorCache()
{
    FlushTextMeshGenerators();
}

int32_t TextRenderingModule::GetCharacterIndexAtWidth(TextRendering::Font& font, const char16_t* text, int32_t length,
                                                      int32_t fontSize, int32_t fontStyle, float width)
{
    return static_cast<Font&>(font).GetCharacterIndexAtWidth(text, length, fontSize, uint32_t(fontStyle), width);
}
} // namespace TextRenderingPrivate

namespace
{
TextRenderingPrivate::TextRenderingModule* g_Module = nullptr;

void FlushGeneratorsAfterSceneLoad()
{
    TextRenderingPrivate::FlushTextMeshGenerators();
}

void InstallHooksFromEntry(EngineLifecycleHooks& hooks)
{
    AddTextRenderingModuleHooks(hooks);
}

// The module's entry: its classes and its life-cycle hooks.
const bool g_TextRenderingModuleEntry = []
{
    RegisterTextRenderingClasses();
    EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleTextRendering);
    entry.registerClasses = &RegisterTextRenderingClasses;
    entry.installHooks = &InstallHooksFromEntry;
    return true;
}();
} // namespace

void AddTextRenderingModuleHooks(EngineLifecycleHooks& hooks)
{
    hooks.Add(EngineLifecycleHooks::kInitialize, &InitializeTextRenderingModule);
    hooks.Add(EngineLifecycleHooks::kShutdown, &CleanupTextRenderingModule);
}

void RegisterTextRenderingModuleHooks()
{
    AddTextRenderingModuleHooks(GetEngineLifecycleHooks());
}

void RegisterTextRenderingClasses()
{
    // The engine's class table registers the classes in id order with these hooks; registering
    // again before it runs changes nothing.
    RegisterClassImplementation(TextRenderingPrivate::Font::kClassID,
                                ClassImplementation{&ProduceObject<TextRenderingPrivate::Font>,
                                                    int32_t(sizeof(TextRenderingPrivate::Font)),
                                                    &TextRenderingPrivate::FontClassInitialize, nullptr,
                                                    &TextRenderingPrivate::FontClassCleanup});
}

void InitializeTextRenderingModule()
{
    if (g_Module == nullptr)
    {
        void* memory = MemAllocLabelled(sizeof(TextRenderingPrivate::TextRenderingModule), kMemFont, 16, "", __LINE__);
        g_Module = new (memory) TextRenderingPrivate::TextRenderingModule();
    }
    SetITextRendering(g_Module);
    GetPlayerLoopHooks().textRenderingUpdate = &TextRenderingPrivate::AgeTextMeshGenerators;
    GetGlobalCallbacks().didLoadScene.Register(&FlushGeneratorsAfterSceneLoad);
}

void CleanupTextRenderingModule()
{
    if (g_Module != nullptr)
    {
        g_Module->~TextRenderingModule();
        MemFreeLabelled(g_Module, kMemFont);
        g_Module = nullptr;
    }
    SetITextRendering(nullptr);
    if (GetPlayerLoopHooks().textRenderingUpdate == &TextRenderingPrivate::AgeTextMeshGenerators)
    {
        GetPlayerLoopHooks().textRenderingUpdate = nullptr;
    }
    GetGlobalCallbacks().didLoadScene.Unregister(&FlushGeneratorsAfterSceneLoad);
    TextRenderingPrivate::FlushTextMeshGenerators();
}
