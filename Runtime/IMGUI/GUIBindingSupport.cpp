#include "Runtime/IMGUI/GUIBindingSupport.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Where a content class keeps its three fields; found by name once per class.
struct ContentLayout
{
    ScriptingClassPtr klass = nullptr;
    int32_t text = -1;
    int32_t image = -1;
    int32_t tooltip = -1;
};

int32_t FieldOffset(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = GetScriptingFieldFromName(klass, name);
    return field != nullptr ? GetScriptingFieldOffset(field) : -1;
}

const ContentLayout& LayoutOf(ScriptingClassPtr klass)
{
    static ContentLayout layout;
    if (layout.klass != klass)
    {
        layout.klass = klass;
        layout.text = FieldOffset(klass, "m_Text");
        layout.image = FieldOffset(klass, "m_Image");
        layout.tooltip = FieldOffset(klass, "m_Tooltip");
    }
    return layout;
}

ScriptingObjectPtr ReferenceAt(ScriptingObjectPtr object, int32_t offset)
{
    return offset >= 0 ? *reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<char*>(object) + offset) : nullptr;
}

UTF16String ViewOf(ScriptingStringPtr string)
{
    int32_t length = 0;
    const char16_t* chars = GetScriptingStringChars(string, length);
    return UTF16String::Borrow(chars, length);
}
} // namespace

const char16_t* GetScriptingStringChars(ScriptingStringPtr string, int32_t& length)
{
    if (string == nullptr)
    {
        length = 0;
        return nullptr;
    }
    const char* base = reinterpret_cast<const char*>(string);
    length = *reinterpret_cast<const int32_t*>(base + kScriptingStringLengthOffset);
    return reinterpret_cast<const char16_t*>(base + kScriptingStringCharsOffset);
}

GUIContent& GetTempNativeGUIContent(ScriptingObjectPtr content)
{
    static GUIContent temp;
    temp.text = UTF16String();
    temp.tooltip = UTF16String();
    temp.image = 0;
    if (content == nullptr)
    {
        WarningString("GUIContent is null. Use GUIContent.none.");
        return temp;
    }
    const ContentLayout& layout = LayoutOf(GetScriptingObjectClass(content));
    temp.text = ViewOf(ReferenceAt(content, layout.text));
    temp.tooltip = ViewOf(ReferenceAt(content, layout.tooltip));
    if (auto* image = dynamic_cast<Texture*>(ResolveLiveOrNull(ReferenceAt(content, layout.image))))
    {
        temp.image = image->GetInstanceID();
    }
    return temp;
}

void* GetWrappedRecord(ScriptingObjectPtr self)
{
    void* record = self != nullptr ? *FirstFieldOf(self) : nullptr;
    if (record == nullptr)
    {
        RaiseNullReferenceException("GetRef");
    }
    return record;
}

GUIStyle& StyleFromHandle(void* handle)
{
    if (handle == nullptr)
    {
        RaiseNullReferenceException("GetRef");
    }
    return GUIStyle::FromValue(*static_cast<GUIStyleValue*>(handle));
}

GUIState& GetGUIStateForCall()
{
    GUIState* state = GetGUIStatePtr();
    if (state == nullptr)
    {
        RaiseNullReferenceException("GetRef");
    }
    return *state;
}
