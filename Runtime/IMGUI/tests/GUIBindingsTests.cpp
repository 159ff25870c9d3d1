// The GUI's internal calls, resolved by their script-side names through the managed runtime and
// called as the script side calls them.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/IMGUI/GUIBindingSupport.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/InputEventQueue.h"
#include "Runtime/IMGUI/tests/GUIDrawingTestSupport.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/Engine/GUISkin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using Obj = ScriptingObjectPtr;
using IMGUITest::GUIDrawingTest;

// Script-side shapes of the wrapped records: the native record first, then the owning style.
class TestWrapper : public Managed::ScriptObject
{
public:
    // Cleanup sets this to null, and the calls tried on such a wrapper afterwards raise instead of
    // touching freed memory.
    void* m_Ptr;
    // Set by hand in the style-part test, where it tells Cleanup that m_Ptr lies inside another
    // style's record and must not be freed on its own.
    Managed::Object* m_SourceStyle;
};

// Script-side shape of a content: two strings and an image wrapper, all managed references. A test
// fills just the fields it needs, so the tooltip can stay unset.
class TestContent : public Managed::ScriptObject
{
public:
    Managed::String* m_Text;
    Managed::Object* m_Image;
    Managed::String* m_Tooltip;
};

Managed::Class* const s_TestWrapper = Managed::ClassBuilder<TestWrapper>("IMGUITests.dll", "IMGUITest", "Wrapper")
                                          .Field<&TestWrapper::m_Ptr>("m_Ptr", Managed::kFieldPrivate)
                                          .Field<&TestWrapper::m_SourceStyle>("m_SourceStyle", Managed::kFieldPrivate)
                                          .Register();
Managed::Class* const s_TestContent = Managed::ClassBuilder<TestContent>("IMGUITests.dll", "IMGUITest", "Content")
                                          .Field<&TestContent::m_Text>("m_Text", Managed::kFieldPrivate)
                                          .Field<&TestContent::m_Image>("m_Image", Managed::kFieldPrivate)
                                          .Field<&TestContent::m_Tooltip>("m_Tooltip", Managed::kFieldPrivate)
                                          .Register();

// Looks up an internal call under the VorlaEngine prefix, so "RectOffset::Init" resolves
// "VorlaEngine.RectOffset::Init". The cast does not check Function against the registered call:
// return type, parameter types and their order must be spelled exactly as the binding has them, or
// the call is undefined behaviour.
template <class Function>
Function* Icall(const char* name)
{
    const std::string full = std::string("VorlaEngine.") + name;
    auto* function = reinterpret_cast<Function*>(Managed::ResolveInternalCall(full.c_str()));
    EXPECT_NE(function, nullptr) << full;
    return function;
}

// Runs the action and turns a managed exception into "Class: message", or returns an empty string
// when nothing was raised. An exception without a message still gives
// "System.NullReferenceException: " with its trailing space, so the two outcomes cannot be
// confused. Other C++ exceptions pass through.
std::string RaisedBy(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const Managed::ManagedException& e)
    {
        return Managed::GetClassFullName(Managed::GetObjectClass(e.GetObject())) + ": " +
               Managed::GetExceptionMessage(e.GetObject());
    }
    return "";
}

// Allocates the managed object first and then passes it to the given Init call, which stores a new
// native record in m_Ptr. Each wrapper made here is paired with the matching Cleanup call in its
// test.
TestWrapper* NewWrapper(const char* initCall)
{
    auto* wrapper = reinterpret_cast<TestWrapper*>(Managed::NewObject(s_TestWrapper));
    Icall<void(Obj)>(initCall)(reinterpret_cast<Obj>(wrapper));
    return wrapper;
}

Obj AsObj(void* object)
{
    return reinterpret_cast<Obj>(object);
}

std::string Utf8(ScriptingStringPtr string)
{
    return std::string(ScriptingStringToEngineString(string).c_str());
}

using GUIBindings = GUIDrawingTest;

