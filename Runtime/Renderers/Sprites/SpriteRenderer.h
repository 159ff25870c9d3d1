#pragma once

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Modules/AnimationBinding.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstdint>

class Sprite;

// Shows one sprite on its game object, tinted by a colour. It owns no mesh: every draw copies the
// sprite's vertices with the colour into the device's dynamic buffer, alone or, for a run of sprite
// renderers sharing a pass, transformed on the CPU into dynamic batches.
class SpriteRenderer : public Renderer
{
public:
    static constexpr int32_t kClassID = 212;
    // A batch holds at most this many indices; a larger sprite is drawn alone.
    static constexpr int32_t kMaxBatchIndices = 2048;
    // A batch also closes before its vertices would pass what 16-bit indices reach.
    static constexpr int32_t kMaxBatchVertices = 65535;

    explicit SpriteRenderer(MemLabelIdentifier label);

    // Class hooks: the default-material loader after graphics initialisation, the animation
    // binding when the animation module is there, the property names; and their clean-up.
    static void InitializeClass();
    static void CleanupClass();

    // The built-in "Sprites-Default.mat" once graphics are initialised; none before.
    static PPtr<Material> GetDefaultMaterial();
    // Fetches the default material from the built-in resources (the graphics-initialised hook).
    static void LoadDefaultMaterial();

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    void ResetWithContext() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    bool CanBatch() const override { return true; }

    // Sprites are always merged into dynamic batches: the allow-dynamic flag is not consulted.
    void RenderBatch(const BatchRenderObject* objects, int32_t count, bool allowDynamicBatching,
                     const ShaderChannelBindings& channels) override;

    // Nothing when unchanged; else stores it, marks the bounds changed and refreshes the block.
    void SetSprite(InstanceID sprite);

    PPtr<Sprite> GetSpriteReference() const { return m_Sprite; }

    // The sprite the reference resolves to; null for none.
    Sprite* GetSprite() const;

    const ColorRGBAf& GetColor() const { return m_Color; }

    // Stored unchanged, unclamped; applied at draw time.
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

protected:
    ~SpriteRenderer() override = default;

private:
    void RefreshPropertyBlock();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

// The packed vertex colour of a tint: r, g, b converted to linear in linear space, then each
// channel clamped to 0..1 and made a byte (x 255 + 0.5, truncated); red in the low byte.
uint32_t SpriteVertexColor(const ColorRGBAf& color, ColorSpace space);

// Lets clips swap a sprite renderer's sprite: "m_Sprite" on an object-reference curve.
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingKind = 23;
    static constexpr int32_t kSpriteClassID = 213;

    float GetFloatValue(const BoundProperty&) const override { return 0.0f; }

    void SetFloatValue(const BoundProperty&, float) const override {}

    void SetPPtrValue(const BoundProperty& bound, InstanceID value) const override;
    InstanceID GetPPtrValue(const BoundProperty& bound) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReferenceCurve, GenericBinding& binding) const override;
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundProperty& bound) const override;
};

// Null without an animation module.
SpriteRendererAnimationBinding* GetSpriteRendererAnimationBinding();

// Hands the sprite handler to the installed animation module, once; nothing without one. Run by
// the module when it installs itself.
void InitializeSpriteRendererAnimationBinding();
