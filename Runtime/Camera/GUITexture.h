#pragma once

#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>

class Material;
class Shader;
class Texture;

namespace Prismark
{
class PropertySheet;
}

// A picture on the screen (class 131): its transform places it in the camera's viewport, the pixel
// inset moves its edges by whole pixels, and the borders keep the texture's edges at their pixel
// size while the middle stretches.
class GUITexture final : public GUIElement
{
public:
    static constexpr int32_t kClassID = 131;

    explicit GUITexture(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    // The start-up interns "_MainTex"; the shutdown forgets the shared shader and material without
    // destroying them.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AfterLoad(int32_t mode) override;
    void CleanupBeforeDelete() override;

    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    // Builds the element's sheet over the shared shader with the texture in "_MainTex" and the scale
    // that shows only the image part of a padded power-of-two texture. Without a texture the old
    // sheet stays.
    void UpdatePropertySheet();

    // The 16-vertex grid into `rect` (pixels, y upwards), one chunk drawn by every pass.
    void DrawSlicedTexture(const Rectf& rect);

    void SetTexture(InstanceID texture) { m_Texture = PPtr<Texture>(texture); }

    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    const ColorRGBAf& GetColor() const { return m_Color; }

    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }

    const Rectf& GetPixelInset() const { return m_PixelInset; }

    void SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom);

    const Prismark::PropertySheet* GetPropertySheet() const { return m_Sheet; }

protected:
    ~GUITexture() override;

private:
    struct StoredFields
    {
        int32_t leftBorder = 0;
        int32_t rightBorder = 0;
        int32_t topBorder = 0;
        int32_t bottomBorder = 0;
        PPtr<Texture> texture;
        ColorRGBAf color{0.5f, 0.5f, 0.5f, 0.5f};
        Rectf pixelInset{0.0f, 0.0f, 0.0f, 0.0f};
    };

    StoredFields SaveFields() const;
    void RestoreFields(const StoredFields& fields);

    int32_t m_LeftBorder = 0;
    int32_t m_RightBorder = 0;
    int32_t m_TopBorder = 0;
    int32_t m_BottomBorder = 0;
    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color{0.5f, 0.5f, 0.5f, 0.5f};
    Rectf m_PixelInset{0.0f, 0.0f, 0.0f, 0.0f};
    Prismark::PropertySheet* m_Sheet = nullptr;
    int32_t m_CachedWidth = 0;
    int32_t m_CachedHeight = 0;
    int32_t m_CachedMipCut = 0;
};

// Makes the shared GUI texture shader and its material when they do not exist.
void LoadGUITextureMaterial();
// The shared GUI texture material and shader, or none when the built-in shader is missing.
Material* GetGUITextureElementMaterial();
Shader* GetGUITextureElementShader();

// Stores the texture in the sheet's "_MainTex" and sets its scale so that only the image part of a
// texture padded to a power of two shows.
void SetGUITextureMainTexture(Prismark::PropertySheet& sheet, Texture* texture);

// True when the device keeps `texture` (image `width` x `height`) padded to a power of two; `scale`
// then maps 0..1 onto the image part at mip cut `mipCut`. Either way `scale` includes the texture's
// own UV scale.
bool GUITexturePaddedScale(const Texture& texture, int32_t width, int32_t height, int32_t mipCut, Vector2f& scale);