TEST_F(GUIBindings, RectOffsetsReadWriteAndRemove)
{
    TestWrapper* offsets = NewWrapper("RectOffset::Init");
    const Obj self = AsObj(offsets);
    Icall<void(Obj, int32_t)>("RectOffset::set_left")(self, 1);
    Icall<void(Obj, int32_t)>("RectOffset::set_right")(self, 2);
    Icall<void(Obj, int32_t)>("RectOffset::set_top")(self, 3);
    Icall<void(Obj, int32_t)>("RectOffset::set_bottom")(self, 4);
    EXPECT_EQ(Icall<int32_t(Obj)>("RectOffset::get_horizontal")(self), 3);
    EXPECT_EQ(Icall<int32_t(Obj)>("RectOffset::get_vertical")(self), 7);
    const Rectf rect(10.0f, 20.0f, 100.0f, 50.0f);
    // The left and top offsets move the origin and the sums shrink the size: x 10 + 1 = 11, y 20 +
    // 3 = 23, width 100 - 3 = 97, height 50 - 7 = 43. Four different offsets make a swapped side
    // show up.
    const Rectf removed = Icall<Rectf(Obj, const Rectf*)>("RectOffset::INTERNAL_CALL_Remove")(self, &rect);
    EXPECT_EQ(removed, Rectf(11.0f, 23.0f, 97.0f, 43.0f));

    // A freed record raises on every call; freeing again, or a null object, never raises.
    Icall<void(Obj)>("RectOffset::Cleanup")(self);
    EXPECT_EQ(offsets->m_Ptr, nullptr);
    EXPECT_EQ(RaisedBy([&] { Icall<int32_t(Obj)>("RectOffset::get_left")(self); }),
              "System.NullReferenceException: GetRef");
    EXPECT_EQ(RaisedBy([&] { Icall<void(Obj)>("RectOffset::Cleanup")(self); }), "");
    EXPECT_EQ(RaisedBy([&] { Icall<void(Obj)>("GUIStyleState::Cleanup")(nullptr); }), "");
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    // The cleaned RectOffset wrapper serves as a style state here. That works because its m_Ptr is
    // null, so the call raises before it could write a colour into a record of another type.
    EXPECT_EQ(
        RaisedBy([&] { Icall<void(Obj, const ColorRGBAf*)>("GUIStyleState::INTERNAL_set_textColor")(self, &white); }),
        "System.NullReferenceException: GetRef");
}

TEST_F(GUIBindings, StylePartsPointIntoTheStyleAndBadIndicesRaise)
{
    TestWrapper* style = NewWrapper("GUIStyle::Init");
    const Obj self = AsObj(style);
    // An alias of the wrapper's own record, not a copy, so the calls below can be checked through
    // it. It must not be used once GUIStyle::Cleanup has run at the end of the test.
    GUIStyle& native = GUIStyle::FromValue(*static_cast<GUIStyleValue*>(style->m_Ptr));
    EXPECT_EQ(native.stretchWidth, true) << "a new style has the defaults";
    EXPECT_EQ(native.states[0].textColor.a, 1.0f);

    // The address is compared, not the content: the call has to return a pointer into the style so
    // that writes through a part's wrapper reach the style itself.
    auto* state = static_cast<GUIStyleState*>(Icall<void*(Obj, int32_t)>("GUIStyle::GetStyleStatePtr")(self, 2));
    EXPECT_EQ(state, &native.states[2]);
    auto* padding = static_cast<RectOffset*>(Icall<void*(Obj, int32_t)>("GUIStyle::GetRectOffsetPtr")(self, 2));
    EXPECT_EQ(padding, &native.padding);
    // A negative index must raise just as one that is too large does, since either would otherwise
    // yield a pointer outside the states. Only the exception class is searched for, which leaves
    // the message free to change.
    for (const int32_t index : {8, -1})
    {
        SCOPED_TRACE(index);
        EXPECT_NE(RaisedBy([&] { Icall<void*(Obj, int32_t)>("GUIStyle::GetStyleStatePtr")(self, index); })
                      .find("System.ArgumentException"),
                  std::string::npos);
    }
    EXPECT_NE(RaisedBy([&] { Icall<void*(Obj, int32_t)>("GUIStyle::GetRectOffsetPtr")(self, -1); })
                  .find("System.ArgumentException"),
              std::string::npos);
    EXPECT_NE(RaisedBy([&] { Icall<void*(Obj, int32_t)>("GUIStyle::GetRectOffsetPtr")(self, 4); })
                  .find("System.ArgumentException"),
              std::string::npos);

    // A wrapper of a part names its style and does not free the part on cleanup.
    auto* part = reinterpret_cast<TestWrapper*>(Managed::NewObject(s_TestWrapper));
    // Builds by hand what the script side holds for a style part: a pointer to the padding plus
    // the style that owns it. The set_left call then has to show up in native.padding.
    part->m_Ptr = padding;
    part->m_SourceStyle = reinterpret_cast<Managed::Object*>(style);
    Icall<void(Obj, int32_t)>("RectOffset::set_left")(AsObj(part), 6);
    EXPECT_EQ(native.padding.left, 6);
    Icall<void(Obj)>("RectOffset::Cleanup")(AsObj(part));
    // The pointer is dropped although the padding lives on, and the style remains usable: its name
    // is set and read back next.
    EXPECT_EQ(part->m_Ptr, nullptr);

    Icall<void(Obj, Managed::String*)>("GUIStyle::set_name")(self, Managed::NewString("box"));
    EXPECT_EQ(Utf8(Icall<ScriptingStringPtr(Obj)>("GUIStyle::get_name")(self)), "box");
    Icall<void(Obj)>("GUIStyle::Cleanup")(self);
    EXPECT_EQ(RaisedBy([&] { Icall<bool(Obj)>("GUIStyle::get_wordWrap")(self); }),
              "System.NullReferenceException: GetRef");
}

