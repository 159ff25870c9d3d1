#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

class Material;
class Texture;
struct Vector3f;

// The base of the screen-space elements a camera's GUI layer draws after the scene and hit-tests
// (class 133, abstract). It stores nothing beyond the behaviour's own fields.
class GUIElement : public Behaviour
{
public:
    static constexpr int32_t kClassID = 133;

    explicit GUIElement(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // Enabling queues the element into the GUI layers' element set, disabling queues it out; the
    // queue is applied when a layer next renders.
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // Whether the point lies in the element's screen rect, left and bottom edges included, right and
    // top excluded.
    bool HitTest(const Vector2f& point, const Rectf& cameraRect);

    // Draws the element into a camera whose pixel rectangle is `cameraRect`.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in screen pixels, y upwards, for hit tests.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

protected:
    ~GUIElement() override;
};

// Draws `texture` into `rect` (GUI pixels, y downwards) with its edges snapped to whole pixels, the
// texture's `source` rectangle (texture coordinates) mapped onto it: one quad, or a 4 x 4 vertex grid
// when any border is not 0, the borders keeping their pixel size while the middle stretches. The
// texture becomes the material's "_MainTex" (scaled to the image part of a padded texture) and every
// pass of the material draws, tinted by `color`; without a material the shared GUI texture material
// draws. A null texture reports "DrawGUITexture: texture is null".
void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int32_t leftBorder, int32_t rightBorder,
                    int32_t topBorder, int32_t bottomBorder, ColorRGBA32 color, Material* material);
// The whole texture, without borders.
void DrawGUITexture(const Rectf& rect, Texture* texture, ColorRGBA32 color, Material* material);
// The whole texture.
void DrawGUITexture(const Rectf& rect, Texture* texture, int32_t leftBorder, int32_t rightBorder, int32_t topBorder,
                    int32_t bottomBorder, ColorRGBA32 color, Material* material);

// The GUI layer's hit test: the element of the layer under a screen position, or none. The slot
// stays empty, answering none, until the GUI layer component installs its test.
using GUILayerHitTestFunction = GUIElement* (*)(Behaviour& layer, const Vector3f& screenPosition);
void SetGUILayerHitTest(GUILayerHitTestFunction hitTest);
GUIElement* GUILayerHitTest(Behaviour& layer, const Vector3f& screenPosition);
