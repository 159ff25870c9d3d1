/*
 * Turns the particles of the emitter on the same game object into view-space quads and draws them
 * through the device's dynamic vertex buffer. UpdateSceneRegistration shows the renderer while
 * there are particles, and UpdateTransformInfo derives its bounds from the state the emitter
 * shares. Render fetches the camera terms, reserves a chunk, lets FillVertices sort, size and
 * orient the quads, then draws under an identity view matrix. The flipbook frames come from a
 * table built after loading, not during drawing. The sort keys and the camera query are shared by
 * all particle renderers, so drawing belongs on one thread.
 */
#include "Runtime/Particles/Legacy/ParticleRenderer.h"

#include "Runtime/Core/Math/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Renderers/Mesh/VertexFormat.h"
#include "Runtime/Renderers/RendererPropertyBlock.h"
#include "Runtime/Renderers/RendererTransfer.h"
#include "Runtime/Serialize/TransferPrimitives.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <type_traits>
#include <vector>

namespace
{
// Half the diagonal of a unit square, the square root of 0.5: the farthest a corner gets from the
// centre of a quad of size 1 at any rotation.
constexpr float kHalfDiagonal = 0.70710677f;
// Compared with squared speeds, so stretching starts at a speed of about 0.0032; below that the
// division by speed would blow up.
constexpr float kMinStretchSpeedSquared = 0.00001f;

// Leaves the terms as the caller constructed them.
void NoCamera(LegacyParticleCameraTerms&) {}

// Never null, so Render calls it without a test.
LegacyParticleCameraQuery g_CameraQuery = &NoCamera;

// The sort keys of every particle renderer, kept for the run; main thread only.
std::vector<float>& SortKeys()
{
    // Grows to the largest particle count seen and keeps that memory. Entries past the current
    // count are leftovers from earlier fills, so users must pass their own count along.
    static std::vector<float> keys;
    return keys;
}

// The largest drawn size at view depth z.
struct SizeCap
{
    bool capped = false;
    bool orthographic = false;
    float width = 0.0f; // "m_MaxParticleSize" times the far plane's width
    float invFar = 0.0f;

