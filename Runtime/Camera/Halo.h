#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Scene/RenderManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GameCode/Behaviour.h"

#include <cstdint>
#include <vector>

class Material;

// A soft glowing disc around its game object's position. While enabled in an active game object it
// keeps a record in the scene's halo manager, which draws every halo of the scene.
class Halo final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 122;

    explicit Halo(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    static void InitializeClass();

    static void CleanupClass() {}

    void Reset() override;
    void AfterLoad(int32_t mode) override;
    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    // Writes the component's position, colour, size and layer into its record.
    void UpdateHalo();

    ColorRGBA32 GetColor() const { return m_Color; }

    void SetColor(ColorRGBA32 color) { m_Color = color; }

    float GetSize() const { return m_Size; }

    void SetSize(float size) { m_Size = size; }

    int32_t GetHandle() const { return m_Handle; }

protected:
    ~Halo() override;

private:
    ColorRGBA32 m_Color{128, 128, 128, 255};
    float m_Size = 5.0f;
    int32_t m_Handle = 0;
};

// A component without behaviour; it exists so that scenes holding it load.
class HaloLayer final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 125;

    explicit HaloLayer(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AddToUpdateLists() override {}

    void RemoveFromUpdateLists() override {}

protected:
    ~HaloLayer() override = default;
};

// The scene's halo records (scene manager slot 20). A renderable at the transparent queue: every
// camera draws all halos it sees in one strip from the dynamic vertex buffer.
class HaloManager final : public LevelGameManager, public Renderable
{
public:
    static constexpr int32_t kClassID = 127;
    static constexpr int32_t kRenderQueue = 3000;
    // The most halos one draw takes: 3120 halos of 21 vertices fill 65520 vertices.
    static constexpr int32_t kMaxHalos = 3120;
    static constexpr int32_t kVerticesPerHalo = 21;

    struct Record
    {
        Vector3f position;
        ColorRGBA32 color;
        float size = 0.0f;
        int32_t handle = 0;
        uint32_t layerMask = 0;
    };

    explicit HaloManager(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    void CleanupBeforeDelete() override;

    // The new record's handle: 1 for an empty manager, else the last record's handle plus 1.
    int32_t AddHalo();
    void UpdateHalo(int32_t handle, ColorRGBA32 color, uint32_t layerMask, const Vector3f& position, float size);
    void RemoveHalo(int32_t handle);

    const std::vector<Record>& GetRecords() const { return m_Records; }

    void Render(const CullResults& results, const ShaderKeywordState& keywords) override;

protected:
    ~HaloManager() override;

private:
    std::vector<Record> m_Records;
};

// The scene's halo manager, or none.
HaloManager* GetHaloManagerPtr();
// The one halo material of the program, made from "Hidden/Internal-Halo" on first use; none while that
// shader cannot be found (looked for again at the next request).
Material* GetHaloMaterial();
// Writes the strip of one halo at view-space position `view` with radius `size` and colour `color`:
// 21 vertices of position, colour and texture coordinate, 24 bytes each.
void WriteHaloStrip(uint8_t* out, const Vector3f& view, float size, ColorRGBA32 color);
