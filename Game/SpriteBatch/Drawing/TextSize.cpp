/*
 * Measures text by putting it on a live text mesh and reading the bounds of that mesh's renderer.
 * Construction seeds a per-character cache from two probe texts; GetTextWidth then adds up cached
 * widths and measures a character on the mesh when it first appears. Because measuring overwrites
 * the mesh's text, getSpace and GetTextWidth save it first and put it back last.
 */
#include "Game/SpriteBatch/Drawing/TextSize.h"

#include "Game/SpriteBatch/Drawing/TextNames.h"
#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Formatting.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/StringOperations.h"
#include "ScriptAPI/Engine/Debug.h"
#include "ScriptAPI/Engine/Font.h"
#include "ScriptAPI/Engine/GameObject.h"
#include "ScriptAPI/Engine/Renderer.h"

#include <string>

namespace Game
{
void TextSize::Construct(TextSize* self, VorlaEngine::TextMesh* tm)
{
    if (tm == nullptr)
    {
        Managed::RaiseNullReference();
    }
    self->textMesh = tm;
    // The renderer and the cache have to be in place before getSpace, which measures through the
    // one and stores into the other.
    self->renderer = tm->get_gameObject()->GetComponent<VorlaEngine::Renderer>();
    self->dict = Managed::NewDictionary<char16_t, float>();
    self->getSpace();
}

TextSize* TextSize::New(VorlaEngine::TextMesh* tm)
{
    auto* measurer = reinterpret_cast<TextSize*>(Managed::NewObject(Managed::ClassOf<TextSize>()));
    Construct(measurer, tm);
    return measurer;
}

// Leaves the measured text on the mesh, so the caller has to save the old text before the first
// call and restore it after the last.
float TextSize::MeasuredWidth(Managed::String* text)
{
    textMesh->set_text(text);
    return renderer->get_bounds().size().x;
}

void TextSize::getSpace()
{
    Managed::String* kept = textMesh->get_text();
    const float w1 = MeasuredWidth(Managed::NewString(std::u16string_view(TextNames::kLetterProbe)));
    const float w2 = MeasuredWidth(Managed::NewString(std::u16string_view(TextNames::kSpaceProbe)));
    // The space is what remains of the second probe once its two letters are taken off: with a
    // letter 5 wide and the probe 13 wide, it is 13 - 2 x 5 = 3.
    const float space = w2 - 2.0f * w1;
    VorlaEngine::Debug::Log(
        Managed::NewString(std::string(TextNames::kSpaceWidthLog) + Managed::FormatSingle(space, "")));
    dict->Set(u' ', space);
    dict->Set(TextNames::kProbeLetter, w1);
    textMesh->set_text(kept);
}

float TextSize::GetTextWidth(Managed::String* s)
{
    Managed::String* kept = textMesh->get_text();
    float total = 0.0f;
    // On a freshly seeded cache, "abba" measures only the first b; both a's and the second b are
    // lookups. An empty string gives 0.
    for (char16_t c : Managed::StringView(s))
    {
        float w = 0.0f;
        if (const float* cached = dict->Find(c))
        {
            w = *cached;
        }
        else
        {
            w = MeasuredWidth(Managed::NewString(std::u16string_view(&c, 1)));
            dict->Add(c, w);
        }
        total += w;
    }
    textMesh->set_text(kept);
    return total;
}

float TextSize::get_width()
{
    return GetTextWidth(textMesh->get_text());
}

// Taken from the bounds of the text now on the mesh, as a whole and without the cache.
float TextSize::get_height()
{
    return renderer->get_bounds().size().y;
}

namespace
{
using T = TextSize;

Managed::Class* const s_TextSize = Managed::ClassBuilder<T>(kGameImage, "Game", "TextSize")
                                       .Field<&T::dict>("dict")
                                       .Field<&T::textMesh>("textMesh")
                                       .Field<&T::renderer>("renderer")
                                       .Constructor<&T::Construct>()
                                       .Method<&T::getSpace>("getSpace")
                                       .Method<&T::GetTextWidth>("GetTextWidth")
                                       .Method<&T::get_width>("get_width")
                                       .Method<&T::get_height>("get_height")
                                       .Register();
} // namespace
} // namespace Game
