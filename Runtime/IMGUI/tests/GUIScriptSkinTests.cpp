// The script-side skins and styles over the GUI's style internal calls: the skin's style lookup,
// the error style, the default font, the style wrappers' lifetimes and the null-content draw.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Runtime.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "Runtime/Scripting/ScriptingMainThreadQueue.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Testing/TestReports.h"
#include "Runtime/Text/tests/LayoutTestFont.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/GUISkin.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace GUISkinScriptTest
{
using SkinObject = VorlaEngine::GUISkin;
using SkinOffset = VorlaEngine::RectOffset;
using SkinStyle = VorlaEngine::GUIStyle;
using SkinStyleState = VorlaEngine::GUIStyleState;

using GUIScriptSkin = IMGUITest::GUITest;

Managed::String* Text(const char* text)
{
    return Managed::NewString(text);
}

// A null style prints as "<null>", so callers can pass the result of a failed lookup straight in.
std::string Name(SkinStyle* style)
{
    return style != nullptr ? Managed::ToUtf8(style->get_name()) : "<null>";
}

SkinStyle* NamedStyle(const char* name)
{
    SkinStyle* style = SkinStyle::New();
    style->set_name(Text(name));
    return style;
}

// Builds the managed array that a script would assign, with one slot per list entry. Null entries
// are stored as they are, which lets a test put a hole in the middle of the array.
Managed::ArrayOf<SkinStyle*>* Styles(std::initializer_list<SkinStyle*> styles)
{
    auto* array = reinterpret_cast<Managed::ArrayOf<SkinStyle*>*>(
        Managed::NewArray(Managed::ClassOf<SkinStyle>(), int32_t(styles.size())));
    int32_t i = 0;
    for (SkinStyle* style : styles)
    {
        (*array)[i++] = style;
    }
    return array;
}

// Runs the finaliser by hand, so the style is released at a known point in the test and not
// whenever a collection happens to run.
void FreeStyle(SkinStyle* style)
{
    SkinStyle::Finalize(reinterpret_cast<Managed::Object*>(style));
}

::GUIStyle& Native(SkinStyle* style)
{
    // This is a reference into the style's own native data and not a copy. A write through it,
    // such as setting fixedHeight, shows up in the next wrapper getter.
    return ::GUIStyle::FromValue(*static_cast<GUIStyleValue*>(style->m_Ptr));
}
} // namespace GUISkinScriptTest

using namespace GUISkinScriptTest;

// The skin keeps one table from name to style. Built-in styles are in it first and custom ones are
// added in array order, so a later entry with the same name, whatever its case, takes the place of
// the earlier one.
TEST_F(GUIScriptSkin, LookupIgnoresCaseAndCustomStylesReplaceEarlierNames)
{
    SkinObject* skin = VorlaEngine::ScriptableObject::CreateInstance<SkinObject>();
    ASSERT_NE(skin, nullptr);
    // Kept from before the custom styles are set, to show further down that only the lookup
    // changes and not the button field.
    SkinStyle* builtinButton = skin->get_button();
    ASSERT_NE(builtinButton, nullptr) << "enabling the skin made its built-in styles";
    EXPECT_EQ(Name(builtinButton), "button");

    SkinStyle* customButton = NamedStyle("Button");
    SkinStyle* firstTitle = NamedStyle("title");
    SkinStyle* secondTitle = NamedStyle("TITLE");
    // "Button" displaces the built-in "button", "TITLE" displaces "title", and the null between
    // them has to be passed over without ending the registration.
    skin->set_customStyles(Styles({customButton, nullptr, firstTitle, secondTitle}));

    struct Case
    {
        const char* name;
        SkinStyle* expected;
    };

    const Case cases[] = {
        {"box", skin->get_box()},
        {"BOX", skin->get_box()},
        {"HorizontalScrollbarThumb", skin->get_horizontalScrollbarThumb()},
        {"button", customButton},
        {"Title", secondTitle},
        {"missing", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skin->FindStyle(Text(c.name)), c.expected);
    }
    EXPECT_EQ(skin->get_button(), builtinButton) << "the built-in field keeps its own style";

    int32_t count = 0;
    // The enumerator walks the lookup table and not the array, so displaced styles and the null
    // entry do not turn up in it.
    SkinObject::StyleEnumerator* styles = skin->GetEnumerator();
    while (styles->MoveNext())
    {
        EXPECT_NE(styles->get_Current(), nullptr);
        ++count;
    }
    // Of the four array entries, "Button" reuses a built-in name, the null adds nothing and the
    // two titles share one name, so the count grows by 1, from 20 to 21.
    EXPECT_EQ(count, SkinObject::kBuiltinStyleCount + 1) << "20 built-in names and one custom title";
    // The styles are released first, while the skin is still alive to reach them through. The
    // other tests that create a skin keep this order too.
    IMGUITest::FreeSkinStyles(reinterpret_cast<Managed::Object*>(skin));
    VorlaEngine::Object::DestroyImmediate(skin);
}