    // View space looks down the negative z axis, so -z is the distance ahead of the camera. In
    // perspective the cap grows with it: a width of 50 and a far plane at 100 allow size 5 at z =
    // -10. Without a camera infinity makes every min() pick the particle's own size.
    float At(float z) const
    {
        if (!capped)
        {
            return std::numeric_limits<float>::infinity();
        }
        return orthographic ? width : width * -z * invFar;
    }
};

struct QuadTerms
{
    // From the simulation space to view space: the camera's view alone for world-space particles,
    // combined with the emitter's transform for local ones.
    Matrix4x4f view;
    SizeCap cap;
    Vector3f cameraVelocity; // in the simulation space, times "m_CameraVelocityScale"
    float velocityScale = 0.0f;
    float lengthScale = 0.0f;
    // Unit axes of the quad in simulation space, filled in for the horizontal and vertical
    // billboard modes and zero otherwise.
    Vector3f right;
    Vector3f up;
    // Borrowed from the renderer's frame table for the length of one fill; a frameCount of 0 means
    // the whole texture.
    const Rectf* frames = nullptr;
    uint32_t frameCount = 0;
    double framesPerLife = 0.0;
};

struct QuadCorners
{
    // In the order left-top, right-top, right-bottom, left-bottom. WriteQuad pairs texture
    // coordinates with these positions by index, so each builder has to keep the order.
    Vector3f c[4];
};

QuadCorners Billboard(const Vector3f& a, float h)
{
    return {
        {a + Vector3f(-h, h, 0.0f), a + Vector3f(h, h, 0.0f), a + Vector3f(h, -h, 0.0f), a + Vector3f(-h, -h, 0.0f)}};
}

// Positive angles turn the quad clockwise on screen: at a quarter turn the offset (0, 1) becomes
// (1, 0). At angle 0 the result equals Billboard's.
QuadCorners RotatedBillboard(const Vector3f& a, float h, float theta)
{
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const auto turn = [&](float dx, float dy)
    {
        return a + Vector3f(dx * c + dy * s, -dx * s + dy * c, 0.0f);
    };
    return {{turn(-h, h), turn(h, h), turn(h, -h), turn(-h, -h)}};
}

// Yields the velocity relative to the scaled camera velocity, and through k the factor that makes
// v * k as long as velocityScale * speed + lengthScale * size. Size 0.5, length scale 2, velocity
// scale 0 and speed 4 give k = 0.25 and a stretch of length 1. Too slow a particle gets k = 0, no
// stretch.
Vector3f StretchVelocity(const LegacyParticle& particle, const QuadTerms& terms, float& k)
{
    const Vector3f v = particle.velocity - terms.cameraVelocity;
    const float speedSquared = SqrMagnitude(v);
    k = speedSquared > kMinStretchSpeedSquared
            ? terms.velocityScale + terms.lengthScale * particle.size / std::sqrt(speedSquared)
            : 0.0f;
    return v;
}

// Runs the quad from the particle's position a to the point b ahead of it along its velocity, and
// widens it at right angles to that line as seen on screen.
QuadCorners Stretched(const LegacyParticle& particle, const Vector3f& a, const QuadTerms& terms)
{
    float k = 0.0f;
    const Vector3f v = StretchVelocity(particle, terms, k);
    const Vector3f b = terms.view.MultiplyPoint3(particle.position + v * k);
    float ex = b.x - a.x;
    float ey = b.y - a.y;
    // Seen end-on, or with no stretch at all, the line has no usable screen direction. The x axis
    // stands in, which keeps the division by length below from dividing by zero.
    if (ex * ex + ey * ey < 0.00001f)
    {
        ex = 1.0f;
        ey = 0.0f;
    }
    // The cap is taken at the depth of b, and both ends share the one half width.
    const float h = std::min(terms.cap.At(b.z), particle.size) * 0.5f;
    const float length = std::sqrt(ex * ex + ey * ey);
    const Vector3f n(-ey / length * h, ex / length * h, 0.0f);
    return {{Vector3f(a.x + n.x, a.y + n.y, a.z), Vector3f(b.x + n.x, b.y + n.y, b.z),
             Vector3f(b.x - n.x, b.y - n.y, b.z), Vector3f(a.x - n.x, a.y - n.y, a.z)}};
}

// Trails the quad behind the particle, from a back to c. The width runs along the cross product of
// the eye-to-particle vector and the trail, which turns the quad towards the eye, unlike the
// purely on-screen normal in Stretched.
QuadCorners StretchedBackward(const LegacyParticle& particle, const Vector3f& a, const QuadTerms& terms)
{
    float k = 0.0f;
    const Vector3f v = StretchVelocity(particle, terms, k);
    const Vector3f c = terms.view.MultiplyPoint3(particle.position - v * k);
    const Vector3f across = Cross(a, a - c);
    const float length = std::sqrt(across.x * across.x + across.y * across.y);
    const float h = std::min(terms.cap.At(c.z), particle.size) * 0.5f;
    // With k = 0, c falls on a and the cross product is zero; the zero offset then folds the quad
    // into a point instead of dividing by zero.
    const Vector3f n = length > 0.0f ? Vector3f(across.x / length * h, across.y / length * h, 0.0f) : Vector3f();
    return {{Vector3f(a.x + n.x, a.y + n.y, a.z), Vector3f(c.x + n.x, c.y + n.y, c.z),
             Vector3f(c.x - n.x, c.y - n.y, c.z), Vector3f(a.x - n.x, a.y - n.y, a.z)}};
}

// p and q are half the quad's width and height as vectors in simulation space. The corners are
// formed there and transformed afterwards, so the quad keeps its plane instead of facing the
// camera.
QuadCorners Oriented(const LegacyParticle& particle, const Vector3f& p, const Vector3f& q, const Matrix4x4f& view)
{
    const Vector3f& x = particle.position;
    return {{view.MultiplyPoint3(x - p + q), view.MultiplyPoint3(x + p + q), view.MultiplyPoint3(x + p - q),
             view.MultiplyPoint3(x - p - q)}};
}

// Frame `index` of x by y tiles, read row by row from the top of the texture.
Rectf FrameRect(uint32_t index, uint32_t x, uint32_t y)
{
    // Texture v grows upwards while the rows count downwards, hence the subtraction from 1. Frame
    // 5 of 4 by 2 tiles is column 1, row 1, which gives the rectangle (0.25, 0, 0.25, 0.5).
    const float w = 1.0f / float(x);
    const float h = 1.0f / float(y);
    return Rectf(float(index % x) / float(x), 1.0f - h - float(index / x) / float(y), w, h);
}

void WriteQuad(LegacyParticleVertex* out, const QuadCorners& corners, const LegacyParticle& particle,
               const QuadTerms& terms)
{
    // The whole texture, used when there is no frame table.
    float u0 = 0.0f;
    float v0 = 0.0f;
    float du = 1.0f;
    float dv = 1.0f;
    if (terms.frameCount != 0)
    {
        // The remaining share of the lifetime. It can start slightly above 1, since the emitter
        // adds the frame's time to the energy but not to startEnergy; the clamp below keeps the
        // frame number from going negative.
        float life = particle.energy / particle.startEnergy;
        // Not a number (0 / 0) is taken as the end of life.
        life = life > 0.0f ? std::min(life, 1.0f) : 0.0f;
        // Frames advance as life runs out, and the modulo repeats the sheet for more than one
        // cycle. With 8 frames and 2 cycles framesPerLife is 16; at life 0.25 that is 16 * 0.75 =
        // 12, so frame 4 is shown.
        const double frame = std::floor(terms.framesPerLife * double(1.0f - life));
        const Rectf& rect = terms.frames[uint64_t(frame) % terms.frameCount];
        u0 = rect.x;
        v0 = rect.y;
        du = rect.width;
        dv = rect.height;
    }
    // The corners are already in view space, so one constant normal pointing back at the camera
    // serves all modes.
    const Vector3f normal(0.0f, 0.0f, 1.0f);
    out[0] = {corners.c[0], normal, particle.color, u0, v0 + dv};
    out[1] = {corners.c[1], normal, particle.color, u0 + du, v0 + dv};
    out[2] = {corners.c[2], normal, particle.color, u0 + du, v0};
    out[3] = {corners.c[3], normal, particle.color, u0, v0};
}

// Null when the component has no game object; callers then work as if the transform were the
// identity.
const Transform* OwnerTransform(const Vorla::Component& component)
{
    const Vorla::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Transform*>(gameObject->GetTransform()) : nullptr;
}

VertexDeclaration* ParticleDeclaration(const ShaderChannelBindings& channels)
{
    VertexFormatManager* formats = GetVertexFormatManager();
    VertexFormat* format =
        formats != nullptr ? formats->GetVertexFormatForChannelMask(ParticleRenderer::kChannelMask) : nullptr;
    // Bit 0 stays in the source mask even when the bindings leave it out. The result is null when
    // there is no format manager or no format.
    return format != nullptr
               ? format->GetVertexDeclaration((channels.sourceMask & ParticleRenderer::kChannelMask) | 1u, nullptr)
               : nullptr;
}
} // namespace

