/*
 * Checks that the text rendering module can be installed and removed through its entry in the
 * module table, and that the Font class sets up and tears down its FreeType state. The effects are
 * read from process-wide tables: the module interface, the player loop hooks, the scene-load
 * callbacks and the font globals. Each test that changes them therefore has to put them back, or
 * the tests after it would start from a different state.
 */
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/Core/Utilities/InitCallbacks.h"
#include "Runtime/Managers/tests/ManagersTestSupport.h"
#include "Runtime/Modules/EngineModules.h"
#include "Runtime/Modules/ITextRendering.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Modules/PlayerLoopHooks.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontGlobals.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace TextRenderingPrivate;

// Other code may hold slots in the same list, so callers compare this count before and after a
// step and do not expect a fixed number.
int CountFilledSlots(const GlobalCallbackList<>& list)
{
    int count = 0;
    for (auto slot : list.slots)
    {
        count += slot != nullptr ? 1 : 0;
    }
    return count;
}

TEST(TextRenderingModule, TheEntryInstallsTheModuleAndItsHooksAndTheCleanUpRemovesThem)
{
    const EngineModuleEntry& entry = GetEngineModuleEntry(kEngineModuleTextRendering);
    ASSERT_NE(entry.installHooks, nullptr);
    ASSERT_NE(entry.registerClasses, nullptr);
    EngineLifecycleHooks hooks{};
    entry.installHooks(hooks);
    const int sceneSlotsBefore = CountFilledSlots(GetGlobalCallbacks().didLoadScene);

    // The test needs a process in which the module is not installed; otherwise the checks after
    // the initialise call would prove nothing.
    ASSERT_EQ(GetITextRendering(), nullptr);
    hooks.CallList(EngineLifecycleHooks::kInitialize);
    TextRendering::ITextRendering* text = GetITextRendering();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().textRenderingUpdate, &AgeTextMeshGenerators);
    EXPECT_EQ(CountFilledSlots(GetGlobalCallbacks().didLoadScene), sceneSlotsBefore + 1);

    // The fourth operation is the flush, and a completed scene load runs it too.
    text->FlushTextMeshGeneratorCache();
    GetGlobalCallbacks().didLoadScene.Invoke();
    EXPECT_EQ(GetTextMeshGeneratorCount(), 0u);

    ObjectPtr<Font> font = MakeObject<Font>();
    FontFields& fields = font->GetWritableFields();
    CharacterInfo glyph;
    glyph.index = 'a';
    glyph.width = 5.0f;
    fields.m_CharacterRects = {glyph};
    // The glyph was written straight into the fields, so the lookup tables are rebuilt before the
    // font is queried.
    font->RebuildCharacterTables();
    const std::u16string word = u"aaa";
    // Each a is 5 wide, so the ends lie at 5, 10 and 15. Two fit into 12 and the third does not,
    // hence index 2.
    EXPECT_EQ(text->GetCharacterIndexAtWidth(*font, word.data(), 3, 0, 0, 12.0f), 2);

    hooks.CallList(EngineLifecycleHooks::kShutdown);
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().textRenderingUpdate, nullptr);
    EXPECT_EQ(CountFilledSlots(GetGlobalCallbacks().didLoadScene), sceneSlotsBefore);
}

// Test set-ups install the module again without a clean-up between; the scene-load list has few slots.
TEST(TextRenderingModule, InstallingTwiceRegistersTheSceneLoadFlushOnce)
{
    const int sceneSlotsBefore = CountFilledSlots(GetGlobalCallbacks().didLoadScene);
    InitializeTextRenderingModule();
    InitializeTextRenderingModule();
    EXPECT_EQ(CountFilledSlots(GetGlobalCallbacks().didLoadScene), sceneSlotsBefore + 1);
    // One clean-up is enough after two installs, since the second took no further slot.
    CleanupTextRenderingModule();
    EXPECT_EQ(CountFilledSlots(GetGlobalCallbacks().didLoadScene), sceneSlotsBefore);
    EXPECT_EQ(GetITextRendering(), nullptr);
}

TEST(TextRenderingModule, TheFontClassIsTheModulesOwn)
{
    EXPECT_FALSE(IsPlaceholderClass(Font::kClassID));
    ObjectPtr<Object> object(CreateObjectByClassID(Font::kClassID, 0, kMemBaseObject));
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<Font*>(object.get()), nullptr);
    EXPECT_STREQ(ClassIDToName(Font::kClassID), "Font");
    EXPECT_EQ(GetBaseClassID(Font::kClassID), 130);
}

TEST(FontClassHooks, CreateTheListsAndTheLibraryAndReportAFailedLibrary)
{
    FontGlobals& globals = GetFontGlobals();
    ASSERT_NE(globals.library, nullptr) << "the class initialise hook ran at start";
    ASSERT_NE(globals.systemFontFolders, nullptr);
    ASSERT_NE(globals.systemFontPresets, nullptr);
    ASSERT_NE(globals.fallbackFontNames, nullptr);

    // The library has to be gone first, so that the calls below really try to create one.
    FontClassCleanup();
    EXPECT_EQ(globals.library, nullptr);
    EXPECT_EQ(globals.systemFontFolders, nullptr);
    EXPECT_FALSE(globals.libraryInitialized);

    // This switch stays on until it is turned off, which the end of the test does before it builds
    // the library again.
    SetFreeTypeRecordAllocationFails(true);
    FT_LibraryRec_* library = nullptr;
    int error = 0;
    std::string reports = CaptureReports([&] { error = InitializeFreeTypeLibrary(&library); });
    EXPECT_EQ(error, 7);
    EXPECT_EQ(library, nullptr);
    EXPECT_EQ(CountOccurrences(reports, "FT_Init_FreeType: cannot allocate memory manager"), 1u) << reports;

    reports = CaptureReports([] { FontClassInitialize(); });
    // The low-level function reports first and the class hook adds its own message after it, so
    // the positions in the captured text are compared.
    const size_t first = reports.find("FT_Init_FreeType: cannot allocate memory manager");
    const size_t second = reports.find("Could not initialize FreeType");
    ASSERT_NE(first, std::string::npos) << reports;
    ASSERT_NE(second, std::string::npos) << reports;
    EXPECT_LT(first, second);
    // The flag tells that the hook ran, not that a library exists; code that needs the library has
    // to test the pointer.
    EXPECT_TRUE(globals.libraryInitialized) << "set in every case";
    EXPECT_EQ(globals.library, nullptr);
    EXPECT_NE(globals.fallbackFontNames, nullptr);
    FontClassCleanup(); // finds no library to destroy
    EXPECT_FALSE(globals.libraryInitialized);

    SetFreeTypeRecordAllocationFails(false);
    // Leaves the library in place again, as the test found it.
    FontClassInitialize();
    EXPECT_NE(globals.library, nullptr);
}
} // namespace
