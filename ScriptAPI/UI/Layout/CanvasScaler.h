/*
 * Holds the scaling settings, a canvas pointer and the previous factor and pixel density as the
 * state behind the per-frame update. The inline setters only store their value and notify nothing,
 * so a setting changed by a script has no effect inside the setter call itself. The policies are
 * separate virtual methods, while SetScaleFactor and SetReferencePixelsPerUnit are not virtual, so
 * an override can replace a policy but not those two.
 */
#pragma once

#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <cstdint>

// VorlaEngine.UI.CanvasScaler: each frame decides the root canvas's scale factor and reference
// pixels per unit from a constant factor, the screen against a reference resolution, or the
// screen's dots per inch. The canvas is touched only when a value changes, and only with finite
// values above 0: a policy that comes out otherwise keeps the last valid values.
namespace VorlaEngine
{
class Canvas;
}

namespace VorlaEngine::UI
{
class CanvasScaler : public EventSystems::UIBehaviour
{
public:
    // Explicit numbers on a fixed 32-bit type keep each mode's value the same when entries are
    // reordered or new ones are inserted.
    enum class ScaleMode : int32_t
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };

    enum class ScreenMatchMode : int32_t
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };

    enum class Unit : int32_t
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    static constexpr float kLogBase = 2;

    ScaleMode m_UiScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    Vector2 m_ReferenceResolution;
    ScreenMatchMode m_ScreenMatchMode;
    // The setter does not clamp this, so code that reads it can meet values below 0, above 1 or
    // NaN.
    float m_MatchWidthOrHeight;
    Unit m_PhysicalUnit;
    float m_FallbackScreenDPI;
    float m_DefaultSpriteDPI;
    float m_DynamicPixelsPerUnit;
    Canvas* m_Canvas;
    float m_PrevScaleFactor;
    float m_PrevReferencePixelsPerUnit;

    // Static and given the object to fill, so it is not a C++ constructor; creating the object
    // does not by itself run it.
    static void Construct(CanvasScaler* self);

    ScaleMode get_uiScaleMode() { return m_UiScaleMode; }

    void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }

    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }

    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }

    float get_scaleFactor() { return m_ScaleFactor; }

    // A zero, negative or NaN factor is stored as given, because the test for finite values above
    // 0 is not made here. The getter can therefore return a number that the canvas was never
    // given.
    void set_scaleFactor(float value) { m_ScaleFactor = value; }

    Vector2 get_referenceResolution() { return m_ReferenceResolution; }

    void set_referenceResolution(Vector2 value) { m_ReferenceResolution = value; }

    ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }

    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }

    float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }

    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }

    Unit get_physicalUnit() { return m_PhysicalUnit; }

    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }

    float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }

    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }

    float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }

    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }

    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }

    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    void OnDisable() override;
    virtual void Update();
    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();

    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);
};
} // namespace VorlaEngine::UI