void SetLegacyParticleCameraQuery(LegacyParticleCameraQuery query)
{
    // Null brings back the do-nothing query.
    g_CameraQuery = query != nullptr ? query : &NoCamera;
}

// Orders keys ascending and moves the particles along with them. The insertion pass is cheap when
// the order has hardly changed since the last sort, as the particles stay sorted in the emitter's
// own array.
void SortParticlesByKey(float* keys, LegacyParticle* particles, size_t count)
{
    // The insertion pass moves only past strictly greater keys, as the gnome sort swaps; past the
    // bound the array is far from sorted and a merge sort finishes from where the pass stopped,
    // which keeps equal keys in their order just the same.
    const size_t bound = 4 * count + 64;
    // Counts single-step shifts. For 100 particles the bound is 464, while a fully reversed array
    // would need 4950 and so goes to the merge sort.
    size_t moved = 0;
    size_t i = 1;
    // The bound is tested between particles, never in the middle of a shift, so when the loop
    // stops both arrays still hold every element once.
    for (; i < count && moved <= bound; ++i)
    {
        const float key = keys[i];
        if (!(keys[i - 1] > key))
        {
            continue;
        }
        const LegacyParticle particle = particles[i];
        size_t j = i;
        while (j > 0 && keys[j - 1] > key)
        {
            keys[j] = keys[j - 1];
            particles[j] = particles[j - 1];
            --j;
            ++moved;
        }
        keys[j] = key;
        particles[j] = particle;
    }
    // The pass reached the end, so everything is in order. This also covers counts of 0 and 1, and
    // a bound passed on the very last particle.
    if (i >= count)
    {
        return;
    }
    // Sorts indices rather than the particles, then gathers keys and particles by the same order
    // into temporaries; writing in place would overwrite elements still to be read.
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<LegacyParticle> sortedParticles(count);
    std::vector<float> sortedKeys(count);
    for (size_t k = 0; k < count; ++k)
    {
        sortedParticles[k] = particles[order[k]];
        sortedKeys[k] = keys[order[k]];
    }
    std::copy(sortedParticles.begin(), sortedParticles.end(), particles);
    std::copy(sortedKeys.begin(), sortedKeys.end(), keys);
}

