#pragma once

#include "ScriptAPI/Engine/Vector2.h"
#include "ScriptAPI/Engine/Vector4.h"
#include "ScriptAPI/UI/MaskableGraphic.h"

#include <cstdint>

// VorlaEngine.UI.Image: a sprite drawn in its rectangle, stretched (simple, optionally keeping its
// aspect), nine-sliced, tiled (at most 100 tiles per axis) or filled (bars and radial wipes). It
// answers the layout's size questions from the sprite and can let raycasts through the sprite's
// transparent pixels. A sprite, texture or rectangle of no width or height on an axis draws nothing
// on that axis and is never hit-tested by pixel: nothing divides by it.
namespace VorlaEngine
{
class Sprite;
}

namespace VorlaEngine::UI
{
class Image : public MaskableGraphic
{
public:
    enum class Type : int32_t
    {
        Simple = 0,
        Sliced = 1,
        Tiled = 2,
        Filled = 3,
    };

    enum class FillMethod : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
        Radial90 = 2,
        Radial180 = 3,
        Radial360 = 4,
    };

    enum class OriginHorizontal : int32_t
    {
        Left = 0,
        Right = 1,
    };

    enum class OriginVertical : int32_t
    {
        Bottom = 0,
        Top = 1,
    };

    enum class Origin90 : int32_t
    {
        BottomLeft = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomRight = 3,
    };

    enum class Origin180 : int32_t
    {
        Bottom = 0,
        Left = 1,
        Top = 2,
        Right = 3,
    };

    enum class Origin360 : int32_t
    {
        Bottom = 0,
        Right = 1,
        Top = 2,
        Left = 3,
    };

    // The most tiles the tiled centre has along one axis.
    static constexpr int32_t kMaxTilesPerAxis = 100;

    Sprite* m_Sprite;
    Sprite* m_OverrideSprite;
    Type m_Type;
    bool m_PreserveAspect;
    bool m_FillCenter;
    FillMethod m_FillMethod;
    float m_FillAmount;
    bool m_FillClockwise;
    int32_t m_FillOrigin;
    float m_EventAlphaThreshold;

    // Corner scratch shared by every image: the sliced drawing uses the first two, the filled one the
    // last two.
    static Managed::ArrayOf<Vector2>* s_VertScratch;
    static Managed::ArrayOf<Vector2>* s_UVScratch;
    static Managed::ArrayOf<Vector2>* s_Xy;
    static Managed::ArrayOf<Vector2>* s_Uv;

    static void Construct(Image* self);

    Sprite* get_sprite() { return m_Sprite; }

    void set_sprite(Sprite* value);
    Sprite* get_overrideSprite();
    void set_overrideSprite(Sprite* value);

    Type get_type() { return m_Type; }

    void set_type(Type value);

    bool get_preserveAspect() { return m_PreserveAspect; }

    void set_preserveAspect(bool value);

    bool get_fillCenter() { return m_FillCenter; }

    void set_fillCenter(bool value);

    FillMethod get_fillMethod() { return m_FillMethod; }

    void set_fillMethod(FillMethod value);

    float get_fillAmount() { return m_FillAmount; }

    void set_fillAmount(float value);

    bool get_fillClockwise() { return m_FillClockwise; }

    void set_fillClockwise(bool value);

    int32_t get_fillOrigin() { return m_FillOrigin; }

    void set_fillOrigin(int32_t value);

    float get_eventAlphaThreshold() { return m_EventAlphaThreshold; }

    void set_eventAlphaThreshold(float value) { m_EventAlphaThreshold = value; }

    Texture* get_mainTexture() override;
    bool get_hasBorder();
    float get_pixelsPerUnit();

    void OnBeforeSerialize() {}

    void OnAfterDeserialize();
    void OnFillVBO(VertexList* vbo) override;
    void SetNativeSize() override;

    void CalculateLayoutInputHorizontal() {}

    void CalculateLayoutInputVertical() {}

    float get_minWidth() { return 0.0f; }

    float get_preferredWidth();

    float get_flexibleWidth() { return -1.0f; }

    float get_minHeight() { return 0.0f; }

    float get_preferredHeight();

    float get_flexibleHeight() { return -1.0f; }

    int32_t get_layoutPriority() { return 0; }

    // The alpha hit test; the threshold at 1 or more lets every point through.
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera);

    static Vector4 GetAdjustedBorders(Vector4 border, Rect rect);
    static void AddQuad(VertexList* vbo, UIVertex v, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax);
    // Cuts one quadrant quad to a radial wipe; false when nothing of it shows.
    static bool RadialCut(Managed::ArrayOf<Vector2>* xy, Managed::ArrayOf<Vector2>* uv, float fill, bool invert,
                          int32_t corner);
    static void RadialCut(Managed::ArrayOf<Vector2>* xy, float cos, float sin, bool invert, int32_t corner);

    // A point of the rectangle (origin at its bottom-left corner) in sprite pixels. With only an
    // override sprite set, that sprite's rectangle and border are used.
    Vector2 MapCoordinate(Vector2 local, Rect rect);
    Vector4 GetDrawingDimensions(bool shouldPreserveAspect);

private:
    void GenerateSimpleSprite(VertexList* vbo, bool preserveAspect);
    void GenerateSlicedSprite(VertexList* vbo);
    void GenerateTiledSprite(VertexList* vbo);
    void GenerateFilledSprite(VertexList* vbo, bool preserveAspect);
    UIVertex TemplateVertex();
};
} // namespace VorlaEngine::UI
