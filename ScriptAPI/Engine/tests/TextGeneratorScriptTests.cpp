// The script-side TextGenerator, Font, CharacterInfo and TextMesh over the text module's internal calls.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Delegates.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/Material.h"
#include "ScriptAPI/Engine/ScriptTexts.h"
#include "ScriptAPI/Engine/TextGenerator.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using EngineAPITest::RaisedBy;
using VorlaEngine::TextGenerationSettings;
using VorlaEngine::TextGenerator;

// Runs the script-side text classes against real native fonts and components, checking both what
// scripts get back and what changes underneath. Wrap turns a native object into its script
// wrapper, and NewGenerator makes a generator that its user must dispose. The generator tests call
// Populate first and then read counts, lists and arrays from that layout, with m_CachedVerts
// showing whether a new layout has run. The text mesh tests watch the process-wide generator count
// in the same way, so they flush it before a setter whose effect they measure. Font rebuild
// listeners report through a shared list of strings.
template <class T>
T* Wrap(Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

// Allocation and construction are separate steps: NewObject supplies the object and Construct then
// runs the script constructor on it.
TextGenerator* NewGenerator()
{
    auto* generator = reinterpret_cast<TextGenerator*>(Managed::NewObject(Managed::ClassOf<TextGenerator>()));
    TextGenerator::Construct(generator);
    return generator;
}

// The fixed-metric font (letters advance 10, a space 5, lines of 12) and a generator, disposed at the end.
class ScriptTextGenerator : public testing::Test
{
protected:
    ScriptTextGenerator()
        : font(LayoutTest::MakeFixedFont())
        , generator(NewGenerator())
    {
        settings.font = Wrap<VorlaEngine::Font>(font.get());
        settings.color = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
        settings.lineSpacing = 1.0f;
        // Room enough for the short test texts: "abc" is 30 wide and one line is 12 high, so
        // wrapping and truncation play no part until a test shrinks the extents.
        settings.generationExtents = VorlaEngine::Vector2(200.0f, 100.0f);
        settings.pivot = VorlaEngine::Vector2(0.0f, 1.0f);
    }

    // This also runs after a test that has disposed the generator itself, so it relies on a second
    // Dispose doing nothing.
    ~ScriptTextGenerator() override { generator->Dispose(); }

    static Managed::String* Str(const char* text) { return Managed::NewString(text); }

    // Members are destroyed after the destructor's body, so this reference to the native font is
    // held until the generator has been disposed.
    ObjectPtr<TextRenderingPrivate::Font> font;
    TextGenerator* generator;
    TextGenerationSettings settings;
};

TEST_F(ScriptTextGenerator, AThreeCharacterTextGivesItsCountsListsAndArrays)
{
    ASSERT_TRUE(generator->Populate(Str("abc"), settings));
    // Four vertices for each of four character entries: the three letters and one closing entry.
    // The visible count leaves the closing entry out, while the character count includes it.
    EXPECT_EQ(generator->get_vertexCount(), 16);
    EXPECT_EQ(generator->get_characterCountVisible(), 3);
    EXPECT_EQ(generator->get_characterCount(), 4);
    EXPECT_EQ(generator->get_lineCount(), 1);
    Managed::List<VorlaEngine::UIVertex>* verts = generator->get_verts();
    ASSERT_EQ(verts->Count(), 16);
    EXPECT_EQ((*verts)[0].normal.z, -1.0f);
    EXPECT_EQ((*verts)[0].tangent.w, -1.0f);
    EXPECT_EQ(generator->GetVerticesArray()->Length(), 16);
    EXPECT_EQ(generator->GetCharactersArray()->Length(), 4);
    ASSERT_EQ(generator->GetLinesArray()->Length(), 1);
    EXPECT_EQ((*generator->GetLinesArray())[0].height, 12);
    Managed::List<VorlaEngine::UICharInfo>* characters = generator->get_characters();
    ASSERT_EQ(characters->Count(), 4);
    // The third letter starts after two advances of 10, measured from a left edge at 0.
    EXPECT_EQ((*characters)[2].cursorPos.x, 20.0f);
    // These are the extents asked for in the settings, not the 30 by 12 that the text covers.
    const VorlaEngine::Rect extents = generator->get_rectExtents();
    EXPECT_EQ(extents.m_Width, 200.0f);
    EXPECT_EQ(extents.m_Height, 100.0f);
}

TEST_F(ScriptTextGenerator, EqualSettingsSkipTheNativeLayout)
{
    ASSERT_TRUE(generator->Populate(Str("abc"), settings));
    // Called for its side effect: reading the vertices fills the cached list and sets the flag. It
    // is repeated before later steps because a flag that is already clear could not show that a
    // new layout dropped the list.
    generator->get_verts();
    ASSERT_TRUE(generator->m_CachedVerts);
    // A new layout would drop the cached list; an equal string and equal settings keep it.
    TextGenerationSettings same = settings;
    // This flag takes no part in the comparison: turning it on must leave the cached list in
    // place.
    same.generateOutOfBounds = true;
    // Colours compare as bytes: above 1 is 255.
    same.color = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.25f);
    EXPECT_TRUE(generator->Populate(Str("abc"), same));
    EXPECT_TRUE(generator->m_CachedVerts);
    EXPECT_TRUE(generator->Populate(Str("abd"), same));
    EXPECT_FALSE(generator->m_CachedVerts) << "another string lays out again";
    generator->get_verts();
    same.generationExtents.x = 150.0f;
    generator->Populate(Str("abd"), same);
    EXPECT_FALSE(generator->m_CachedVerts) << "other extents lay out again";
    generator->get_verts();
    // The string and settings below equal the last ones, so without this call Populate would skip
    // the layout.
    generator->Invalidate();
    generator->Populate(Str("abd"), same);
    EXPECT_FALSE(generator->m_CachedVerts) << "after Invalidate the layout runs again";
}

