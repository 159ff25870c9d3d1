#include "Runtime/IMGUI/GUIStyle.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIDefaults.h"
#include "Runtime/IMGUI/GUIDrawing.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Modules/ITextRendering.h"
#include "Runtime/Modules/ModuleInterfaces.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{
using TextRenderingPrivate::TextMeshGenerator;

constexpr int32_t kAlignmentFromAnchor = 3;
constexpr float kTabSize = 16.0f;
constexpr float kLineSpacing = 1.0f;
constexpr int32_t kAnchorCount = 9;

// Offsets may hold any stored integers, so they are applied in float.
Rectf RemoveOffset(const RectOffset& offset, const Rectf& rect)
{
    return Rectf(rect.x + float(offset.left), rect.y + float(offset.top),
                 rect.width - float(offset.left) - float(offset.right),
                 rect.height - float(offset.top) - float(offset.bottom));
}

float Horizontal(const RectOffset& offset)
{
    return float(offset.left) + float(offset.right);
}

float Vertical(const RectOffset& offset)
{
    return float(offset.top) + float(offset.bottom);
}

float Clamp01(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f; // NaN gives 0
}

// int(v + 0.5) for image sizes, kept inside int's range; a non-finite size is 0.
float RoundedSize(float value)
{
    if (!std::isfinite(value))
    {
        return 0.0f;
    }
    return std::clamp(std::trunc(value + 0.5f), -1.0e9f, 1.0e9f);
}

float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}

Texture* ImageOf(const GUIContent& content)
{
    return dynamic_cast<Texture*>(DereferenceInstanceID(content.image));
}

ColorRGBA32 Packed(const StyleColorValue& color)
{
    return ColorRGBA32::FromColorRGBAf(ColorRGBAf(color.r, color.g, color.b, color.a));
}

// The text anchor of an alignment; outside the nine anchors, upper left.
int32_t AnchorOf(int32_t alignment)
{
    return alignment >= 0 && alignment < kAnchorCount ? alignment : 0;
}

Vector2f TextSizeOf(const TextMeshGenerator* generator)
{
    return generator != nullptr ? Vector2f(generator->GetRect().width, generator->GetRect().height)
                                : Vector2f(0.0f, 0.0f);
}
} // namespace

Texture* GetStateBackground(const GUIStyleState& state)
{
    return dynamic_cast<Texture*>(DereferenceInstanceID(state.background.instanceID));
}

RectOffset& GUIStyle::GetOffset(int32_t index)
{
    RectOffset* const offsets[] = {&border, &margin, &padding, &overflow};
    return *offsets[index];
}

TextRenderingPrivate::Font* GUIStyle::GetFont() const
{
    if (auto* own = dynamic_cast<TextRenderingPrivate::Font*>(DereferenceInstanceID(font.instanceID)))
    {
        return own;
    }
    if (auto* fallback = dynamic_cast<TextRenderingPrivate::Font*>(DereferenceInstanceID(GetGUIDefaultFontID())))
    {
        return fallback;
    }
    return LoadBuiltinGUIFont();
}

const GUIStyleState& GUIStyle::ChooseState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
    const int32_t base = on ? kOnNormal : kNormal;
    const GUIStyleState& hover = states[base + kHover];
    const GUIStyleState& active = states[base + kActive];
    const GUIStyleState& focused = states[base + kFocused];
    const auto has = [](const GUIStyleState& state)
    {
        return GetStateBackground(state) != nullptr;
    };

    const GUIStyleState* chosen = nullptr;
    if (isHover && has(hover))
    {
        chosen = &hover;
    }
    if (hasKeyboardFocus)
    {
        if (has(focused))
        {
            chosen = &focused;
        }
        else if (has(hover))
        {
            chosen = &hover;
        }
    }
    if (isActive && isHover && has(active))
    {
        chosen = &active;
    }
    if (chosen != nullptr)
    {
        return *chosen;
    }
    if (on && has(states[kOnNormal]))
    {
        return states[kOnNormal];
    }
    return states[kNormal];
}

