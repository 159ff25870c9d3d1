#include "Runtime/IMGUI/GUIDefaults.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Text/Font.h"

namespace
{
constexpr const char* kBuiltinFontName = "Arial.ttf";
constexpr const char* kDefaultSkinName = "GameSkin/GameSkin.guiskin";
constexpr int32_t kScriptBehaviourClassID = 114;
constexpr int kDefaultSkinCount = 3;

InstanceID g_DefaultFont = 0;
InstanceID g_BuiltinFont = 0;
InstanceID g_DefaultSkins[kDefaultSkinCount] = {};

InstanceID FindBuiltinFontID()
{
    return GetBuiltinResourceManager().GetResourceInstanceID(TextRenderingPrivate::Font::kClassID, kBuiltinFontName);
}

TextRenderingPrivate::Font* FontOf(InstanceID id)
{
    return dynamic_cast<TextRenderingPrivate::Font*>(DereferenceInstanceID(id));
}
} // namespace

void SetGUIDefaultFont(TextRenderingPrivate::Font* font)
{
    g_DefaultFont = font != nullptr ? font->GetInstanceID() : FindBuiltinFontID();
}

InstanceID GetGUIDefaultFontID()
{
    return g_DefaultFont;
}

TextRenderingPrivate::Font* LoadBuiltinGUIFont()
{
    if (TextRenderingPrivate::Font* cached = FontOf(g_BuiltinFont))
    {
        return cached;
    }
    g_BuiltinFont = FindBuiltinFontID();
    if (TextRenderingPrivate::Font* font = FontOf(g_BuiltinFont))
    {
        return font;
    }
    g_BuiltinFont = 0;
    LogString("Couldn't load default font or font material!");
    return nullptr;
}

Object* GetDefaultGUISkin(int index)
{
    if (index < 0 || index >= kDefaultSkinCount)
    {
        return nullptr;
    }
    if (index == 0 && DereferenceInstanceID(g_DefaultSkins[0]) == nullptr)
    {
        g_DefaultSkins[0] =
            GetBuiltinResourceManager().GetResourceInstanceID(kScriptBehaviourClassID, kDefaultSkinName);
    }
    return DereferenceInstanceID(g_DefaultSkins[index]);
}

void ResetGUIDefaultsForTests()
{
    g_DefaultFont = 0;
    g_BuiltinFont = 0;
    for (InstanceID& skin : g_DefaultSkins)
    {
        skin = 0;
    }
}