TEST_F(ScriptTextGenerator, AHeightBelowOneLineIsValidAndEmpty)
{
    // A line needs 12 and only 5 is available, so no line fits. Populate still reports success,
    // which sets this case apart from a missing font, where it returns false.
    settings.generationExtents = VorlaEngine::Vector2(200.0f, 5.0f);
    EXPECT_TRUE(generator->Populate(Str("abc"), settings));
    EXPECT_EQ(generator->get_vertexCount(), 0);
    EXPECT_EQ(generator->get_characterCountVisible(), 0);
    EXPECT_EQ(generator->get_verts()->Count(), 0);
}

TEST_F(ScriptTextGenerator, PreferredSizesIgnoreWrappingAndTruncation)
{
    settings.generationExtents = VorlaEngine::Vector2(35.0f, 5.0f);
    // Six letters of 10 and a space of 5 make 65, as if on one line, although the extents are only
    // 35 wide.
    EXPECT_EQ(generator->GetPreferredWidth(Str("abc def"), settings), 65.0f);
    // The height does depend on the width: "abc" takes 30 of the 35, "def" moves to a second line,
    // and two lines of 12 make 24. Only the height limit of 5 is ignored.
    EXPECT_EQ(generator->GetPreferredHeight(Str("abc def"), settings), 24.0f) << "wrapped at 35 into two lines";
}

TEST_F(ScriptTextGenerator, ListCopiesReplaceShortItemArraysAndAdvanceTheVersion)
{
    ASSERT_TRUE(generator->Populate(Str("ab"), settings));
    // Three old entries with recognisable values, more than the one line that will be copied in,
    // so a leftover entry or a replaced array would show.
    auto* list = Managed::NewList<VorlaEngine::UILineInfo>();
    list->Add(VorlaEngine::UILineInfo{7, 7});
    list->Add(VorlaEngine::UILineInfo{8, 8});
    list->Add(VorlaEngine::UILineInfo{9, 9});
    // Both are noted before the call, as the copy changes the list in place.
    Managed::Array* items = list->m_Items;
    const int32_t version = list->m_Version;
    generator->GetLines(list);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->m_Items, items) << "a long enough item array is kept";
    // One step for the whole copy, not one per item. List enumerators compare this number to
    // notice that the list changed under them.
    EXPECT_EQ(list->m_Version, version + 1);
    EXPECT_EQ((*list)[0].startCharIdx, 0);
    auto* empty = Managed::NewList<VorlaEngine::UICharInfo>();
    generator->GetCharacters(empty);
    // Two letters and the closing entry. The list's own array is too short for them, so it is
    // replaced.
    ASSERT_EQ(empty->Count(), 3);
    EXPECT_EQ(Managed::GetArrayLength(empty->m_Items), 3) << "a new array of exactly the length";
}

