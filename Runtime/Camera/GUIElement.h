#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>

// The base of the screen-space elements a camera's GUI layer draws after the scene and hit-tests
// (class 133, abstract). It stores nothing beyond the behaviour's own fields.
class GUIElement : public Behaviour
{
public:
    static constexpr int32_t kClassID = 133;

    explicit GUIElement(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // No update list of its own: the GUI layer finds its elements when it draws.
    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

    // Draws the element into a camera whose pixel rectangle is `cameraRect`.
    virtual void RenderGUIElement(const Rectf& cameraRect) = 0;
    // The element's rectangle in screen pixels, y upwards, for hit tests.
    virtual Rectf GetScreenRect(const Rectf& cameraRect) = 0;

protected:
    ~GUIElement() override;
};