TextMeshGenerator* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color)
{
    TextRendering::ITextRendering* text = GetITextRendering();
    if (text == nullptr || content.text.IsEmpty())
    {
        return nullptr;
    }
    TextRenderingPrivate::Font* drawFont = GetFont();
    if (drawFont == nullptr)
    {
        return nullptr;
    }
    const Rectf contentRect = RemoveOffset(padding, rect);
    float wrapWidth = 0.0f;
    if (wordWrap)
    {
        if (imagePosition == kImageOnly)
        {
            return nullptr;
        }
        wrapWidth = contentRect.width;
        Texture* image = imagePosition == kImageLeft ? ImageOf(content) : nullptr;
        if (image != nullptr && image->GetDataWidth() > 0)
        {
            const float iw = float(image->GetDataWidth());
            const float ih = float(image->GetDataHeight());
            const float s = Clamp01(std::min(contentRect.width / iw, contentRect.height / ih));
            wrapWidth -= std::floor(iw * s + 0.5f);
        }
        // A wrap width that is not a number would never match a cached generator.
        if (!std::isfinite(wrapWidth))
        {
            wrapWidth = 0.0f;
        }
    }
    return text->GetTextMeshGenerator(content.text.GetText(), content.text.GetLength(), drawFont, AnchorOf(alignment),
                                      kAlignmentFromAnchor, richText, true, color, fontSize, wrapWidth, kTabSize,
                                      kLineSpacing, fontStyle);
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    const float w = fixedWidth != 0.0f ? fixedWidth : rect.width;
    const float h = fixedHeight != 0.0f ? fixedHeight : rect.height;
    const float x0 = RoundToPixel(rect.x);
    const float y0 = RoundToPixel(rect.y);
    const Rectf position(x0, y0, RoundToPixel(rect.x + w) - x0, RoundToPixel(rect.y + h) - y0);

    const Rectf visible = state.GetClipState().GetVisibleRect();
    if (position.y + position.height < visible.y || position.y > visible.y + visible.height)
    {
        return;
    }
    const GUIStyleState& drawn = ChooseState(isHover, isActive, on, hasKeyboardFocus);

    SetGUIClipRect(visible);
    if (Texture* background = GetStateBackground(drawn))
    {
        const Rectf grown(position.x - float(overflow.left), position.y - float(overflow.top),
                          position.width + Horizontal(overflow), position.height + Vertical(overflow));
        DrawClippedGUITexture(grown, background, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), float(border.left),
                              float(border.right), float(border.top), float(border.bottom));
    }

    const Rectf inner = RemoveOffset(padding, position);
    TextMeshGenerator* generator = nullptr;
    if (imagePosition != kImageOnly)
    {
        generator = GetGenerator(position, content, Packed(drawn.textColor));
    }
    const Vector2f textSize = TextSizeOf(generator);
    const float tw = textSize.x;
    const float th = textSize.y;
    Texture* image = imagePosition != kTextOnly ? ImageOf(content) : nullptr;
    const float iw = image != nullptr ? float(image->GetDataWidth()) : 0.0f;
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;

    float scaledW = 0.0f;
    float scaledH = 0.0f;
    const auto scale = [&](float s)
    {
        scaledW = RoundedSize(s * iw);
        scaledH = RoundedSize(s * ih);
    };
    float totalW = 0.0f;
    float totalH = 0.0f;
    switch (imagePosition)
    {
        case kImageLeft:
            if (iw > 0.0f)
            {
                scale(Clamp01(std::min((inner.width - tw) / iw, inner.height / ih)));
            }
            totalW = scaledW + tw;
            totalH = std::max(scaledH, th);
            break;
        case kImageAbove:
            if (iw > 0.0f)
            {
                scale(Clamp01(std::min((inner.height - th) / ih, inner.width / iw)));
            }
            totalW = std::max(scaledW, tw);
            totalH = scaledH + th;
            break;
        case kImageOnly:
            if (iw > 0.0f)
            {
                // A content rectangle smaller than nothing shows nothing rather than a mirrored image.
                scale(Clamp01(std::min(inner.width / iw, inner.height / ih)));
            }
            totalW = scaledW;
            totalH = scaledH;
            break;
        case kTextOnly:
            totalW = tw;
            totalH = th;
            break;
        default:
            return;
    }

    const int32_t anchor = alignment >= 0 && alignment < kAnchorCount ? alignment : -1;
    const float ax = anchor >= 0 ? float(anchor % 3) * 0.5f : 0.0f;
    const float ay = anchor >= 0 ? float(anchor / 3) * 0.5f : 0.0f;
    const float x = std::floor(inner.x + ax * (inner.width - totalW) + contentOffset.x + 0.5f);
    const float y = std::floor(inner.y + ay * (inner.height - totalH) + contentOffset.y + 0.5f);

    Rectf imageRect;
    Rectf textRect;
    switch (imagePosition)
    {
        case kImageLeft:
            imageRect = Rectf(x, y + (totalH - scaledH) * 0.5f, scaledW, scaledH);
            textRect = Rectf(iw > 0.0f ? x + scaledW + 1.0f : x, y + (totalH - th) * 0.5f, tw, th);
            break;
        case kImageAbove:
            imageRect = Rectf(std::floor(x + (totalW - scaledW) * 0.5f + 0.5f), y, scaledW, scaledH);
            textRect = Rectf(std::floor(x + (totalW - tw) * 0.5f + 0.5f), y + scaledH, tw, th);
            break;
        case kImageOnly:
            imageRect = Rectf(std::floor(x + (totalW - scaledW) * 0.5f + 0.5f), y, scaledW, scaledH);
            break;
        default:
            textRect = Rectf(x, y, tw, th);
            break;
    }

    bool clipped = false;
    if (textClipping == kTextClippingClip && (totalW > inner.width || totalH > inner.height))
    {
        Rectf clip(inner.x + contentOffset.x, inner.y + contentOffset.y, inner.width, inner.height);
        ClipRectToRect(clip, visible);
        if (!(clip.width > 0.0f) || !(clip.height > 0.0f))
        {
            return;
        }
        SetGUIClipRect(clip);
        clipped = true;
    }
    else
    {
        SetGUIClipRect(visible);
    }
    if (textRect.width != 0.0f && generator != nullptr)
    {
        DrawClippedGUIText(*this, textRect, *generator);
    }
    if (imageRect.width != 0.0f && image != nullptr)
    {
        DrawClippedGUITexture(imageRect, image, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 0.0f, 0.0f, 0.0f);
    }
    if (clipped)
    {
        SetGUIClipRect(visible);
    }
}