TEST_F(ScriptTextGenerator, NullListsAndDisposedGeneratorsRaise)
{
    // The generator is still alive here, so the exception comes from the null list alone and names
    // it as an argument error.
    EXPECT_EQ(RaisedBy([&] { generator->GetVertices(nullptr); }),
              "System.ArgumentException: The results list cannot be null");
    EXPECT_EQ(RaisedBy([&] { generator->GetLines(nullptr); }),
              "System.ArgumentException: The results list cannot be null");
    generator->Dispose();
    EXPECT_EQ(generator->m_Ptr, nullptr);
    // RaisedBy gives empty text when nothing was raised.
    EXPECT_EQ(RaisedBy([&] { generator->Dispose(); }), "") << "a second Dispose does nothing";
    // Getters, array and list copies and the layout itself must all fail alike once the native
    // pointer is gone. The list passed to GetLines is a real one, so the null-list error cannot
    // hide the one expected.
    for (const auto& call :
         std::vector<std::function<void()>>{
             [&] { generator->get_vertexCount(); },
             [&] { generator->get_rectExtents(); },
             [&] { generator->GetCharactersArray(); },
             [&] { generator->GetLines(Managed::NewList<VorlaEngine::UILineInfo>()); },
             [&] { generator->PopulateAlways(Str("a"), settings); },
         })
    {
        EXPECT_EQ(RaisedBy(call), "System.NullReferenceException: GetRef");
    }
    // The finalizer after Dispose frees nothing twice.
    TextGenerator::Finalize(reinterpret_cast<Managed::Object*>(generator));
    generator->Init();
}

TEST_F(ScriptTextGenerator, AStaticFontDropsSizeStyleAndBestFitWithWarnings)
{
    settings.fontSize = 14;
    settings.fontStyle = VorlaEngine::FontStyle::Bold;
    settings.resizeTextForBestFit = true;
    TextGenerationSettings validated;
    // ValidatedSettings is called directly so that the corrected copy can be inspected; Populate
    // gives back only success or failure.
    const std::string log = CaptureReports([&] { validated = generator->ValidatedSettings(settings); });
    // Size and style share one warning: both are set, yet it appears once.
    EXPECT_EQ(CountOccurrences(log, VorlaEngine::ScriptTexts::kTextGeneratorSizeAndStyleWarning), 1u) << log;
    EXPECT_EQ(CountOccurrences(log, VorlaEngine::ScriptTexts::kTextGeneratorBestFitWarning), 1u) << log;
    // The size drops to 0, not to the font's own size, and settings unrelated to the font, such as
    // the extents, pass through unchanged.
    EXPECT_EQ(validated.fontSize, 0);
    EXPECT_EQ(validated.fontStyle, VorlaEngine::FontStyle::Normal);
    EXPECT_FALSE(validated.resizeTextForBestFit);
    EXPECT_EQ(validated.generationExtents.x, 200.0f);
    EXPECT_TRUE(generator->Populate(Str("abc"), settings)) << "the corrected settings lay out";
    // The failed call must also clear the earlier result: the count reads 0 and not the 16
    // vertices of the "abc" layout just before.
    settings.font = nullptr;
    EXPECT_FALSE(generator->Populate(Str("abc"), settings)) << "no font, no layout";
    EXPECT_EQ(generator->get_vertexCount(), 0);
}

