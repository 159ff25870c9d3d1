// The script-side GUIContent: its constructors, the shared empty content and temporaries, and its
// fields read in place by the native content conversion.
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Runtime/IMGUI/GUIBindingSupport.h"
#include "Runtime/IMGUI/tests/IMGUITestSupport.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ScriptContent = VorlaEngine::GUIContent;

using GUIScriptContent = IMGUITest::GUITest;

// Gives null a text of its own, so that a check can tell a null string from an empty one.
std::string ContentText(Managed::String* text)
{
    return text != nullptr ? Managed::ToUtf8(text) : "<null>";
}

std::u16string Units(const UTF16String& text)
{
    return std::u16string(text.GetText(), size_t(text.GetLength()));
}

// Allocates the object without running a script constructor, so the test can call each constructor
// itself and see what it alone does to the fields.
ScriptContent* BareContent()
{
    return reinterpret_cast<ScriptContent*>(Managed::NewObject(Managed::ClassOf<ScriptContent>()));
}
} // namespace

// Follows contents from construction to native use. The default constructor must leave empty
// strings and not null, and copying from null must throw a managed exception.
TEST_F(GUIScriptContent, ConstructorsSharedContentsAndTheNativeConversion)
{
    ScriptContent* empty = BareContent();
    ScriptContent::Construct(empty);
    EXPECT_EQ(ContentText(empty->m_Text), "");
    EXPECT_EQ(ContentText(empty->m_Tooltip), "");
    EXPECT_EQ(empty->m_Image, nullptr);

    ScriptContent* full = BareContent();
    ScriptContent::ConstructFull(full, Managed::NewString("Play"), nullptr, Managed::NewString("Starts the level"));
    ScriptContent* copy = BareContent();
    ScriptContent::ConstructCopy(copy, full);
    EXPECT_EQ(ContentText(copy->get_text()), "Play");
    EXPECT_EQ(ContentText(copy->get_tooltip()), "Starts the level");
    ScriptContent* orphan = BareContent();
    EXPECT_THROW(ScriptContent::ConstructCopy(orphan, nullptr), Managed::ManagedException);

    // The native side reads text and tooltip from the fields in place.
    const ::GUIContent& native = GetTempNativeGUIContent(reinterpret_cast<ScriptingObjectPtr>(full));
    EXPECT_EQ(Units(native.text), u"Play");
    EXPECT_EQ(Units(native.tooltip), u"Starts the level");
    EXPECT_EQ(native.image, 0);

    ScriptContent* none = ScriptContent::get_none();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ScriptContent::get_none(), none) << "one shared empty content";
    ScriptContent* temp = ScriptContent::Temp(Managed::NewString("Score"));
    EXPECT_NE(temp, none);
    // The second call returns the same object with its text overwritten: "Score" is gone and temp
    // now reads "Lives". A caller must therefore not hold on to a temporary across calls.
    EXPECT_EQ(ScriptContent::Temp(Managed::NewString("Lives")), temp) << "one shared temporary";
    EXPECT_EQ(ContentText(temp->m_Text), "Lives");
    ScriptContent::ClearStaticCache();
    // Clearing sets the temporary's text to null, not to an empty string, while the shared empty
    // content keeps its "".
    EXPECT_EQ(temp->m_Text, nullptr);
    EXPECT_EQ(ContentText(none->m_Text), "") << "the empty content is not a temporary";
}