TEST_F(GUIBindings, ContentsBorrowScriptStringsAndANullContentWarns)
{
    GUIStyle style;
    style.padding = RectOffset{2, 2, 1, 1};
    Vector2f size;
    // A null content is reported, not raised, and measuring goes on with an empty text. Only the
    // padding adds width, 2 + 2 = 4, while the height is 12 for the empty text plus 1 + 1 of
    // padding.
    const std::string log = CaptureReports(
        [&] { Icall<void(void*, Obj, Vector2f*)>("GUIStyle::Internal_CalcSize")(&style, nullptr, &size); });
    EXPECT_NE(log.find("GUIContent is null. Use GUIContent.none."), std::string::npos) << log;
    EXPECT_EQ(size, Vector2f(4.0f, 12.0f + 2.0f)) << "measured as empty";

    auto* content = reinterpret_cast<TestContent*>(Managed::NewObject(s_TestContent));
    content->m_Text = Managed::NewString("ab");
    Texture2D* image = MakeTexture(4, 4);
    content->m_Image = reinterpret_cast<Managed::Object*>(GetOrCreateScriptingWrapper(image));
    const GUIContent& native = GetTempNativeGUIContent(AsObj(content));
    int32_t length = 0;
    // Equal addresses prove that no characters were copied. The native text points into the
    // managed string, so it is valid only as long as that string is neither collected nor moved.
    EXPECT_EQ(native.text.GetText(), GetScriptingStringChars(AsObj(content->m_Text), length));
    EXPECT_FALSE(native.text.IsOwned());
    EXPECT_EQ(native.text.GetLength(), 2);
    EXPECT_TRUE(native.tooltip.IsEmpty());
    // The image crosses over as an instance ID, taken from the native texture behind the script
    // wrapper.
    EXPECT_EQ(native.image, image->GetInstanceID());

    float minWidth = 0.0f;
    float maxWidth = 0.0f;
    Icall<void(void*, Obj, float*, float*)>("GUIStyle::Internal_CalcMinMaxWidth")(&style, AsObj(content), &minWidth,
                                                                                  &maxWidth);
    // The text "ab" takes 20, the image is 4 wide and the padding adds 2 + 2, which makes 28.
    EXPECT_EQ(maxWidth, 20.0f + 4.0f + 4.0f) << "text and image side by side";
}

TEST_F(GUIBindings, EventsPopFromTheQueueAndUseOnlyTheirOwnRecord)
{
    TestWrapper* event = NewWrapper("Event::Init");
    const Obj self = AsObj(event);
    EXPECT_EQ(Icall<int32_t(Obj)>("Event::get_rawType")(self), int32_t(kInputEventIgnore));
    EXPECT_FALSE(Icall<bool(Obj)>("Event::PopEvent")(self)) << "an empty queue";

    // The position and the command name are both read back after the pop, so the whole record has
    // to be carried over from the queue.
    InputEvent queued = IMGUITest::MakeEvent(kInputEventMouseDown, 3.0f, 4.0f);
    queued.SetCommandName("Copy");
    GetInputEventQueue().Push(queued);
    EXPECT_TRUE(Icall<bool(Obj)>("Event::PopEvent")(self));
    EXPECT_EQ(GetInputEventQueue().GetCount(), 0);
    Vector2f position;
    Icall<void(Obj, Vector2f*)>("Event::Internal_GetMousePosition")(self, &position);
    EXPECT_EQ(position, Vector2f(3.0f, 4.0f));
    EXPECT_EQ(Utf8(Icall<ScriptingStringPtr(Obj)>("Event::get_commandName")(self)), "Copy");

    GUIState& state = GetGUIState();
    // Gives the current event a type that differs from the wrapper's, so a Use that hit the wrong
    // record would show.
    state.GetCurrentEvent().type = kInputEventRepaint;
    Icall<void(Obj)>("Event::Use")(self);
    EXPECT_EQ(Icall<int32_t(Obj)>("Event::get_rawType")(self), int32_t(kInputEventUsed));
    EXPECT_EQ(state.GetCurrentEvent().type, kInputEventRepaint) << "the current event is another record";

    // From here the GUI state refers to the wrapper's record itself, as the address comparison
    // shows.
    Icall<void(void*)>("Event::Internal_SetNativeEvent")(event->m_Ptr);
    EXPECT_EQ(&state.GetCurrentEvent(), event->m_Ptr);
    // The record has to stop being the current event before Cleanup frees it, because the
    // fixture's TearDown reads the current event once more.
    Icall<void(void*)>("Event::Internal_SetNativeEvent")(nullptr);
    Icall<void(Obj)>("Event::Cleanup")(self);
    EXPECT_EQ(RaisedBy([&] { Icall<int32_t(Obj)>("Event::get_rawType")(self); }),
              "System.NullReferenceException: GetRef");
}