// GetStyle differs from FindStyle on a miss: it reports the wanted name together with the skin's
// name and hands back the shared error style, where FindStyle gives null.
TEST_F(GUIScriptSkin, MissingStylesWarnAndGiveTheErrorStyle)
{
    SkinObject* skin = VorlaEngine::ScriptableObject::CreateInstance<SkinObject>();
    skin->set_name(Text("MenuSkin"));
    SkinStyle* found = nullptr;
    const std::string reports = CaptureReports([&] { found = skin->GetStyle(Text("headline")); });
    // Compares pointers, since the error style is one shared object. The assertion is fatal
    // because found is dereferenced below.
    ASSERT_EQ(found, SkinObject::get_error());
    EXPECT_NE(reports.find("headline"), std::string::npos) << reports;
    EXPECT_NE(reports.find("MenuSkin"), std::string::npos) << reports;
    EXPECT_TRUE(found->get_stretchHeight());
    // Opaque red, read from the native state and not through the wrapper. Comparing vectors makes
    // a failure print all four components.
    const StyleColorValue& color = Native(found).GetState(0).textColor;
    EXPECT_EQ((std::vector<float>{color.r, color.g, color.b, color.a}), (std::vector<float>{1, 0, 0, 1}));

    // Without a custom-style array the skin says so and still registers its built-in styles.
    std::string applied = CaptureReports([&] { skin->set_customStyles(nullptr); });
    EXPECT_NE(applied.find(VorlaEngine::ScriptTexts::kGUISkinNoCustomStylesMessage), std::string::npos) << applied;
    EXPECT_EQ(skin->FindStyle(Text("scrollview")), skin->get_scrollView());

    IMGUITest::FreeSkinStyles(reinterpret_cast<Managed::Object*>(skin));
    VorlaEngine::Object::DestroyImmediate(skin);
    // Starts as a style that is not null, so the null expected below can only have come from
    // FindStyle.
    SkinStyle* afterDestroy = SkinObject::get_error();
    // DestroyImmediate leaves the managed object callable. A lookup on it must report the
    // destroyed skin and return null, even for a built-in name such as "box".
    const std::string destroyed = CaptureReports([&] { afterDestroy = skin->FindStyle(Text("box")); });
    EXPECT_EQ(afterDestroy, nullptr);
    EXPECT_NE(destroyed.find(VorlaEngine::ScriptTexts::kGUISkinNullMessage), std::string::npos) << destroyed;
}

TEST_F(GUIScriptSkin, StyleMembersReachTheNativeStyle)
{
    SkinStyle* style = NamedStyle("panel");
    SkinOffset* given = SkinOffset::New(2, 3, 4, 5);
    style->set_padding(given);
    // Finalising the source right after the setter shows that set_padding copied the four values:
    // the getter below still reads 2, 3, 4, 5.
    SkinOffset::Finalize(reinterpret_cast<Managed::Object*>(given));
    SkinOffset* padding = style->get_padding();
    EXPECT_EQ(style->get_padding(), padding) << "cached";
    EXPECT_EQ(Managed::ToUtf8(padding->ToString()), "RectOffset (l:2 r:3 t:4 b:5)");
    EXPECT_EQ(padding->get_horizontal(), 5);
    padding->set_left(7);
    EXPECT_EQ(Native(style).GetOffset(2).left, 7) << "the wrapper borrows the style's own offsets";
    // Remove shrinks the rectangle by the padding, whose left is now 7 and right still 3: x is 0 +
    // 7 = 7 and the width is 100 - 7 - 3 = 90.
    const VorlaEngine::Rect inner = padding->Remove(VorlaEngine::Rect(0, 0, 100, 50));
    EXPECT_EQ(inner.x(), 7.0f);
    EXPECT_EQ(inner.width(), 90.0f);
    EXPECT_EQ(Managed::ToUtf8(style->ToString()), "GUIStyle 'panel'");

    style->set_wordWrap(true);
    EXPECT_TRUE(style->get_isHeightDependantOnWidth());
    // Word wrap alone makes the height follow the width. A fixed height of 20 overrides that, and
    // because it is written natively the getter must read the live value.
    Native(style).fixedHeight = 20.0f;
    EXPECT_FALSE(style->get_isHeightDependantOnWidth());

    // A null content is refused with an error before anything is drawn.
    const std::string reports =
        CaptureReports([&] { style->Draw(VorlaEngine::Rect(0, 0, 10, 10), nullptr, 1, false); });
    EXPECT_NE(reports.find(VorlaEngine::ScriptTexts::kGUIStyleNullContentMessage), std::string::npos) << reports;
    // A null offset throws, unlike the null content above, which is only reported.
    EXPECT_THROW(style->set_margin(nullptr), Managed::ManagedException);
    FreeStyle(style);
    // The padding wrapper only borrowed from the style, so it can be finalised after it.
    SkinOffset::Finalize(reinterpret_cast<Managed::Object*>(padding));
}

