#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

#include <cstdint>
#include <vector>

class Camera;
class RenderTexture;
class TreeDatabase;

namespace Vorla
{
class GameObject;
}

// One render texture holding a strip with a picture of every tree prototype, drawn by a hidden
// orthographic camera from the main camera's angle. The tree renderers build distant trees'
// billboards from the rectangles, the texture in use and the camera matrix. It owns both textures
// and the camera's game object; the tree database is borrowed.
class ImposterRenderTexture
{
public:
    static constexpr int32_t kTextureHeight = 256;
    static constexpr int32_t kMaxTextureWidth = 2048;
    static constexpr int32_t kStillUpdatesBeforeMipmaps = 16;

    explicit ImposterRenderTexture(TreeDatabase& trees);
    ~ImposterRenderTexture();

    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // Draws the pictures again when the view turned (or was still long enough for the mipmapped
    // texture). True when the camera changed texture in this call: the caller binds the new one.
    bool UpdateImposters(const Camera& mainCamera);

    // Two shading factors from the last rendered pitch: 1 - cos(pitch), and a steep-view blend of at
    // least 0.1.
    void GetBillboardParams(float& first, float& second) const;

    // False on a device without render textures and for a database without prototypes: then there
    // is neither camera nor texture.
    bool IsSupported() const { return m_Supported; }

    // Prototype i's picture as (x, y, width, height) in 0..1 of the texture.
    const Vector4f& GetArea(size_t i) const { return m_Areas[i]; }

    size_t GetAreaCount() const { return m_Areas.size(); }

    int32_t GetTextureWidth() const { return m_TextureWidth; }

    // The texture the camera renders into (the mipmapped one once the view has been still).
    RenderTexture* GetTexture() const;

    RenderTexture* GetPlainTexture() const { return m_PlainTexture; }

    RenderTexture* GetMipmappedTexture() const { return m_MipmappedTexture; }

    Camera* GetCamera() const { return m_Camera; }

    bool IsMipmappedInUse() const { return m_MipmappedInUse; }

    int32_t GetStillUpdates() const { return m_StillUpdates; }

    // The imposter camera's camera-to-world matrix at the last rendering.
    const Matrix4x4f& GetCameraOrientationMatrix() const { return m_CameraMatrix; }

private:
    void Destroy();
    void SwitchTo(bool mipmapped);
    void Render(float pitch, float yaw);
    void RenderPrototype(size_t index);

    TreeDatabase& m_Trees;
    std::vector<Vector4f> m_Areas;
    Vorla::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
    RenderTexture* m_PlainTexture = nullptr;
    RenderTexture* m_MipmappedTexture = nullptr;
    bool m_Supported = false;
    float m_LastPitch;
    float m_LastYaw;
    bool m_MipmappedInUse = true;
    int32_t m_StillUpdates = 0;
    int32_t m_TextureWidth = 0;
    Matrix4x4f m_CameraMatrix;
};