TEST_F(GUIBindings, UtilityCallsAnswerFromTheEngine)
{
    // The copy buffer outlives a single test, so it is emptied before the first read and again
    // after the last one.
    SetCopyBuffer("");
    EXPECT_EQ(Utf8(Icall<ScriptingStringPtr()>("GUIUtility::get_systemCopyBuffer")()), "");
    Icall<void(Managed::String*)>("GUIUtility::set_systemCopyBuffer")(Managed::NewString("copied"));
    EXPECT_EQ(Utf8(Icall<ScriptingStringPtr()>("GUIUtility::get_systemCopyBuffer")()), "copied");
    EXPECT_EQ(std::string(GetCopyBuffer().c_str()), "copied");
    SetCopyBuffer("");

    // No window has been laid out under these ids, and zero and negative ids are ordinary input:
    // each gives an all-zero rectangle and raises nothing.
    for (const int32_t id : {0, 1, -7})
    {
        EXPECT_EQ(Icall<Rectf(int32_t)>("GUILayoutUtility::Internal_GetWindowRect")(id), Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    }
    EXPECT_TRUE(Icall<bool()>("GUI::get_usePageScrollbars")());
    Icall<void(int32_t)>("GUIUtility::Internal_SetHotControl")(42);
    EXPECT_EQ(Icall<int32_t()>("GUIUtility::Internal_GetHotControl")(), 42);
    // Releases the hot control so that 42 does not stay set in the GUI state.
    Icall<void(int32_t)>("GUIUtility::Internal_SetHotControl")(0);
    Icall<void(bool)>("GUI::set_changed")(true);
    EXPECT_TRUE(GetGUIState().GetChanged());
}

TEST_F(GUIBindings, DefaultSkinAndLayerHitTestWithoutTheirModules)
{
    // The fixture registers three shaders and nothing else as built-in resources, so the skin
    // lookup finds nothing and must return null without raising.
    EXPECT_EQ(Icall<Obj(int32_t)>("GUIUtility::Internal_GetDefaultSkin")(0), nullptr) << "no skin resource";

    MonoBehaviour& layer = AddGUIBehaviour("layer");
    const Obj wrapper = GetOrCreateScriptingWrapper(&layer);
    const Vector3f position(1.0f, 2.0f, 0.0f);
    EXPECT_EQ(Icall<Obj(Obj, const Vector3f*)>("GUILayer::INTERNAL_CALL_HitTest")(wrapper, &position), nullptr)
        << "no element until the GUI layer installs its hit test";
    // A null object raises with an empty message here, unlike the record calls above, whose
    // message is "GetRef".
    EXPECT_EQ(
        RaisedBy([&] { Icall<Obj(Obj, const Vector3f*)>("GUILayer::INTERNAL_CALL_HitTest")(nullptr, &position); }),
        "System.NullReferenceException: ");
}
} // namespace

namespace
{
TEST(UTF16Text, ConvertsOwnsAndCopiesDeeply)
{
    // One, two and three UTF-8 bytes become one UTF-16 unit each, so six bytes give a length of 3
    // and the euro sign sits at index 2.
    const UTF16String converted("a\xC3\xA9\xE2\x82\xAC"); // a, e acute, euro sign
    ASSERT_EQ(converted.GetLength(), 3);
    EXPECT_TRUE(converted.IsOwned());
    EXPECT_EQ(converted.GetText()[2], u'\u20AC');
    EXPECT_TRUE(UTF16String("").IsEmpty());
    EXPECT_EQ(UTF16String("").GetText(), nullptr) << "no buffer for no text";
    EXPECT_TRUE(UTF16String("\xFF\xFE").IsEmpty()) << "not UTF-8";

    const char16_t units[] = u"view";
    // The length is passed without the terminator: units has five elements, four of them text.
    const UTF16String view = UTF16String::Borrow(units, 4);
    EXPECT_FALSE(view.IsOwned());
    EXPECT_EQ(view.GetText(), units);
    // Copying a borrowed string allocates a buffer of its own, so the copy may outlive the
    // characters the view points at.
    const UTF16String copy = view;
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_NE(copy.GetText(), units);
    EXPECT_EQ(std::u16string(copy.GetText(), 4), u"view");
}
} // namespace