// The native state lives inside its style, so a script that holds only the state must keep the
// whole style from being finalised. The wrapper does this through its m_SourceStyle reference.
TEST_F(GUIScriptSkin, StateWrapperKeepsItsStyleAliveThroughACollection)
{
    Managed::GCHandle handle{};
    {
        SkinStyle* style = NamedStyle("kept");
        SkinStyleState* normal = style->get_normal();
        normal->set_textColor(VorlaEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
        // The handle roots the state and not the style. Once the block ends, the style is
        // reachable only through the state.
        handle = Managed::NewHandle(reinterpret_cast<Managed::Object*>(normal), Managed::HandleKind::kStrong);
    }
    Managed::CollectGarbage();
    // Runs any release a finaliser queued, so a style collected by mistake would really be gone
    // before the checks below.
    DrainMainThreadReleases();
    auto* normal = reinterpret_cast<SkinStyleState*>(Managed::GetHandleTarget(handle));
    ASSERT_NE(normal->m_SourceStyle, nullptr);
    ASSERT_NE(normal->m_SourceStyle->m_Ptr, nullptr) << "the style was not finalised";
    EXPECT_EQ(static_cast<::GUIStyleState*>(normal->m_Ptr)->textColor.g, 0.5f);
    FreeStyle(normal->m_SourceStyle);
    Managed::FreeHandle(handle);
}

// Finalisers may run on a collector thread, where native GUI data must not be freed. An owning
// wrapper therefore queues its release for the main thread, while a wrapper that borrows from a
// style queues nothing.
TEST_F(GUIScriptSkin, OwningWrappersFinalisedElsewhereFreeOnTheMainThreadAndBorrowedOnesNever)
{
    SkinStyle* style = NamedStyle("owner");
    // Constructed on its own and not taken from a style, so this state owns its native data,
    // unlike the one get_normal returns below.
    auto* owned = reinterpret_cast<SkinStyleState*>(Managed::NewObject(Managed::ClassOf<SkinStyleState>()));
    SkinStyleState::Construct(owned);
    SkinOffset* own = SkinOffset::New(1, 1, 1, 1);
    SkinStyleState* borrowed = style->get_normal();
    // The queue may already hold releases from earlier work, so the count is compared with this
    // baseline and not with zero.
    const size_t queued = GetQueuedMainThreadReleaseCount();
    std::thread collector(
        [&]
        {
            // A thread has to be attached to the managed runtime before it touches managed
            // objects, and detached before it ends.
            Managed::AttachCurrentThread();
            SkinStyleState::Finalize(reinterpret_cast<Managed::Object*>(owned));
            SkinOffset::Finalize(reinterpret_cast<Managed::Object*>(own));
            SkinStyleState::Finalize(reinterpret_cast<Managed::Object*>(borrowed));
            SkinStyle::Finalize(reinterpret_cast<Managed::Object*>(style));
            Managed::DetachCurrentThread();
        });
    collector.join();
    // Four finalisers ran but only three releases were queued, since the borrowed state adds none.
    EXPECT_EQ(GetQueuedMainThreadReleaseCount(), queued + 3) << "the state, the offset and the style";
    // The pointer is cleared when the finaliser runs, before the queued release has been drained.
    EXPECT_EQ(owned->m_Ptr, nullptr);
    EXPECT_NE(borrowed->m_Ptr, nullptr) << "a borrowed state is left to its style";
    EXPECT_GE(DrainMainThreadReleases(), 3u);
}

TEST_F(GUIScriptSkin, TheCurrentSkinsFontBecomesTheDefaultAtOnceAnotherSkinsWhenItIsMadeCurrent)
{
    ObjectPtr<TextRenderingPrivate::Font> first = LayoutTest::MakeFixedFont();
    ObjectPtr<TextRenderingPrivate::Font> second = LayoutTest::MakeFixedFont();
    // Gives a native font the managed wrapper that set_font takes.
    auto wrap = [](TextRenderingPrivate::Font& font)
    {
        Managed::Object* wrapper = Managed::NewObject(Managed::ClassOf<VorlaEngine::Font>());
        return reinterpret_cast<VorlaEngine::Font*>(
            ConnectScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper), font));
    };
    SkinObject* current = VorlaEngine::ScriptableObject::CreateInstance<SkinObject>();
    SkinObject* other = VorlaEngine::ScriptableObject::CreateInstance<SkinObject>();
    current->MakeCurrent();
    current->set_font(wrap(*first));
    EXPECT_EQ(GetGUIDefaultFontID(), first->GetInstanceID());
    // Setting a font on a skin that is not current only stores it. The default changes later, when
    // MakeCurrent picks the stored font up.
    other->set_font(wrap(*second));
    EXPECT_EQ(GetGUIDefaultFontID(), first->GetInstanceID()) << "not the current skin";
    other->MakeCurrent();
    EXPECT_EQ(GetGUIDefaultFontID(), second->GetInstanceID());

    // The current skin and the default font are global, so both are cleared before the skins and
    // fonts of this test go away.
    SkinObject::current = nullptr;
    SetGUIDefaultFont(nullptr);
    for (SkinObject* skin : {current, other})
    {
        IMGUITest::FreeSkinStyles(reinterpret_cast<Managed::Object*>(skin));
        VorlaEngine::Object::DestroyImmediate(skin);
    }
}
