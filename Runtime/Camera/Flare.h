#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class DynamicVBO;
class Material;
class Texture;
struct ShaderChannelBindings;

// One sprite of a flare: a cell of the flare's atlas placed along the line from the source's screen
// position through the screen centre.
struct FlareElement
{
    static const char* GetTypeString() { return "FlareElement"; }

    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f;
    float m_Size = 0.5f;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    template <class TransferT>
    void Transfer(TransferT& transfer);
};

// One flare source as the manager keeps it.
struct FlareRecord
{
    ColorRGBAf color{0.0f, 0.0f, 0.0f, 0.0f};
    // World position, or world direction for a directional source.
    Vector3f position{0.0f, 0.0f, 0.0f};
    InstanceID flare = 0;
    uint32_t layerBit = ~0u;
    uint32_t ignoreLayers = ~0u;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

// The flare asset (class 121): the elements and how its atlas texture is divided.
class Flare final : public NamedObject
{
public:
    static constexpr int32_t kClassID = 121;

    explicit Flare(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void Reset() override;
    void AfterLoad(int32_t mode) override;

    // The atlas cell (x0, y0, x1, y1) of image `index` under `layout`, inset by (ix, iy).
    static void GetAtlasCell(int32_t layout, uint32_t index, float ix, float iy, float cell[4]);
    // brightness^(1 / 2.2) as the sRGB curve has it.
    static float BrightnessToGamma(float brightness);

    // Writes the elements' quads for a flare at camera-space `position` into one chunk and draws it
    // with `bindings`; nothing when the buffer refuses the chunk.
    void DrawElements(const Vector3f& position, const FlareRecord& record, const ShaderChannelBindings& bindings,
                      float brightness);
    // The quads of DrawElements without drawing: 4 vertices of 24 bytes per element into `out`.
    void WriteElementVertices(uint8_t* out, const Vector3f& position, const FlareRecord& record, float brightness);

    std::vector<FlareElement>& GetElements() { return m_Elements; }

    void SetTexture(InstanceID texture) { m_FlareTexture = PPtr<Texture>(texture); }

    InstanceID GetTextureID() const { return m_FlareTexture.GetInstanceID(); }

    void SetTextureLayout(int32_t layout) { m_TextureLayout = layout; }

    void SetUseFog(bool useFog) { m_UseFog = useFog; }

protected:
    ~Flare() override = default;

private:
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    std::vector<FlareElement> m_Elements;
    bool m_UseFog = true;
    float m_HalfTexelX = 0.0f;
    float m_HalfTexelY = 0.0f;
};

VORLA_PPTR_TYPE_STRING(Flare, "Flare")

// Puts a flare at its game object's position, or in its forward direction when directional.
class LensFlare final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 123;

    explicit LensFlare(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    static void InitializeClass();

    static void CleanupClass() {}

    void Reset() override;
    void AfterLoad(int32_t mode) override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // Writes the component's source into its manager record.
    void UpdateRecord();

    void SetFlare(InstanceID flare) { m_Flare = PPtr<Flare>(flare); }

    void SetColor(const ColorRGBAf& color) { m_Color = color; }

    void SetBrightness(float brightness) { m_Brightness = brightness; }

    void SetFadeSpeed(float speed) { m_FadeSpeed = speed; }

    void SetDirectional(bool directional) { m_Directional = directional; }

    void SetIgnoreLayers(uint32_t layers) { m_IgnoreLayers.m_Bits = layers; }

    int32_t GetHandle() const { return m_Handle; }

protected:
    ~LensFlare() override = default;

private:
    PPtr<Flare> m_Flare;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_Brightness = 1.0f;
    float m_FadeSpeed = 3.0f;
    BitField m_IgnoreLayers{6};
    bool m_Directional = false;
    int32_t m_Handle = -1;
};

// On a camera's game object, it makes the camera draw the flares.
class FlareLayer final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 124;

    explicit FlareLayer(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

protected:
    ~FlareLayer() override = default;
};

// The process's flare sources and, per camera with a flare layer, one fade value per source.
class FlareManager
{
public:
    // Tries to make the flare material while it is missing.
    static FlareManager& Get();

    int32_t AddFlare();
    void UpdateFlare(int32_t handle, InstanceID flare, const Vector3f& position, bool directional,
                     const ColorRGBAf& color, uint32_t layerBit, uint32_t ignoreLayers, float brightness,
                     float fadeSpeed);
    void DeleteFlare(int32_t handle);
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);

    // Fades every used record towards visible or hidden for the current camera.
    void Update();
    // Updates, then draws every flare the current camera sees.
    void RenderFlares();

    const std::vector<FlareRecord>& GetRecords() const { return m_Records; }

    // The camera's fade values, or none without a flare layer.
    const std::vector<float>* GetFades(const Camera& camera) const;

    Material* GetMaterial() const;

private:
    std::vector<FlareRecord> m_Records;
    std::map<InstanceID, std::vector<float>> m_Fades;
    InstanceID m_Material = 0;
};
