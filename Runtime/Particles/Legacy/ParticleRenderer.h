#pragma once

// Draws the particles of the legacy emitter on its game object: one quad per particle, built on the
// CPU in view space for every pass, in one dynamic-buffer chunk under an identity view matrix. The
// renderer is in the scene exactly while the emitter has particles. Main thread only.
#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"
#include "Runtime/Renderers/Renderer.h"

#include <cstddef>
#include <cstdint>

class ParticleEmitter;

// What the quads need of the camera being rendered.
struct LegacyParticleCameraTerms
{
    bool present = false;
    bool orthographic = false;
    float farClip = 0.0f;
    // The world distance across the camera's pixel rect at the far plane.
    float farPlaneWidth = 0.0f;
    Vector3f velocity{0.0f, 0.0f, 0.0f}; // world units per second
    Vector3f forward{0.0f, 0.0f, 1.0f};  // the camera's world rotation applied to +z
};

// Fills the terms of the camera being rendered, leaving them not present when there is none; the
// camera link installs one. Without a camera no size is capped.
using LegacyParticleCameraQuery = void (*)(LegacyParticleCameraTerms& terms);
void SetLegacyParticleCameraQuery(LegacyParticleCameraQuery query);

// A texture sheet of xTile by yTile frames, played `cycles` times over a particle's life.
struct UVAnimation
{
    int32_t xTile = 1;
    int32_t yTile = 1;
    float cycles = 1.0f;

    static const char* GetTypeString() { return "UVAnimation"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(xTile, "x Tile", 0x800);
        transfer.Transfer(yTile, "y Tile", 0x800);
        transfer.Transfer(cycles, "cycles", 0x800);
    }
};

// The vertex of every quad corner.
struct LegacyParticleVertex
{
    Vector3f position; // view space
    Vector3f normal;   // always (0, 0, 1)
    ColorRGBA32 color;
    float u;
    float v;
};

static_assert(sizeof(LegacyParticleVertex) == 36);

class ParticleRenderer final : public Renderer
{
public:
    static constexpr int32_t kClassID = 26;
    static constexpr int32_t kDataVersion = 2;
    // Vertex, normal, colour and the first texture coordinate.
    static constexpr uint32_t kChannelMask = 0xF;
    // The frame table's largest size: a 2048 by 2048 sheet of one-pixel frames.
    static constexpr uint64_t kMaxFrameTableBytes = 64ull << 20;

    enum RenderMode : int32_t
    {
        kBillboard = 0,
        kStretched = 1,
        kSortedBillboard = 2,
        kStretchedBackward = 3,
        kHorizontalBillboard = 4,
        kVerticalBillboard = 5,
    };

    explicit ParticleRenderer(MemLabelIdentifier label);

    int32_t ClassIDOfInstance() const override { return kClassID; }

    void AfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;

    VORLA_DECLARE_OBJECT_TRANSFERS

    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int32_t subset, const ShaderChannelBindings& channels) override;

    // Queues the renderer for the next scene-registration pass, or takes it out of the queue.
    void SetSceneUpdatePending(bool pending);
    static void SetSceneUpdatePendingSlot(Vorla::Component& renderer, bool pending);

    // Writes 4 vertices per particle of the emitter to `out`, seen through `view` (world to view).
    // Mode 2 sorts the emitter's particles back to front first. False without particles.
    bool FillVertices(ParticleEmitter& emitter, const Matrix4x4f& view, const LegacyParticleCameraTerms& camera,
                      LegacyParticleVertex* out);

    // Rebuilds the frame table from the sheet, tiles below 1 taken as 1.
    void BuildFrameTable();

    const dynamic_array<Rectf, 16>& GetUVFrames() const { return m_UVFrames; }

    int32_t GetUVFrameCount() const { return m_UVFrameCount; }

    ParticleEmitter* GetEmitter() const;

    int32_t m_StretchParticles = kBillboard;
    // Stretch length per unit of particle size and per unit of speed (modes 1 and 3).
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    // The largest on-screen size as a share of the viewport width, at least 0.
    float m_MaxParticleSize = 0.25f;
    UVAnimation m_UVAnimation;
    // How much of the camera's velocity is taken out of a particle's before stretching.
    float m_CameraVelocityScale = 0.0f;

protected:
    ~ParticleRenderer() override = default;

private:
    // The in-scene switch, read by the next scene registration.
    void SetVisibleInScene(bool visible) { m_Switches.active = visible; }

    dynamic_array<Rectf, 16> m_UVFrames;
    int32_t m_UVFrameCount = 0;
};

// Sorts `particles` and their `keys` by ascending key, keeping the order of equal keys: the order
// of a gnome sort that swaps on strictly greater keys, in near-linear time on a nearly sorted array
// and O(n log n) otherwise.
void SortParticlesByKey(float* keys, LegacyParticle* particles, size_t count);