ParticleRenderer::ParticleRenderer(MemLabelIdentifier label)
    : Renderer(label, kRendererParticle)
    , m_UVFrames(kMemParticles)
{
    m_KindSetsWorldAABB = true;
    // Hidden until UpdateSceneRegistration finds particles to draw.
    SetVisibleInScene(false);
}

void ParticleRenderer::Reset()
{
    Renderer::Reset();
    m_StretchParticles = kBillboard;
    m_LengthScale = 2.0f;
    m_VelocityScale = 0.0f;
    m_MaxParticleSize = 0.25f;
    m_UVAnimation = UVAnimation();
    m_CameraVelocityScale = 0.0f;
}

void ParticleRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // Written as a negated test so that not-a-number is caught too and becomes 0; the cycles below
    // are treated the same way.
    if (!(m_MaxParticleSize > 0.0f))
    {
        m_MaxParticleSize = 0.0f;
    }
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    if (!(m_UVAnimation.cycles >= 0.0f))
    {
        m_UVAnimation.cycles = 0.0f;
    }
}

void ParticleRenderer::AfterLoad(int32_t mode)
{
    Renderer::AfterLoad(mode);
    // The table is derived from the tile counts and not stored, so it has to be built once they
    // are read. FillVertices looks at the table alone: new tile counts show no effect until it is
    // rebuilt.
    BuildFrameTable();
}

void ParticleRenderer::BuildFrameTable()
{
    // Repeated here because the cast to unsigned and the divisions in FrameRect need counts of at
    // least 1, whether or not CheckConsistency ran before.
    m_UVAnimation.xTile = std::max(m_UVAnimation.xTile, 1);
    m_UVAnimation.yTile = std::max(m_UVAnimation.yTile, 1);
    const uint64_t x = uint64_t(m_UVAnimation.xTile);
    const uint64_t y = uint64_t(m_UVAnimation.yTile);
    uint64_t count = x * y; // both below 2^31: no overflow
    // One tile is the whole texture anyway, and a table over the byte limit is not built. Both
    // cases end with a count of 0, which FillVertices takes as no animation.
    if (count == 1 || count * sizeof(Rectf) > kMaxFrameTableBytes)
    {
        count = 0;
    }
    m_UVFrames.clear();
    m_UVFrameCount = int32_t(count);
    if (count == 0)
    {
        return;
    }
    // Skips initialising the elements, so the loop must write each one.
    m_UVFrames.resize_uninitialized(size_t(count));
    for (uint32_t i = 0; i < uint32_t(count); ++i)
    {
        m_UVFrames[i] = FrameRect(i, uint32_t(x), uint32_t(y));
    }
}

// Looked up anew on each call, so an emitter added or removed is noticed at the next one.
// Searching by the base class id finds whichever concrete shape the object carries.
ParticleEmitter* ParticleRenderer::GetEmitter() const
{
    const Vorla::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<ParticleEmitter*>(gameObject->FindComponentDerivedFrom(ParticleEmitter::kClassID))
               : nullptr;
}

void ParticleRenderer::SetSceneUpdatePending(bool pending)
{
    if (pending)
    {
        LinkPending();
    }
    else
    {
        UnlinkPending();
    }
}

