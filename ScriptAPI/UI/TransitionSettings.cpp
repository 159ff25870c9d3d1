// Registration of the three transition records a selectable control stores.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/Engine/Sprite.h"
#include "ScriptAPI/UI/AnimationTriggers.h"
#include "ScriptAPI/UI/ColorBlock.h"
#include "ScriptAPI/UI/SpriteState.h"
#include "ScriptAPI/UI/UIImage.h"

namespace VorlaEngine::UI
{
namespace
{
Color Channels(float r, float g, float b, float a)
{
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}
} // namespace

ColorBlock ColorBlock::get_defaultColorBlock()
{
    ColorBlock block;
    block.m_NormalColor = Channels(255, 255, 255, 255);
    block.m_HighlightedColor = Channels(245, 245, 245, 255);
    block.m_PressedColor = Channels(200, 200, 200, 255);
    block.m_DisabledColor = Channels(200, 200, 200, 128);
    block.m_ColorMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

void AnimationTriggers::Construct(AnimationTriggers* self)
{
    self->m_NormalTrigger = Managed::NewString(kDefaultNormalAnimName);
    self->m_HighlightedTrigger = Managed::NewString(kDefaultSelectedAnimName);
    self->m_PressedTrigger = Managed::NewString(kDefaultPressedAnimName);
    self->m_DisabledTrigger = Managed::NewString(kDefaultDisabledAnimName);
}

namespace
{
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
using CB = ColorBlock;
using SS = SpriteState;
using AT = AnimationTriggers;

Managed::Class* const s_ColorBlock = Managed::ClassBuilder<CB>(kUIImage, "VorlaEngine.UI", "ColorBlock")
                                         .Serializable()
                                         .Field<&CB::m_NormalColor>("m_NormalColor", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&CB::m_HighlightedColor>("m_HighlightedColor", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&CB::m_PressedColor>("m_PressedColor", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&CB::m_DisabledColor>("m_DisabledColor", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&CB::m_ColorMultiplier>("m_ColorMultiplier", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Field<&CB::m_FadeDuration>("m_FadeDuration", kPrivate)
                                         .Attribute<SerializeField>()
                                         .Method<&CB::get_normalColor>("get_normalColor")
                                         .Method<&CB::set_normalColor>("set_normalColor")
                                         .Method<&CB::get_highlightedColor>("get_highlightedColor")
                                         .Method<&CB::set_highlightedColor>("set_highlightedColor")
                                         .Method<&CB::get_pressedColor>("get_pressedColor")
                                         .Method<&CB::set_pressedColor>("set_pressedColor")
                                         .Method<&CB::get_disabledColor>("get_disabledColor")
                                         .Method<&CB::set_disabledColor>("set_disabledColor")
                                         .Method<&CB::get_colorMultiplier>("get_colorMultiplier")
                                         .Method<&CB::set_colorMultiplier>("set_colorMultiplier")
                                         .Method<&CB::get_fadeDuration>("get_fadeDuration")
                                         .Method<&CB::set_fadeDuration>("set_fadeDuration")
                                         .Method<&CB::get_defaultColorBlock>("get_defaultColorBlock")
                                         .Register();

Managed::Class* const s_SpriteState = Managed::ClassBuilder<SS>(kUIImage, "VorlaEngine.UI", "SpriteState")
                                          .Serializable()
                                          .Field<&SS::m_HighlightedSprite>("m_HighlightedSprite", kPrivate)
                                          .Attribute<SerializeField>()
                                          .Field<&SS::m_PressedSprite>("m_PressedSprite", kPrivate)
                                          .Attribute<SerializeField>()
                                          .Field<&SS::m_DisabledSprite>("m_DisabledSprite", kPrivate)
                                          .Attribute<SerializeField>()
                                          .Method<&SS::get_highlightedSprite>("get_highlightedSprite")
                                          .Method<&SS::set_highlightedSprite>("set_highlightedSprite")
                                          .Method<&SS::get_pressedSprite>("get_pressedSprite")
                                          .Method<&SS::set_pressedSprite>("set_pressedSprite")
                                          .Method<&SS::get_disabledSprite>("get_disabledSprite")
                                          .Method<&SS::set_disabledSprite>("set_disabledSprite")
                                          .Register();

Managed::Class* const s_AnimationTriggers = Managed::ClassBuilder<AT>(kUIImage, "VorlaEngine.UI", "AnimationTriggers")
                                                .Serializable()
                                                .Field<&AT::m_NormalTrigger>("m_NormalTrigger", kPrivate)
                                                .Attribute<SerializeField>()
                                                .Field<&AT::m_HighlightedTrigger>("m_HighlightedTrigger", kPrivate)
                                                .Attribute<SerializeField>()
                                                .Field<&AT::m_PressedTrigger>("m_PressedTrigger", kPrivate)
                                                .Attribute<SerializeField>()
                                                .Field<&AT::m_DisabledTrigger>("m_DisabledTrigger", kPrivate)
                                                .Attribute<SerializeField>()
                                                .Constructor<&AT::Construct>()
                                                .Method<&AT::get_normalTrigger>("get_normalTrigger")
                                                .Method<&AT::set_normalTrigger>("set_normalTrigger")
                                                .Method<&AT::get_highlightedTrigger>("get_highlightedTrigger")
                                                .Method<&AT::set_highlightedTrigger>("set_highlightedTrigger")
                                                .Method<&AT::get_pressedTrigger>("get_pressedTrigger")
                                                .Method<&AT::set_pressedTrigger>("set_pressedTrigger")
                                                .Method<&AT::get_disabledTrigger>("get_disabledTrigger")
                                                .Method<&AT::set_disabledTrigger>("set_disabledTrigger")
                                                .Register();
} // namespace
} // namespace VorlaEngine::UI