TEST(ScriptTextGeneratorDynamicFont, KeepsSizeAndBestFitAndReportsTheSizeUsed)
{
    // Locals are destroyed in reverse order, so the device and the font folder outlast the font
    // declared after them.
    ScopedCurrentTestDevice device;
    DynamicFontTest::SystemFontFolder folder;
    DynamicFontTest::DynamicFont dejavu(DynamicFontTest::ReadFile(DynamicFontTest::DejaVu("DejaVuSans.ttf")));
    dejavu.Load();
    TextGenerator* generator = NewGenerator();
    TextGenerationSettings settings;
    settings.font = Wrap<VorlaEngine::Font>(dejavu.font.get());
    settings.color = VorlaEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
    settings.lineSpacing = 1.0f;
    settings.fontSize = 40;
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    // The height of 30 lies between what sizes 10 and 40 need, which forces best fit to settle on
    // a size strictly inside its range.
    settings.generationExtents = VorlaEngine::Vector2(200.0f, 30.0f);
    settings.pivot = VorlaEngine::Vector2(0.0f, 1.0f);
    bool valid = false;
    const std::string log =
        CaptureReports([&] { valid = generator->Populate(Managed::NewString("Fit me"), settings); });
    EXPECT_TRUE(valid);
    // The settings that a static font has to drop are valid here, so no report may speak of
    // dynamic fonts.
    EXPECT_EQ(log.find("dynamic fonts"), std::string::npos) << log;
    const int32_t used = generator->get_fontSizeUsedForBestFit();
    EXPECT_GT(used, 10);
    EXPECT_LT(used, 40) << "a 40-pixel line does not fit 30";
    // "Fit me" has six characters with its space, so the space counts as visible and nothing was
    // cut off.
    EXPECT_EQ(generator->get_characterCountVisible(), 6);
    // There is no fixture to do this. The checks above are EXPECTs, which do not leave the test,
    // so this line is reached even when one fails.
    generator->Dispose();
}

// Script listeners of font rebuilds that record their calls.
std::vector<std::string> g_RebuildCalls;

// Both methods are static and no instance is made. They write to the global list, which keeps the
// order of calls across the two kinds of listener.
struct RebuildRecorder : Managed::Object
{
    static void Static(VorlaEngine::Font* font)
    {
        // Records whether a font was passed, so the test can tell a call made for a null font from
        // a normal one.
        g_RebuildCalls.push_back(font != nullptr ? "static" : "static null");
    }

    static void Own() { g_RebuildCalls.push_back("own"); }
};

// Registered while static objects are initialised, so the class exists before a test asks for its
// methods.
Managed::Class* const s_RebuildRecorder =
    Managed::ClassBuilder<RebuildRecorder>("Assembly-CSharp.dll", "", "RebuildRecorder")
        .Method<&RebuildRecorder::Static>("Static")
        .Method<&RebuildRecorder::Own>("Own")
        .Register();

// Returns the first method of that name, or null if the class has none.
const Managed::Method* RecorderMethod(const char* name)
{
    for (const Managed::Method* method : s_RebuildRecorder->methods)
    {
        if (method->name == name)
        {
            return method;
        }
    }
    return nullptr;
}

TEST(ScriptFont, TextureRebuiltCallsTheStaticListenersThenTheFontsOwn)
{
    ObjectPtr<TextRenderingPrivate::Font> native = LayoutTest::MakeFixedFont();
    auto* font = Wrap<VorlaEngine::Font>(native.get());
    // The event's delegate type is Action closed over Font, so the generic instance has to be
    // obtained before a delegate of it can be made.
    Managed::Class* action = Managed::GetGenericInstance(
        Managed::FindClass(Managed::GetCorlibImage(), "System", "Action`1"), {Managed::ClassOf<VorlaEngine::Font>()});
    ASSERT_NE(action, nullptr);
    // The target is null because the listener is a static method.
    Managed::Delegate* listener = Managed::NewDelegate(action, nullptr, RecorderMethod("Static"));
    VorlaEngine::Font::add_textureRebuilt(listener);
    // This callback belongs to one font, unlike the event above, which is shared by all fonts.
    font->m_FontTextureRebuildCallback =
        static_cast<VorlaEngine::Font::FontTextureRebuildCallback*>(Managed::NewDelegate(
            Managed::ClassOf<VorlaEngine::Font::FontTextureRebuildCallback>(), nullptr, RecorderMethod("Own")));
    g_RebuildCalls.clear();
    // The engine's own road: after a rebuild the font calls the script side.
    native->InvokeTextureRebuiltCallback();
    EXPECT_EQ(g_RebuildCalls, (std::vector<std::string>{"static", "own"}));
    g_RebuildCalls.clear();
    // A null font gets as far as the static listeners, which receive the null, and raises only
    // when the font's own callback is needed.
    EXPECT_EQ(RaisedBy([] { VorlaEngine::Font::InvokeTextureRebuilt_Internal(nullptr); })
                  .rfind("System.NullReferenceException", 0),
              0u);
    EXPECT_EQ(g_RebuildCalls, (std::vector<std::string>{"static null"})) << "the static listeners ran first";
    // The event is static and would outlive this test, so a listener left on it would go on
    // recording rebuilds. The call below shows that the font's own callback is unaffected by the
    // removal.
    VorlaEngine::Font::remove_textureRebuilt(listener);
    g_RebuildCalls.clear();
    VorlaEngine::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(g_RebuildCalls, (std::vector<std::string>{"own"}));
}

