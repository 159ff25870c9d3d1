/*
 * Keeps a root canvas's scale factor and reference pixels per unit in step with the screen and the
 * chosen scale mode. Update runs Handle, which picks one handler; the handler computes both values
 * and passes them to SetScaleFactor and SetReferencePixelsPerUnit. Those two are the only places
 * here that write to the canvas, and they skip values that are unchanged or unusable. OnEnable has
 * to look up the canvas before the first Handle, and OnDisable returns the canvas to 1 and 100.
 */
#include "ScriptAPI/UI/Layout/CanvasScaler.h"

#include "Platform/Managed/ClassBuilder.h"
#include "ScriptAPI/Engine/Canvas.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/Screen.h"
#include "ScriptAPI/Engine/SerializationAttributes.h"
#include "ScriptAPI/UI/UIImage.h"

#include <cmath>

namespace VorlaEngine::UI
{
namespace
{
// Refuses zero, negative numbers, infinities and NaN, so the handlers can divide without checking
// their inputs first.
bool Usable(float value)
{
    return std::isfinite(value) && value > 0;
}
} // namespace

void CanvasScaler::Construct(CanvasScaler* self)
{
    self->m_UiScaleMode = ScaleMode::ConstantPixelSize;
    self->m_ReferencePixelsPerUnit = 100;
    self->m_ScaleFactor = 1;
    self->m_ReferenceResolution = Vector2{800, 600};
    self->m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // At 0 the match takes the width ratio alone; at 1 it takes the height ratio alone.
    self->m_MatchWidthOrHeight = 0;
    self->m_PhysicalUnit = Unit::Points;
    self->m_FallbackScreenDPI = 96;
    self->m_DefaultSpriteDPI = 96;
    self->m_DynamicPixelsPerUnit = 1;
    self->m_Canvas = nullptr;
    // These start at the same values OnDisable restores. A first request for exactly 1 or 100
    // therefore counts as unchanged and is not written to the canvas.
    self->m_PrevScaleFactor = 1;
    self->m_PrevReferencePixelsPerUnit = 100;
}

void CanvasScaler::OnEnable()
{
    // Looked up on each enabling, so a canvas added while the component was disabled is found.
    m_Canvas = GetComponent<Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    // Goes through the setters so that the remembered values are reset along with the canvas. If
    // no canvas was ever found, they are still 1 and 100, and both calls return before touching
    // m_Canvas.
    SetScaleFactor(1);
    SetReferencePixelsPerUnit(100);
}

void CanvasScaler::Update()
{
    // Polling picks up a resized screen, a new dpi or an edited setting at the next update,
    // without any notification; when nothing changed, the setters make it cheap.
    Handle();
}

void CanvasScaler::Handle()
{
    // A nested canvas is left alone, as is a component with no canvas.
    if (VorlaEngine::Object::op_Equality(m_Canvas, nullptr) || !m_Canvas->get_isRootCanvas())
    {
        return;
    }
    // Tested before the scale mode, so m_UiScaleMode has no effect on a canvas in world space.
    if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    // There is no default case: a mode outside the enum leaves the canvas with its last values.
    switch (m_UiScaleMode)
    {
        case ScaleMode::ConstantPixelSize:
            HandleConstantPixelSize();
            break;
        case ScaleMode::ScaleWithScreenSize:
            HandleScaleWithScreenSize();
            break;
        case ScaleMode::ConstantPhysicalSize:
            HandleConstantPhysicalSize();
            break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    // Here the scale factor is the dynamic pixels per unit; m_ScaleFactor and the screen size play
    // no part.
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    const float screenX = float(Screen::get_width());
    const float screenY = float(Screen::get_height());
    // If no match mode applies, this 0 reaches SetScaleFactor and is refused there, so the
    // previous scale stays.
    float scaleFactor = 0;
    switch (m_ScreenMatchMode)
    {
        case ScreenMatchMode::MatchWidthOrHeight:
        {
            // Averaging logarithms treats doubling and halving as equal and opposite. On a 1600 by
            // 300 screen with an 800 by 600 reference the ratios are 2 and 0.5; at weight 0.5
            // their logs cancel and the scale is 1, where a plain average would give 1.25. The
            // base drops out as long as the logs and the power below use the same one.
            const float logWidth = Mathf::Log(screenX / m_ReferenceResolution.x, kLogBase);
            const float logHeight = Mathf::Log(screenY / m_ReferenceResolution.y, kLogBase);
            const float logWeightedAverage = Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
            scaleFactor = std::pow(kLogBase, logWeightedAverage);
            break;
        }
        case ScreenMatchMode::Expand:
            // The smaller ratio makes the canvas at least as large as the reference on both sides:
            // 1600 by 900 against 800 by 600 gives min(2, 1.5) = 1.5, a canvas of about 1067 by
            // 600 units.
            scaleFactor = Mathf::Min(screenX / m_ReferenceResolution.x, screenY / m_ReferenceResolution.y);
            break;
        case ScreenMatchMode::Shrink:
            // The larger ratio keeps the canvas within the reference on both sides: the same
            // screen gives 2 and a canvas of 800 by 450 units.
            scaleFactor = Mathf::Max(screenX / m_ReferenceResolution.x, screenY / m_ReferenceResolution.y);
            break;
    }
    SetScaleFactor(scaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    const float currentDpi = Screen::get_dpi();
    // A reported dpi of 0 is taken as unknown and replaced by the fallback.
    const float dpi = currentDpi == 0 ? m_FallbackScreenDPI : currentDpi;
    // Holds how many of the chosen units make one inch, such as 2.54 for centimeters or 72 for
    // points.
    float targetDPI = 1;
    switch (m_PhysicalUnit)
    {
        case Unit::Centimeters:
            targetDPI = 2.54f;
            break;
        case Unit::Millimeters:
            targetDPI = 25.4f;
            break;
        case Unit::Inches:
            targetDPI = 1;
            break;
        case Unit::Points:
            targetDPI = 72;
            break;
        case Unit::Picas:
            targetDPI = 6;
            break;
    }
    // Pixels per inch over units per inch gives pixels per unit: 144 dpi with points is 144 / 72 =
    // 2.
    SetScaleFactor(dpi / targetDPI);
    // Adjusts sprite density to the chosen unit: with points and the defaults of 100 and 96 it is
    // 72 * 100 / 96 = 75.
    SetReferencePixelsPerUnit(targetDPI * m_ReferencePixelsPerUnit / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    // Compares with the last value written from here, not with what the canvas holds now, so a
    // factor set on the canvas by other code stays until the computed one changes. A refused value
    // does not touch the remembered one, and the canvas keeps its last good scale.
    if (scaleFactor == m_PrevScaleFactor || !Usable(scaleFactor))
    {
        return;
    }
    m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    // Has its own remembered value, so one setting can be refused while the other is applied in
    // the same pass: a default sprite dpi of 0 makes this one infinite but leaves the physical
    // scale factor valid.
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit || !Usable(referencePixelsPerUnit))
    {
        return;
    }
    m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}

namespace
{
using S = CanvasScaler;
constexpr uint32_t kFamily = Managed::kFieldFamily;
constexpr uint32_t kPrivate = Managed::kFieldPrivate;
constexpr uint32_t kFamilyVirtual = Managed::kMethodFamily | Managed::kMethodVirtual;

Detail::EnumMember<S::ScaleMode> s_ScaleModes[] = {{"ConstantPixelSize", S::ScaleMode::ConstantPixelSize},
                                                   {"ScaleWithScreenSize", S::ScaleMode::ScaleWithScreenSize},
                                                   {"ConstantPhysicalSize", S::ScaleMode::ConstantPhysicalSize}};
Detail::EnumMember<S::ScreenMatchMode> s_MatchModes[] = {{"MatchWidthOrHeight", S::ScreenMatchMode::MatchWidthOrHeight},
                                                         {"Expand", S::ScreenMatchMode::Expand},
                                                         {"Shrink", S::ScreenMatchMode::Shrink}};
Detail::EnumMember<S::Unit> s_Units[] = {{"Centimeters", S::Unit::Centimeters},
                                         {"Millimeters", S::Unit::Millimeters},
                                         {"Inches", S::Unit::Inches},
                                         {"Points", S::Unit::Points},
                                         {"Picas", S::Unit::Picas}};
// Registration needs the address of a variable, so the constant is copied into one. The
// calculations above use the constant itself and would not see a change to this copy.
float s_LogBase = S::kLogBase;

Managed::Class* const s_ScaleMode = Detail::RegisterEnum("VorlaEngine.UI", "CanvasScaler/ScaleMode", s_ScaleModes);
Managed::Class* const s_ScreenMatchMode =
    Detail::RegisterEnum("VorlaEngine.UI", "CanvasScaler/ScreenMatchMode", s_MatchModes);
Managed::Class* const s_Unit = Detail::RegisterEnum("VorlaEngine.UI", "CanvasScaler/Unit", s_Units);

// The serialized settings carry the SerializeField attribute; the canvas pointer and the
// remembered values do not, as they are working state. Handle and the per-mode handlers are
// registered as virtual, while the two setters that guard the canvas are not.
Managed::Class* const s_CanvasScaler =
    Managed::ClassBuilder<S>(kUIImage, "VorlaEngine.UI", "CanvasScaler")
        .Parent<EventSystems::UIBehaviour>()
        .StaticField<float>("kLogBase", &s_LogBase, Managed::kFieldPrivate | Managed::kFieldLiteral)
        .Field<&S::m_UiScaleMode>("m_UiScaleMode", kPrivate)
        .Attribute<SerializeField>()
        .Field<&S::m_ReferencePixelsPerUnit>("m_ReferencePixelsPerUnit", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_ScaleFactor>("m_ScaleFactor", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_ReferenceResolution>("m_ReferenceResolution", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_ScreenMatchMode>("m_ScreenMatchMode", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_MatchWidthOrHeight>("m_MatchWidthOrHeight", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_PhysicalUnit>("m_PhysicalUnit", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_FallbackScreenDPI>("m_FallbackScreenDPI", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_DefaultSpriteDPI>("m_DefaultSpriteDPI", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_DynamicPixelsPerUnit>("m_DynamicPixelsPerUnit", kFamily)
        .Attribute<SerializeField>()
        .Field<&S::m_Canvas>("m_Canvas", kPrivate)
        .Field<&S::m_PrevScaleFactor>("m_PrevScaleFactor", kPrivate)
        .Field<&S::m_PrevReferencePixelsPerUnit>("m_PrevReferencePixelsPerUnit", kPrivate)
        .Constructor<&S::Construct>()
        .Method<&S::OnEnable>("OnEnable", kFamilyVirtual)
        .Method<&S::OnDisable>("OnDisable", kFamilyVirtual)
        .Method<&S::Update>("Update", kFamilyVirtual)
        .Method<&S::Handle>("Handle", kFamilyVirtual)
        .Method<&S::HandleWorldCanvas>("HandleWorldCanvas", kFamilyVirtual)
        .Method<&S::HandleConstantPixelSize>("HandleConstantPixelSize", kFamilyVirtual)
        .Method<&S::HandleScaleWithScreenSize>("HandleScaleWithScreenSize", kFamilyVirtual)
        .Method<&S::HandleConstantPhysicalSize>("HandleConstantPhysicalSize", kFamilyVirtual)
        .Method<&S::SetScaleFactor>("SetScaleFactor", Managed::kMethodFamily)
        .Method<&S::SetReferencePixelsPerUnit>("SetReferencePixelsPerUnit", Managed::kMethodFamily)
        .Method<&S::get_uiScaleMode>("get_uiScaleMode")
        .Method<&S::set_uiScaleMode>("set_uiScaleMode")
        .Method<&S::get_referencePixelsPerUnit>("get_referencePixelsPerUnit")
        .Method<&S::set_referencePixelsPerUnit>("set_referencePixelsPerUnit")
        .Method<&S::get_scaleFactor>("get_scaleFactor")
        .Method<&S::set_scaleFactor>("set_scaleFactor")
        .Method<&S::get_referenceResolution>("get_referenceResolution")
        .Method<&S::set_referenceResolution>("set_referenceResolution")
        .Method<&S::get_screenMatchMode>("get_screenMatchMode")
        .Method<&S::set_screenMatchMode>("set_screenMatchMode")
        .Method<&S::get_matchWidthOrHeight>("get_matchWidthOrHeight")
        .Method<&S::set_matchWidthOrHeight>("set_matchWidthOrHeight")
        .Method<&S::get_physicalUnit>("get_physicalUnit")
        .Method<&S::set_physicalUnit>("set_physicalUnit")
        .Method<&S::get_fallbackScreenDPI>("get_fallbackScreenDPI")
        .Method<&S::set_fallbackScreenDPI>("set_fallbackScreenDPI")
        .Method<&S::get_defaultSpriteDPI>("get_defaultSpriteDPI")
        .Method<&S::set_defaultSpriteDPI>("set_defaultSpriteDPI")
        .Method<&S::get_dynamicPixelsPerUnit>("get_dynamicPixelsPerUnit")
        .Method<&S::set_dynamicPixelsPerUnit>("set_dynamicPixelsPerUnit")
        .Register();
} // namespace
} // namespace VorlaEngine::UI
