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
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"

#include <new>

namespace TextRenderingPrivate
{
TextMeshGenerator* TextRenderingModule::GetTextMeshGenerator(const char16_t* text, int32_t length,
                                                             TextRendering::Font* font, int32_t anchor,
                                                             int32_t alignment, bool richText, bool pixelCorrect,
                                                             ColorRGBA32 color, int32_t fontSize, float wrapWidth,
                                                             float tabSize, float lineSpacing, int32_t fontStyle)
{
    return TextRenderingPrivate::GetTextMeshGenerator(text, length, font, anchor, alignment, richText, pixelCorrect,
                                                      color, fontSize, wrapWidth, tabSize, lineSpacing, fontStyle);
}

Vector2f TextRenderingModule::GetCursorPosition(TextMeshGenerator& generator, const Rectf& screenRect,
                                                int32_t characterIndex)
{
    return generator.GetCursorPosition(screenRect, characterIndex);
}

int32_t TextRenderingModule::GetCursorIndexAtPosition(TextMeshGenerator& generator, const Rectf& screenRect,
                                                      const Vector2f& position)
{
    return generator.GetCursorIndexAtPosition(screenRect, position);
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
    RegisterClassImplementation(TextRenderingPrivate::TextMesh::kClassID,
                                ClassImplementation{&ProduceObject<TextRenderingPrivate::TextMesh>,
                                                    int32_t(sizeof(TextRenderingPrivate::TextMesh)),
                                                    &TextRenderingPrivate::TextMesh::InitializeClass, nullptr,
                                                    nullptr});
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
    // Once however often the module is installed without a clean-up between: the list has few slots.
    GetGlobalCallbacks().didLoadScene.Unregister(&FlushGeneratorsAfterSceneLoad);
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