TEST(ScriptFont, AStaticFontAnswersFromItsTable)
{
    ObjectPtr<TextRenderingPrivate::Font> native = LayoutTest::MakeFixedFont(12);
    ObjectPtr<Material> material = MakeObject<Material>();
    auto* font = Wrap<VorlaEngine::Font>(native.get());
    EXPECT_FALSE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 12);
    EXPECT_TRUE(font->HasCharacter(u'a'));
    EXPECT_FALSE(font->HasCharacter(u'~')) << "past the table's last character";
    EXPECT_EQ(font->get_material(), nullptr);
    // The font refers to its material by instance ID, so the object itself is kept alive by the
    // test's own reference.
    native->GetWritableFields().m_DefaultMaterial = PPtr<Material>(material->GetInstanceID());
    // Comparing pointers works because an object has one wrapper: Wrap finds the one the getter
    // returned.
    EXPECT_EQ(font->get_material(), Wrap<VorlaEngine::Material>(material.get()));
    // get_dynamic follows this field: with -2 the same font reports itself as dynamic.
    native->GetWritableFields().m_ConvertCase = -2;
    EXPECT_TRUE(font->get_dynamic());
    native->GetWritableFields().m_ConvertCase = 0;
}

TEST(ScriptCharacterInfo, CornersAndMetrics)
{
    VorlaEngine::CharacterInfo info;
    // These fractions are exact in binary, so the corner sums below can be compared without a
    // tolerance.
    info.uv = VorlaEngine::Rect(0.25f, 0.5f, 0.125f, 0.25f);
    info.vert = VorlaEngine::Rect(1.5f, -2.0f, 8.9f, -10.5f);
    info.width = 9.9f;
    info.ascent = 12;
    // Metrics are cut to whole numbers toward zero, not rounded: 9.9 gives 9 and 8.9 gives 8. The
    // height is stored as negative and is returned as positive.
    EXPECT_EQ(info.get_advance(), 9);
    EXPECT_EQ(info.get_glyphWidth(), 8);
    EXPECT_EQ(info.get_glyphHeight(), 10);
    EXPECT_EQ(info.get_bearing(), 1);
    EXPECT_EQ(info.get_minX(), 1);
    // The sum is cut, not its parts: 1.5 + 8.9 = 10.4 gives 10, while 1 + 8 would give 9.
    EXPECT_EQ(info.get_maxX(), 10);
    // Vertical values are offset by the ascent: 12 - 2 = 10 at the top, and for the bottom -2 -
    // 10.5 = -12.5 is cut to -12, leaving 0.
    EXPECT_EQ(info.get_maxY(), 10);
    EXPECT_EQ(info.get_minY(), 12 - 12);
    EXPECT_EQ(info.get_uvBottomRight(), VorlaEngine::Vector2(0.375f, 0.5f));
    EXPECT_EQ(info.get_uvTopLeft(), VorlaEngine::Vector2(0.25f, 0.75f));
    // Flipping swaps the bottom-right and top-left corners; the other two keep their places, as
    // the last two checks show.
    info.flipped = true;
    EXPECT_EQ(info.get_uvBottomRight(), info.get_uvTopLeftUnFlipped());
    EXPECT_EQ(info.get_uvTopLeft(), info.get_uvBottomRightUnFlipped());
    EXPECT_EQ(info.get_uvBottomLeft(), VorlaEngine::Vector2(0.25f, 0.5f));
    EXPECT_EQ(info.get_uvTopRight(), VorlaEngine::Vector2(0.375f, 0.75f));
}

