// Texts on a canvas of the test scene: the generation settings per font kind and canvas scale, the
// text setter, the font settings' repair after loading, the registry of texts per font and its
// rebuild notification, and the preferred size a fitter takes.
#include "Platform/Managed/Objects.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Text/tests/DynamicFontTestSupport.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Transform.h"
#include "ScriptAPI/UI/FontData.h"
#include "ScriptAPI/UI/FontUpdateTracker.h"
#include "ScriptAPI/UI/Layout/ContentSizeFitter.h"
#include "ScriptAPI/UI/Testing/UITestScene.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/tests/GraphicTestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace UITesting
{
namespace
{
// Built by appending: GCC 12 takes the folder-plus-name concatenation for an overrun.
std::string DejaVuSansPath()
{
    std::string path(DynamicFontTest::kDejaVuFolder);
    path.append("/DejaVuSans.ttf");
    return path;
}

using namespace VorlaEngine;
using namespace VorlaEngine::UI;

// The cast checks nothing, so the caller must name the script class that belongs to the native
// object.
template <class T>
T* Wrap(::Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

class UITexts : public UITestScene
{
protected:
    void SetUp() override
    {
        UITestScene::SetUp();
        m_Canvas = NewOverlayCanvas("Canvas");
    }

    void TearDown() override
    {
        // The scene goes first, because its texts still refer to the fonts. Releasing the fonts
        // before it would leave live texts on freed native objects.
        UITestScene::TearDown();
        m_Dynamic.reset();
        m_Bitmap.reset();
    }

    // The label has no font yet, so each test assigns the one it needs. A text without a font
    // isn't in the registry, which the registry test relies on.
    Text* NewText(const char* text, float width = 200, float height = 50)
    {
        GameObject* object = NewRectObject("Text", m_Canvas->get_gameObject());
        Add<VorlaEngine::CanvasRenderer>(object);
        Text* label = Add<Text>(object);
        static_cast<RectTransform*>(object->get_transform())->set_sizeDelta(Vector2(width, height));
        label->set_text(Managed::NewString(text));
        return label;
    }

    Font* DejaVu()
    {
        // The font file is read and loaded once per test; later calls wrap the same native font,
        // so they refer to the same registry entry.
        if (m_Dynamic == nullptr)
        {
            m_Dynamic = std::make_unique<DynamicFontTest::DynamicFont>(DynamicFontTest::ReadFile(DejaVuSansPath()));
            m_Dynamic->Load();
        }
        return Wrap<Font>(m_Dynamic->font.get());
    }

    Font* Bitmap(int32_t nativeSize)
    {
        // Each call replaces the font held here and gives up the fixture's hold on the previous
        // one, so a test should ask for its bitmap font once and keep the pointer.
        m_Bitmap = LayoutTest::MakeFixedFont(nativeSize);
        return Wrap<Font>(m_Bitmap.get());
    }

    // Null means that the registry doesn't exist yet or has no entry for the font. A font whose
    // texts have all left still has an entry, and yields an empty list instead.
    static Managed::List<Text*>* Listed(Font* font)
    {
        if (FontUpdateTracker::m_Tracked == nullptr)
        {
            return nullptr;
        }
        Managed::List<Text*>** found = FontUpdateTracker::m_Tracked->Find(font);
        return found != nullptr ? *found : nullptr;
    }

    Canvas* m_Canvas = nullptr;
    std::unique_ptr<DynamicFontTest::DynamicFont> m_Dynamic;
    ObjectPtr<TextRenderingPrivate::Font> m_Bitmap;
};

TEST_F(UITexts, TheGeneratorGetsSizesInScreenPixelsCappedAtAThousand)
{
    m_Canvas->set_scaleFactor(2.5f);
    Text* text = NewText("Hello");
    text->set_font(DejaVu());
    EXPECT_FLOAT_EQ(text->get_pixelsPerUnit(), 2.5f);
    // The default font size of 14 times the canvas scale of 2.5 gives 35.
    EXPECT_EQ(text->GetGenerationSettings(Vector2(10, 10)).fontSize, 35);
    text->set_fontSize(500);
    const TextGenerationSettings capped = text->GetGenerationSettings(Vector2(10, 10));
    // 500 at a scale of 2.5 would be 1250, so the cap of 1000 applies.
    EXPECT_EQ(capped.fontSize, 1000);
    EXPECT_EQ(capped.resizeTextMaxSize, 100);

    Text* bitmap = NewText("Hello");
    bitmap->set_font(Bitmap(20));
    bitmap->set_fontSize(10);
    // For a bitmap font the ratio is its native size over the requested size, 20 / 10 = 2, and the
    // canvas scale of 2.5 plays no part.
    EXPECT_FLOAT_EQ(bitmap->get_pixelsPerUnit(), 2);
    const TextGenerationSettings settings = bitmap->GetGenerationSettings(Vector2(30, 40));
    // A bitmap font can't be rasterised at another size, so the size is passed as 0 and the
    // extents carry the scale: 30 x 2 = 60 and 40 x 2 = 80, each with a margin of 0.0001.
    EXPECT_EQ(settings.fontSize, 0);
    EXPECT_FLOAT_EQ(settings.generationExtents.x, 60.0001f);
    EXPECT_FLOAT_EQ(settings.generationExtents.y, 80.0001f);

    EXPECT_EQ(Text::GetTextAnchorPivot(TextAnchor::LowerRight), Vector2(1, 0));
    // 42 is no anchor of the enum; such a value falls back to the pivot (0, 0).
    EXPECT_EQ(Text::GetTextAnchorPivot(TextAnchor(42)), Vector2(0, 0));
}

TEST_F(UITexts, ANullTextStoresTheEmptyStringAndMarksOnlyTheVertices)
{
    Text* text = NewText("Shown");
    text->set_font(DejaVu());
    // The text is brought up to date before the callbacks are registered, so the counter sees only
    // what the calls below cause.
    Canvas::ForceUpdateCanvases();
    DirtyCounter* counter = Add<DirtyCounter>(NewObject("Counter"));
    text->RegisterDirtyLayoutCallback(counter->LayoutAction());
    text->RegisterDirtyVerticesCallback(counter->VerticesAction());
    text->set_text(nullptr);
    EXPECT_EQ(Managed::ToUtf8(text->get_text()), "");
    EXPECT_EQ(counter->m_Vertices, 1);
    EXPECT_EQ(counter->m_Layout, 0);
    // The text is already empty, so neither null nor an empty string counts as a change and the
    // count stays at 1.
    text->set_text(nullptr);
    text->set_text(Managed::NewString(""));
    EXPECT_EQ(counter->m_Vertices, 1);

    text->set_text(Managed::NewString("Again"));
    EXPECT_EQ(counter->m_Layout, 1);
    // NewString is called again for the same characters, and neither count rises: vertices stay at
    // 2, one for the emptying and one for the first "Again".
    text->set_text(Managed::NewString("Again"));
    EXPECT_EQ(counter->m_Vertices, 2);
}

TEST_F(UITexts, FontDataClampsItsSizesAfterLoadingOnly)
{
    // A bare New leaves the sizes and line spacing at 0; the usable values come from
    // get_defaultFontData.
    FontData* plain = FontData::New();
    EXPECT_EQ(plain->get_fontSize(), 0);
    EXPECT_EQ(plain->get_lineSpacing(), 0);
    FontData* defaults = FontData::get_defaultFontData();
    EXPECT_EQ(defaults->get_fontSize(), 14);
    EXPECT_EQ(defaults->get_lineSpacing(), 1);
    EXPECT_TRUE(defaults->get_richText());

    // The setters store out-of-range values as they are. Only OnAfterDeserialize repairs them: 500
    // becomes 300 and -4 becomes 0, while 77 stays although it is now above the maximum size, so
    // the two limits aren't ordered against each other.
    defaults->set_fontSize(500);
    defaults->set_maxSize(-4);
    defaults->set_minSize(77);
    EXPECT_EQ(defaults->get_fontSize(), 500);
    defaults->OnAfterDeserialize();
    EXPECT_EQ(defaults->get_fontSize(), 300);
    EXPECT_EQ(defaults->get_maxSize(), 0);
    EXPECT_EQ(defaults->get_minSize(), 77);
}

TEST_F(UITexts, TheRegistryListsEnabledTextsOncePerFont)
{
    Text* text = NewText("Listed");
    Font* dejavu = DejaVu();
    EXPECT_EQ(Listed(dejavu), nullptr) << "no font, not listed";
    text->set_font(dejavu);
    ASSERT_NE(Listed(dejavu), nullptr);
    EXPECT_EQ(Listed(dejavu)->Count(), 1);
    // Setting the font has already listed the text, so tracking it again must not add a second
    // entry, which would notify it twice per rebuild.
    FontUpdateTracker::TrackText(text);
    EXPECT_EQ(Listed(dejavu)->Count(), 1);

    text->set_enabled(false);
    EXPECT_EQ(Listed(dejavu)->Count(), 0) << "the entry stays, empty";
    text->set_enabled(true);
    EXPECT_EQ(Listed(dejavu)->Count(), 1);
}

TEST_F(UITexts, ARebuildReachesOnlyTheTextsOfTheRebuiltFont)
{
    Font* dejavu = DejaVu();
    Font* bitmap = Bitmap(10);
    Text* ofDejaVu = NewText("One");
    ofDejaVu->set_font(dejavu);
    Text* ofBitmap = NewText("Two");
    ofBitmap->set_font(bitmap);
    // The update clears the dirty flags left by creating the texts; otherwise the checks after the
    // rebuild couldn't tell who was notified.
    Canvas::ForceUpdateCanvases();
    ASSERT_FALSE(ofDejaVu->m_VertsDirty);
    Font::InvokeTextureRebuilt_Internal(dejavu);
    EXPECT_TRUE(ofDejaVu->m_VertsDirty);
    EXPECT_FALSE(ofBitmap->m_VertsDirty);

    // While the text fills its own vertices a rebuild is ignored.
    Canvas::ForceUpdateCanvases();
    ofDejaVu->m_DisableFontTextureRebuiltCallback = true;
    Font::InvokeTextureRebuilt_Internal(dejavu);
    EXPECT_FALSE(ofDejaVu->m_VertsDirty);
    ofDejaVu->m_DisableFontTextureRebuiltCallback = false;

    // A text destroyed while listed (its disabling already done) leaves on the next rebuild.
    ofBitmap->set_enabled(false);
    // Disabling has taken the text off the list, so it is put back by hand. Destroying the object
    // then leaves a stale entry, which the rebuild notification has to drop.
    FontUpdateTracker::TrackText(ofBitmap);
    ASSERT_EQ(Listed(bitmap)->Count(), 1);
    VorlaEngine::Object::DestroyImmediate(ofBitmap->get_gameObject());
    Font::InvokeTextureRebuilt_Internal(bitmap);
    EXPECT_EQ(Listed(bitmap)->Count(), 0);
}

TEST_F(UITexts, AFitterTakesTheTextsPreferredWidth)
{
    // The width of 10 is far below the preferred width, so the final equality can hold only if the
    // fitter has resized the rect.
    Text* text = NewText("A fairly long label", 10, 30);
    text->set_font(DejaVu());
    text->set_horizontalOverflow(HorizontalWrapMode::Overflow);
    // The preferred width is read before the fitter exists, so the expected value doesn't depend
    // on the fitter's own result.
    const float preferred = text->get_preferredWidth();
    EXPECT_GT(preferred, 50);
    auto* fitter = Add<ContentSizeFitter>(text->get_gameObject());
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    // The fitter's new width is checked only after this call has run the pending layout.
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(static_cast<RectTransform*>(text->get_transform())->get_rect().width(), preferred);
    EXPECT_FALSE(Canvas::GetDefaultCanvasTextMaterial() == nullptr);
    EXPECT_EQ(text->get_defaultMaterial(), Canvas::GetDefaultCanvasTextMaterial());
}
} // namespace
} // namespace UITesting