// Matches the signature of the SetSceneUpdatePending slot in LegacyParticleSlots. The cast is
// unchecked: the component passed in must be a ParticleRenderer.
void ParticleRenderer::SetSceneUpdatePendingSlot(Vorla::Component& renderer, bool pending)
{
    static_cast<ParticleRenderer&>(renderer).SetSceneUpdatePending(pending);
}

// Sets visibility and marks the bounds changed before the base class runs, so the base works with
// this frame's state. A renderer without an emitter takes itself off the pending list.
void ParticleRenderer::UpdateSceneRegistration()
{
    if (const ParticleEmitter* emitter = GetEmitter())
    {
        const bool hasParticles = !emitter->GetParticles().empty();
        SetVisibleInScene(hasParticles);
        if (hasParticles)
        {
            BoundsChanged();
        }
    }
    else
    {
        UnlinkPending();
    }
    Renderer::UpdateSceneRegistration();
}

void ParticleRenderer::UpdateTransformInfo()
{
    // Held aside while the base call runs with the flag cleared, then put back for the test below.
    const bool boundsDirty = m_BoundsDirty;
    // The matrix only: the particles' box below stands for both bounds.
    m_BoundsDirty = false;
    Renderer::UpdateTransformInfo();
    m_BoundsDirty = boundsDirty;
    if (!boundsDirty)
    {
        return;
    }
    const ParticleEmitter* emitter = GetEmitter();
    if (emitter == nullptr)
    {
        // Without an emitter there is nothing to enclose, so both bounds shrink to a point at the
        // origin.
        m_WorldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        m_LocalAABB = m_WorldAABB;
        return;
    }
    const ParticleEmitterState& state = emitter->GetState();
    MinMaxAABB box = state.bounds;
    // The emitter's bounds cover particle positions, but a trail reaches behind them. A particle
    // at x = 0 with velocity 2 along x, size 1, length scale 2 and velocity scale 0 has k = 1 and
    // its trail end at x = -2.
    if (m_StretchParticles == kStretchedBackward)
    {
        for (const LegacyParticle& particle : emitter->GetParticles())
        {
            const float speedSquared = SqrMagnitude(particle.velocity);
            if (speedSquared > kMinStretchSpeedSquared)
            {
                const float k = m_VelocityScale + m_LengthScale * particle.size / std::sqrt(speedSquared);
                box.Encapsulate(particle.position - particle.velocity * k);
            }
        }
    }
    // A box that no particle has widened has no meaningful centre, so a point at the origin
    // replaces it before the centre and extents are worked out.
    if (box.IsEmpty())
    {
        box = MinMaxAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    // Positions are quad centres. Half a diagonal of the largest size on each axis leaves room for
    // the corners at any rotation: size 2 adds about 1.41.
    const Vector3f pad(state.maxGrownParticleSize * kHalfDiagonal, state.maxGrownParticleSize * kHalfDiagonal,
                       state.maxGrownParticleSize * kHalfDiagonal);
    const AABB padded((box.m_Max + box.m_Min) * 0.5f, (box.m_Max - box.m_Min) * 0.5f + pad);
    const Transform* transform = OwnerTransform(*this);
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Quaternionf rotation = transform != nullptr ? transform->GetRotation() : Quaternionf::identity();
    // The box is in the space the particles are simulated in, and the other bound is derived from
    // it. Position and rotation are used without scale, as FillVertices does when it places local
    // particles.
    if (state.worldSpace)
    {
        m_WorldAABB = padded;
        m_LocalAABB = InverseTransformAABB(padded, position, rotation);
    }
    else
    {
        m_LocalAABB = padded;
        m_WorldAABB = TransformAABBByPositionRotation(padded, position, rotation);
    }
}

// Writes four vertices per particle, so out must have room for four times the particle count.
// Returns false and leaves out untouched when there are no particles. In the sorted mode it also
// reorders the emitter's own particle array.
bool ParticleRenderer::FillVertices(ParticleEmitter& emitter, const Matrix4x4f& view,
                                    const LegacyParticleCameraTerms& camera, LegacyParticleVertex* out)
{
    LegacyParticleArray& particles = emitter.GetParticles();
    const size_t count = particles.size();
    if (count == 0)
    {
        return false;
    }
    const bool worldSpace = emitter.GetState().worldSpace;
    const Transform* transform = OwnerTransform(emitter);
    QuadTerms terms;
    terms.view = view;
    if (!worldSpace && transform != nullptr)
    {
        // Local particles go to the world and then to the view in one matrix. The transform's
        // scale is left out, so it changes neither their spacing nor their size.
        MultiplyMatrices3x4(view, transform->GetLocalToWorldMatrixNoScale(), terms.view);
    }
    // Brought into the space of the particles' velocities, because StretchVelocity subtracts one
    // from the other.
    const Vector3f cameraVelocity =
        worldSpace || transform == nullptr ? camera.velocity : transform->InverseTransformDirection(camera.velocity);
    terms.cameraVelocity = cameraVelocity * m_CameraVelocityScale;
    if (camera.present)
    {
        terms.cap.capped = true;
        terms.cap.orthographic = camera.orthographic;
        terms.cap.width = m_MaxParticleSize * camera.farPlaneWidth;
        // Without a positive far distance the factor is 0, which avoids the division and makes the
        // perspective cap 0.
        terms.cap.invFar = camera.farClip > 0.0f ? 1.0f / camera.farClip : 0.0f;
    }
    terms.velocityScale = m_VelocityScale;
    terms.lengthScale = m_LengthScale;
    const int32_t mode = m_StretchParticles;
    if (mode == kHorizontalBillboard)
    {
        terms.right = Vector3f(1.0f, 0.0f, 0.0f);
        terms.up = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (mode == kVerticalBillboard)
    {
        // The camera's direction turned a quarter in the horizontal plane: forward (0, 0, 1) gives
        // (1, 0, 0). Looking straight up or down leaves no horizontal part; right is then zero and
        // the quads fold into lines.
        const Vector3f across(camera.forward.z, 0.0f, -camera.forward.x);
        const float length = Magnitude(across);
        terms.right = length > 0.00001f ? across / length : Vector3f();
        terms.up = Vector3f(0.0f, 1.0f, 0.0f);
    }
    if (m_UVFrameCount > 0)
    {
        terms.frames = m_UVFrames.data();
        terms.frameCount = uint32_t(m_UVFrameCount);
        const float cycles = m_UVAnimation.cycles >= 0.0f ? m_UVAnimation.cycles : 0.0f;
        // Computed in double and held below 2^53 so that the frame index stays exact and finite.
        terms.framesPerLife = std::min(std::floor(double(terms.frameCount) * double(cycles)), 9007199254740992.0);
    }

    if (mode == kSortedBillboard)
    {
        std::vector<float>& keys = SortKeys();
        if (keys.size() < count)
        {
            keys.resize(count);
        }
        const Matrix4x4f& v = terms.view;
        for (size_t i = 0; i < count; ++i)
        {
            // View-space z without the translation, which would add the same amount to every key
            // and so not alter the order. The most negative z is farthest away, so ascending keys
            // draw back to front.
            const Vector3f& x = particles[i].position;
            keys[i] = v.Get(2, 0) * x.x + v.Get(2, 1) * x.y + v.Get(2, 2) * x.z;
        }
        SortParticlesByKey(keys.data(), particles.data(), count);
    }

    // Stays set from the first rotated particle on, so later ones take the rotated path even at
    // angle 0, while a system without rotation never pays for sine and cosine.
    bool rotated = false;
    for (size_t i = 0; i < count; ++i)
    {
        const LegacyParticle& particle = particles[i];
        rotated = rotated || particle.rotation != 0.0f;
        const Vector3f a = terms.view.MultiplyPoint3(particle.position);
        QuadCorners corners{};
        switch (mode)
        {
            case kBillboard:
            case kSortedBillboard:
            {
                const float h = std::min(terms.cap.At(a.z), particle.size) * 0.5f;
                corners = rotated ? RotatedBillboard(a, h, particle.rotation) : Billboard(a, h);
                break;
            }
            case kStretched:
                corners = Stretched(particle, a, terms);
                break;
            case kStretchedBackward:
                corners = StretchedBackward(particle, a, terms);
                break;
            case kHorizontalBillboard:
            case kVerticalBillboard:
            {
                if (rotated)
                {
                    const float h = std::min(terms.cap.At(a.z), particle.size) * 0.5f;
                    const float c = std::cos(particle.rotation);
                    const float s = std::sin(particle.rotation);
                    const Vector3f p = terms.right * h;
                    const Vector3f q = terms.up * h;
                    // Turns both half axes within their own plane by the particle's rotation, so
                    // the quad spins without leaving that plane.
                    corners = Oriented(particle, p * c + q * s, q * c - p * s, terms.view);
                }
                else
                {
                    // The unrotated path reads the cap half a diagonal farther away than the
                    // centre: size 1 at z = -10 uses the cap at about -10.71.
                    const float h = std::min(terms.cap.At(a.z - kHalfDiagonal * particle.size), particle.size) * 0.5f;
                    corners = Oriented(particle, terms.right * h, terms.up * h, terms.view);
                }
                break;
            }
            // The mode comes from stored data and CheckConsistency does not limit it. An unknown
            // value keeps the zeroed corners: the quad has no area, but its vertices are still
            // written, as the whole chunk is drawn.
            default:
                break;
        }
        WriteQuad(out + i * 4, corners, particle, terms);
    }
    return true;
}

void ParticleRenderer::Render(int32_t, const ShaderChannelBindings& channels)
{
    ParticleEmitter* emitter = GetEmitter();
    GfxDevice* device = GetUncheckedGfxDevice();
    if (emitter == nullptr || emitter->GetParticles().empty() || device == nullptr)
    {
        return;
    }
    LegacyParticleCameraTerms camera;
    g_CameraQuery(camera);
    // At the emitter's kMaxParticles of 16250 this is 65000, still within reach of a 16-bit index.
    const uint32_t vertexCount = uint32_t(emitter->GetParticles().size() * 4);
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // A copy, since it is needed again to restore the device after the view matrix is replaced.
    const Matrix4x4f view = device->GetViewMatrix();
    // The sort of mode 2 runs inside the fill, after the chunk was granted; a refused chunk skips
    // the pass altogether.
    if (!vbo.GetChunk(sizeof(LegacyParticleVertex), vertexCount, 0, kPrimitiveQuads, &vertices, &indices) ||
        vertices == nullptr)
    {
        return;
    }
    FillVertices(*emitter, view, camera, static_cast<LegacyParticleVertex*>(vertices));
    // The chunk is handed back with its final vertex count before DrawChunk uses it.
    vbo.ReleaseChunk(vertexCount, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices are already in view space; drawing them under the camera's view would apply it
    // twice.
    device->SetViewMatrix(identity);
    ApplyRendererPropertyBlock(*this);
    vbo.DrawChunk(channels, ParticleDeclaration(channels));
    // Whatever is drawn next relies on the camera's view, so it must be put back after the draw.
    device->SetViewMatrix(view);
}

// One field list serves reading, writing and the type description. The plain binary transfers go
// by order, so moving or inserting a field changes the stored layout.
template <class TransferT>
void ParticleRenderer::Transfer(TransferT& transfer)
{
    Renderer::Transfer(transfer);
    transfer.DeclareVersion(kDataVersion);
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_StretchParticles, "m_StretchParticles", 0x800);
    transfer.Transfer(m_LengthScale, "m_LengthScale", 0x800);
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // The first version stored the frame count of a single row.
        if (!transfer.FileVersionIsCurrent())
        {
            // That count becomes the number of columns, while yTile and cycles keep their present
            // values. The return skips the "UV Animation" block, which takes the place of this
            // field in the current version.
            transfer.Transfer(m_UVAnimation.xTile, "m_AnimatedTextureCount");
            return;
        }
    }
    transfer.Transfer(m_UVAnimation, "UV Animation");
}

void ParticleRenderer::Transfer_BinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleRenderer::Transfer_BinaryRead(BinaryReadTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleRenderer::Transfer_Remap(RemapTransfer& transfer)
{
    Transfer(transfer);
}

void ParticleRenderer::Transfer_TypeTree(TypeTreeTransfer& transfer)
{
    // Wraps the fields in a root node; BeginField and EndField must stay paired around them.
    transfer.BeginField(CommonName::Base(), "ParticleRenderer", this, 0);
    Transfer(transfer);
    transfer.EndField();
}

void ParticleRenderer::Transfer_SwappedRead(SwappedReadTransfer& transfer)
{
    Transfer(transfer);
}

// Takes a snapshot, reads, and puts the snapshot back if the transfer reports corruption, so a
// failed read leaves no half-read settings. A field added to the transfer also needs a place in
// Stored, in its initialiser and in the restore below.
void ParticleRenderer::Transfer_SafeRead(SafeReadTransfer& transfer)
{
    // Everything the record reads, the renderer's own fields included, comes back on a corrupt read.
    struct Stored
    {
        Vorla::GameObject* gameObject;
        bool enabled;
        uint8_t castShadows;
        bool receiveShadows;
        uint16_t lightmapIndex[2];
        Vector4f lightmapTilingOffset[2];
        dynamic_array<PPtr<Material>> materials;
        dynamic_array<uint32_t> subsetIndices;
        PPtr<Transform> staticBatchRoot;
        int32_t lightProbeUsage;
        int32_t reflectionProbeUsage;
        int32_t probeAnchor;
        int32_t sortingLayerID;
        int16_t sortingOrder;
        int32_t stretch;
        float lengthScale;
        float velocityScale;
        float maxSize;
        UVAnimation sheet;
        float cameraScale;
    };

    // Filled by position, so the values must follow the order of Stored's members. The material
    // and subset arrays are copied here because the read overwrites the members.
    const Stored stored{GetGameObjectPtr(),
                        m_Switches.enabled,
                        m_CastShadows,
                        m_ReceiveShadows,
                        {m_LightmapIndex[0], m_LightmapIndex[1]},
                        {m_LightmapTilingOffset[0], m_LightmapTilingOffset[1]},
                        m_Materials,
                        m_SubsetIndices,
                        m_StaticBatchRoot,
                        m_LightProbeUsage,
                        m_ReflectionProbeUsage,
                        m_ProbeAnchor,
                        m_SortingLayerID,
                        m_SortingOrder,
                        m_StretchParticles,
                        m_LengthScale,
                        m_VelocityScale,
                        m_MaxParticleSize,
                        m_UVAnimation,
                        m_CameraVelocityScale};
    transfer.TransferRoot(*this, "ParticleRenderer");
    if (!transfer.IsCorrupt())
    {
        return;
    }
    // The frame table is not part of the restore, because the transfer does not touch it.
    SetGameObjectInternal(stored.gameObject);
    m_Switches.enabled = stored.enabled;
    m_CastShadows = stored.castShadows;
    m_ReceiveShadows = stored.receiveShadows;
    for (int slot = 0; slot < 2; ++slot)
    {
        m_LightmapIndex[slot] = stored.lightmapIndex[slot];
        m_LightmapTilingOffset[slot] = stored.lightmapTilingOffset[slot];
    }
    m_Materials = stored.materials;
    m_SubsetIndices = stored.subsetIndices;
    m_StaticBatchRoot = stored.staticBatchRoot;
    m_LightProbeUsage = stored.lightProbeUsage;
    m_ReflectionProbeUsage = stored.reflectionProbeUsage;
    m_ProbeAnchor = stored.probeAnchor;
    m_SortingLayerID = stored.sortingLayerID;
    m_SortingOrder = stored.sortingOrder;
    m_StretchParticles = stored.stretch;
    m_LengthScale = stored.lengthScale;
    m_VelocityScale = stored.velocityScale;
    m_MaxParticleSize = stored.maxSize;
    m_UVAnimation = stored.sheet;
    m_CameraVelocityScale = stored.cameraScale;
}

// The template's body is in this source file, so other files can link against just the kinds
// instantiated here; a new transfer kind needs its own line.
template void ParticleRenderer::Transfer(BinaryWriteTransfer&);
template void ParticleRenderer::Transfer(BinaryReadTransfer&);
template void ParticleRenderer::Transfer(SwappedReadTransfer&);
template void ParticleRenderer::Transfer(SafeReadTransfer&);
template void ParticleRenderer::Transfer(TypeTreeTransfer&);
template void ParticleRenderer::Transfer(RemapTransfer&);