// A text mesh on its game object, with the fixed font as the process's default font.
class ScriptTextMesh : public testing::Test
{
protected:
    ScriptTextMesh()
        : font(LayoutTest::MakeFixedFont())
        , fallback(LayoutTest::MakeFixedFont())
    {
        // Generators are shared by the whole process, so those left by earlier tests must go
        // before a count means anything.
        TextRenderingPrivate::FlushTextMeshGenerators();
        TextRenderingPrivate::SetDefaultFont(fallback->GetInstanceID());
        // The null pointer ends the variable-length list of component names.
        holder = &CreateGameObjectWithComponents("Label", "Transform", "TextMesh", nullptr);
        native = static_cast<TextRenderingPrivate::TextMesh*>(
            holder->FindComponentOfExactClass(TextRenderingPrivate::TextMesh::kClassID));
        mesh = Wrap<VorlaEngine::TextMesh>(native);
    }

    ~ScriptTextMesh() override
    {
        // The component goes first, while its default font is still set; then the process-wide
        // font and generators are cleared for the next test.
        DestroyGameObject(*holder);
        TextRenderingPrivate::SetDefaultFont(0);
        TextRenderingPrivate::FlushTextMeshGenerators();
    }

    ObjectPtr<TextRenderingPrivate::Font> font;
    // A second font, distinct from the first, so a test can tell a font that was assigned from the
    // default one.
    ObjectPtr<TextRenderingPrivate::Font> fallback;
    Vorla::GameObject* holder = nullptr;
    TextRenderingPrivate::TextMesh* native = nullptr;
    VorlaEngine::TextMesh* mesh = nullptr;
};

TEST_F(ScriptTextMesh, SettersReachTheComponentAndRebuildOnlyOnAChange)
{
    ASSERT_NE(native, nullptr);
    mesh->set_font(Wrap<VorlaEngine::Font>(font.get()));
    EXPECT_EQ(native->GetFont(), font.get());
    // The text is UTF-8 with a two-byte letter, so it must survive the conversion to a script
    // string and back.
    mesh->set_text(Managed::NewString("h\xC3\xA9"));
    EXPECT_EQ(EngineAPITest::Text(mesh->get_text()), "h\xC3\xA9");
    // With the count back at 0, a count of 1 after the setter means that the text was built again.
    TextRenderingPrivate::FlushTextMeshGenerators();
    mesh->set_color(VorlaEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(TextRenderingPrivate::GetTextMeshGeneratorCount(), 1u);
    TextRenderingPrivate::FlushTextMeshGenerators();
    // 0.999 converts to the same byte as 1.
    mesh->set_color(VorlaEngine::Color(0.999f, 0.0f, 0.0f, 1.0f));
    // 0.999 * 255 is 254.745, which rounds to 255, so the stored colour does not change and
    // nothing is built.
    EXPECT_EQ(TextRenderingPrivate::GetTextMeshGeneratorCount(), 0u);
    // These are the values the component already holds, so neither setter may cause a build; the
    // change to 2 below must.
    mesh->set_fontSize(0);
    mesh->set_characterSize(1.0f);
    EXPECT_EQ(TextRenderingPrivate::GetTextMeshGeneratorCount(), 0u);
    mesh->set_characterSize(2.0f);
    EXPECT_EQ(TextRenderingPrivate::GetTextMeshGeneratorCount(), 1u);
    mesh->set_font(nullptr);
    EXPECT_EQ(native->GetFont(), fallback.get()) << "no font reference: the default font";
}

TEST_F(ScriptTextMesh, ADestroyedComponentRaises)
{
    // Only the native component is destroyed. The script wrapper stays reachable and must raise
    // when used, and the game object is left for the fixture to destroy.
    DestroyObjectChecked(native, true);
    EXPECT_EQ(RaisedBy([&] { mesh->set_text(Managed::NewString("x")); }).rfind("System.NullReferenceException", 0), 0u);
}
} // namespace