void GUIStyle::DrawControl(GUIState& state, const Rectf& rect, const GUIContent& content, int32_t controlID, bool on)
{
    const InputEvent& event = state.GetCurrentEvent();
    const bool inside = rect.Contains(event.mousePosition.x, event.mousePosition.y);
    const int32_t hot = GUIState::GetHotControl();
    bool isHover = false;
    if (inside && state.GetClipState().IsMouseInside())
    {
        state.SetMouseUsed(true);
        isHover = hot == controlID || hot == 0;
    }
    const bool isActive = hot == controlID && inside;
    const bool hasKeyboardFocus = controlID == state.GetKeyboardControl();
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);
}

Vector2f GUIStyle::CalcSize(const GUIContent& content)
{
    if (fixedWidth != 0.0f && fixedHeight != 0.0f)
    {
        return Vector2f(fixedWidth, fixedHeight);
    }
    const bool hasText = !content.text.IsEmpty();
    Texture* image = ImageOf(content);
    Vector2f text(0.0f, 0.0f);
    if (hasText && imagePosition != kImageOnly)
    {
        text = TextSizeOf(GetGenerator(Rectf(0.0f, 0.0f, 0.0f, 0.0f), content, Packed(states[kNormal].textColor)));
    }
    Vector2f picture(0.0f, 0.0f);
    if (image != nullptr && imagePosition != kTextOnly)
    {
        picture = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
    }
    Vector2f size(0.0f, 0.0f);
    switch (imagePosition)
    {
        case kImageLeft:
            size = Vector2f(text.x + picture.x, std::max(text.y, picture.y));
            break;
        case kImageAbove:
            size = Vector2f(std::max(text.x, picture.x), text.y + picture.y);
            break;
        case kImageOnly:
            size = picture;
            break;
        case kTextOnly:
            size = text;
            break;
        default:
            break;
    }
    if (imagePosition != kImageOnly && image == nullptr && !hasText)
    {
        size.y = GetLineHeight();
    }
    return Vector2f(fixedWidth != 0.0f ? fixedWidth : size.x + Horizontal(padding),
                    fixedHeight != 0.0f ? fixedHeight : size.y + Vertical(padding));
}

