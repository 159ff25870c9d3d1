/*
 * Measures text for layout by lending the font's size to the text drawer's shared measuring style,
 * and answers whether the engine font has a character. One content object made at construction is
 * reused for each measurement, and the last result stays in vecHeight.
 */
#include "Game/SpriteBatch/Drawing/SpriteFont.h"

#include "Game/SpriteBatch/Drawing/DynamicTexter.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GUI/GUIContent.h"
#include "ScriptAPI/Engine/GUISkin.h"

namespace Game
{
void SpriteFont::Construct(SpriteFont* self)
{
    auto* content =
        reinterpret_cast<VorlaEngine::GUIContent*>(Managed::NewObject(Managed::ClassOf<VorlaEngine::GUIContent>()));
    VorlaEngine::GUIContent::Construct(content);
    self->testContent = content;
    // A placeholder line height for readers that come before the first measurement.
    self->vecHeight = VorlaEngine::Vector2(1.0f, 1.2f);
}

SpriteFont* SpriteFont::New()
{
    auto* font = reinterpret_cast<SpriteFont*>(Managed::NewObject(Managed::ClassOf<SpriteFont>()));
    Construct(font);
    return font;
}

bool SpriteFont::HasChar(char16_t c)
{
    if (Font == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return Font->HasCharacter(c);
}

VorlaEngine::Vector2 SpriteFont::Measurestring(Managed::String* str)
{
    // The content object belongs to this font and is overwritten by each call.
    testContent->set_text(str);
    DynamicTexter* texter = DynamicTexter::Instance;
    if (texter == nullptr || texter->TestStyle == nullptr)
    {
        Managed::RaiseNullReference();
    }
    // The style is shared by all fonts, so the size has to be set before every CalcSize; otherwise
    // the text would be measured at the size of whichever font came last.
    texter->TestStyle->set_fontSize(Size);
    const VorlaEngine::Vector2 size = texter->TestStyle->CalcSize(testContent);
    // Only the height gets the line spacing: a measured 100 x 20 becomes 100 x 24.
    vecHeight = VorlaEngine::Vector2(size.x, size.y * 1.2f);
    return vecHeight;
}

namespace
{
using F = SpriteFont;

Managed::Class* const s_SpriteFont = Managed::ClassBuilder<F>(kGameImage, "Game", "SpriteFont")
                                         .Field<&F::Size>("Size")
                                         .Field<&F::Font>("Font")
                                         .Field<&F::testContent>("testContent")
                                         .Field<&F::vecHeight>("vecHeight")
                                         .Constructor<&F::Construct>()
                                         .Method<&F::HasChar>("HasChar")
                                         .Method<&F::Measurestring>("Measurestring")
                                         .Register();
} // namespace
} // namespace Game
