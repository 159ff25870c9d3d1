#pragma once

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

#include <cstdint>

namespace UI
{
class RectTransform;

// What the rect transform's context reset reads of a sprite renderer's sprite.
struct SpriteGeometry
{
    float rectWidth = 0.0f;  // pixels
    float rectHeight = 0.0f; // pixels
    float pixelsPerUnit = 0.0f;
    AABB bounds; // at offset (0, 0)
};

// What rect transforms ask of the modules above: the sprite module and the script manager. The
// defaults stand for a process without sprites and without scripts.
class RectTransformHooks
{
public:
    virtual ~RectTransformHooks() = default;

    // The sprite of a SpriteRenderer (class 212); false when it has none.
    virtual bool GetRendererSprite(Vorla::Component& spriteRenderer, SpriteGeometry& out);
    // When the script manager exists: a ScriptingInvocation of the static method
    // "SendReapplyDrivenProperties" of VorlaEngine.RectTransform ("VorlaEngine.dll") with the rect
    // transform's script object as its one argument.
    virtual void SendReapplyDrivenProperties(RectTransform& rectTransform);
};

void SetRectTransformHooks(RectTransformHooks* hooks);
RectTransformHooks& GetRectTransformHooks();

// The transform of user-interface elements: a rectangle placed inside the parent's rectangle by two
// anchors (fractions of the parent rect), an anchored position, a size delta and a pivot. The local
// x and y position follow from the rect; z, rotation and scale stay free.
class RectTransform final : public Transform
{
public:
    static constexpr int32_t kClassID = 224;

    explicit RectTransform(MemLabelIdentifier label);

    static Object* Produce(MemLabelIdentifier label, int32_t mode);
    // Registers the old name of the anchored position and the class's "OnTransformChanged" handler.
    static void InitializeClass();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AfterLoad(int32_t mode) override;
    void Reset() override;
    void ResetWithContext() override;
    // The class handles its own change messages, so it always wants them.
    void SetChangeInterestMask(uint32_t mask) override;
    void HandleDeactivation(int32_t operation) override;

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }

    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }

    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }

    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }

    const Vector2f& GetPivot() const { return m_Pivot; }

    // Store and update unless both components are within the script side's tolerance of the stored
    // ones; values with a NaN or infinite component are refused with an error.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    Rectf CalculateRectInParentSpace() const;
    Vector3f CalculateLocalPositionFromRect(const Rectf& rectInParent) const;
    // Bit 0: the local position changed; bit 1: the cached rect changed.
    uint32_t UpdateRect();
    void UpdateRectAndNotify();
    // Recomputed first while all four values are 0.
    const Rectf& GetRect();

    // The cached value as it stands, without recomputing.
    const Rectf& GetCachedRect() const { return m_Rect; }

    void SaveRectForReparent(Rectf& rect, Vector3f& worldPosition);
    void RestoreRectAfterReparent(const Rectf& rect, const Vector3f& worldPosition);
    void SendReapplyDrivenProperties();

    // Updates the child rect transforms of `transform`; the deepest changed rect hears first.
    static void UpdateChildRects(RectTransform& root, Transform& transform);

    void HandleTransformChanged(uint32_t mask);

protected:
    ~RectTransform() override = default;

private:
    bool SetProperty(Vector2f& property, const Vector2f& value, const char* what);

    // Field order as the serialized record lists them (the cached rect is not serialized).
    Rectf m_Rect;
    Vector2f m_AnchorMin{0.5f, 0.5f};
    Vector2f m_AnchorMax{0.5f, 0.5f};
    Vector2f m_AnchoredPosition{0.0f, 0.0f};
    Vector2f m_SizeDelta{100.0f, 100.0f};
    Vector2f m_Pivot{0.5f, 0.5f};
};
} // namespace UI