float GUIStyle::CalcHeight(const GUIContent& content, float width)
{
    if (fixedHeight != 0.0f)
    {
        return fixedHeight;
    }
    Texture* image = ImageOf(content);
    const float a = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    const float b =
        TextSizeOf(GetGenerator(Rectf(0.0f, 0.0f, width, 1000.0f), content, Packed(states[kNormal].textColor))).y;
    float height = 0.0f;
    switch (imagePosition)
    {
        case kImageLeft:
            height = std::max(a, b);
            break;
        case kImageAbove:
            height = a + b;
            break;
        case kImageOnly:
            height = a;
            break;
        case kTextOnly:
            height = b;
            break;
        default:
            break;
    }
    return height + Vertical(padding);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float& minWidth, float& maxWidth)
{
    if (fixedWidth != 0.0f)
    {
        minWidth = fixedWidth;
        maxWidth = fixedWidth;
        return;
    }
    float textWidth = 0.0f;
    TextRendering::ITextRendering* text = GetITextRendering();
    TextRenderingPrivate::Font* drawFont = GetFont();
    if (text != nullptr && drawFont != nullptr && !content.text.IsEmpty())
    {
        const bool ownFont = DereferenceInstanceID(font.instanceID) == drawFont;
        TextMeshGenerator* generator =
            text->GetTextMeshGenerator(content.text.GetText(), content.text.GetLength(), drawFont, AnchorOf(alignment),
                                       kAlignmentFromAnchor, richText, true, ColorRGBA32(255, 255, 255, 255),
                                       ownFont ? fontSize : 0, 0.0f, kTabSize, kLineSpacing, ownFont ? fontStyle : 0);
        textWidth = TextSizeOf(generator).x;
    }
    maxWidth = textWidth;
    minWidth = wordWrap && textWidth >= 32.0f ? 32.0f : textWidth;
    if (Texture* image = ImageOf(content))
    {
        const float iw = float(image->GetDataWidth());
        switch (imagePosition)
        {
            case kImageOnly:
                minWidth = iw;
                maxWidth = iw;
                break;
            case kImageAbove:
                minWidth = std::max(minWidth, iw);
                maxWidth = std::max(maxWidth, iw);
                break;
            case kImageLeft:
                minWidth += iw;
                maxWidth += iw;
                break;
            default:
                break;
        }
    }
    minWidth += Horizontal(padding);
    maxWidth += Horizontal(padding);
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int32_t index)
{
    TextRendering::ITextRendering* text = GetITextRendering();
    TextMeshGenerator* generator = GetGenerator(rect, content, Packed(states[kNormal].textColor));
    if (text == nullptr || generator == nullptr)
    {
        return Vector2f(0.0f, 0.0f);
    }
    const Vector2f cursor = text->GetCursorPosition(*generator, RemoveOffset(padding, rect), index);
    return Vector2f(cursor.x + contentOffset.x, cursor.y + contentOffset.y);
}

float GUIStyle::GetLineHeight()
{
    TextRenderingPrivate::Font* drawFont = GetFont();
    if (drawFont == nullptr)
    {
        return 0.0f;
    }
    const float spacing = drawFont->GetLineSpacing();
    if (fontSize != 0 && drawFont->GetFontSize() != 0)
    {
        return spacing * float(fontSize) / float(drawFont->GetFontSize());
    }
    return spacing;
}

void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    if (state.GetCurrentEvent().type == kInputEventRepaint)
    {
        style.Draw(state, rect, content, false, false, false, false);
    }
}

bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyle& style)
{
    const int32_t id = state.GetControlID(kGUIButtonHint, kGUIFocusNative, rect);
    InputEvent& event = state.GetCurrentEvent();
    const bool inside = rect.Contains(event.mousePosition.x, event.mousePosition.y);
    bool clicked = false;
    switch (state.GetEventTypeForControl(event, id))
    {
        case kInputEventMouseDown:
            if (inside)
            {
                GUIState::SetHotControl(id);
                event.type = kInputEventUsed;
            }
            break;
        case kInputEventMouseUp:
            if (GUIState::GetHotControl() == id)
            {
                GUIState::SetHotControl(0);
                event.type = kInputEventUsed;
                clicked = inside;
            }
            break;
        case kInputEventMouseDrag:
            if (GUIState::GetHotControl() == id)
            {
                event.type = kInputEventUsed;
            }
            break;
        case kInputEventKeyDown:
            if (event.character == ' ' && state.GetKeyboardControl() == id)
            {
                event.type = kInputEventUsed;
                clicked = true;
            }
            break;
        case kInputEventRepaint:
            style.DrawControl(state, rect, content, id, false);
            break;
        default:
            break;
    }
    if (clicked)
    {
        state.SetChanged(true);
    }
    return clicked;
}
