#pragma once

#include "Runtime/Animation/AnimatedTransformMarks.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/BoundCurve.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Serialize/PPtr.h"

#include <cstdint>
#include <vector>

class AnimationState;
class Renderer;
class Transform;

// Plays legacy clips on the hierarchy below its game object: one state per clip of its list,
// advanced once per frame (or per fixed step when it animates physics), started, cross-faded and
// queued by the playback operations, and idle while none of its renderers is visible when culling
// asks for that. The states are built lazily, by the first operation that needs them.
class Animation final : public Behaviour
{
public:
    static constexpr int32_t kClassID = 111;
    static constexpr int32_t kLayoutVersion = 3;

    enum CullingType : int32_t
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1,
    };

    enum PlayMode : int32_t
    {
        kStopSameLayer = 0,
        kQueue = 1,
        kStopAll = 4,
    };

    enum DirtyFlags : uint32_t
    {
        kDirtyBindings = 0x1,
        kDirtySort = 0x2,
    };

    // A play waiting for the states of its scope to finish; the state is a queued clone.
    struct QueuedPlay
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* state;
    };

    // Replaces the sampling into the hierarchy, for callers that observe the updates; null restores it.
    using SampleFunction = void (*)(Animation& animation);
    static void SetSampleFunction(SampleFunction sample);

    // The bound curves, one per distinct animated property, in the component's label.
    using BoundCurveList = std::vector<BoundCurve, stl_allocator<BoundCurve, kMemAnimation>>;

    static constexpr int32_t kMaxActiveStates = 32;

    // Makes every sampling take the general blend path (tests, benchmarks).
    static void SetForceGeneralBlendPath(bool force);

    explicit Animation(MemLabelIdentifier label);

    // Class hooks: the clips' hook for legacy states and the animation manager.
    static void InitializeClass();
    static void CleanupClass();
    // The class's factory and hooks in the class table: the animation module's class registration
    // calls it, and so does the class's own start-up, so that a program linking the class without
    // the module gets the same hooks (registrations of one class combine).
    static void RegisterImplementation();

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void HandleDeactivation(int32_t operation) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    void AddToUpdateLists() override;
    void RemoveFromUpdateLists() override;

    void BuildAnimationStates();
    void UpdateAnimation(double time);

    void SetVisible(bool visible);
    void RecomputeVisibility();
    void RebuildRendererList();
    void ClearRendererList();

    // Playback. The first state whose clip is `clip`, or null; builds the states first.
    AnimationState* GetStateForClip(const AnimationClip* clip);
    // True when the default clip has a state and it was played.
    bool PlayDefaultClip(int32_t playMode);
    void Play(AnimationState& state, int32_t playMode);
    void CrossFade(AnimationState& state, int32_t playMode, bool stopQueued, float fadeLength);
    // The clone queued (queue mode 0) or played at once; null, with the error, for a foreign state.
    AnimationState* QueueCrossFade(AnimationState& state, int32_t queueMode, int32_t playMode, float fadeLength);
    AnimationState* CloneQueuedState(AnimationState* state);
    // Runs the enabled states of the layer at their weighted mean normalised time and speed.
    void SyncLayerTime(int32_t layer);
    void UpdateQueuedAnimations(bool& started);

    void AddSynchronizedLayer(int32_t layer) { m_SynchronizedLayers.push_back(layer); }

    const std::vector<AnimationState*>& GetStates() const { return m_States; }

    const BoundCurveList& GetBoundCurves() const { return m_BoundCurves; }

    int32_t GetAnimatedChannels() const { return m_AnimatedChannels; }

    const std::vector<QueuedPlay>& GetQueuedPlays() const { return m_QueuedPlays; }

    const std::vector<Renderer*>& GetRenderers() const { return m_Renderers; }

    const AnimatedTransformList& GetAffectedTransforms() const { return m_AffectedTransforms; }

    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }

    void SetDirtyFlags(uint32_t flags) { m_DirtyFlags = flags; }

    int32_t GetWrapMode() const { return m_WrapMode; }

    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }

    bool GetPlayAutomatically() const { return m_PlayAutomatically; }

    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }

    bool GetAnimatePhysics() const { return m_AnimatePhysics; }

    void SetAnimatePhysics(bool animate) { m_AnimatePhysics = animate; }

    bool IsVisible() const { return m_Visible; }

    int32_t GetCullingType() const { return m_CullingType; }

    void SetCullingType(int32_t type) { m_CullingType = type; }

    PPtr<AnimationClip> GetClip() const { return m_Animation; }

    void SetClip(PPtr<AnimationClip> clip) { m_Animation = clip; }

    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }

    void SetClips(std::vector<PPtr<AnimationClip>> clips) { m_Animations = std::move(clips); }

    const ListNode& GetListNode() const { return m_Node; }

protected:
    // Lets go of the renderers' callbacks and destroys every state.
    ~Animation() override;

private:
    // States live under the animation label.
    static AnimationState* NewState();
    static void FreeState(AnimationState* state);
    static void OnRendererEvent(void* userData, Object* sender, int32_t kind);
    void DestroyState(AnimationState* state);
    bool OwnsState(const AnimationState& state) const;
    void ReportNotAttached(const AnimationState& state) const;
    void ClearBoundCurves();
    void NormalizeCullingType();
    void Sample();
    // Binds the curves when needed, then blends the weighted states into the bound properties.
    void SampleInternal();
    // False, with the bound curves cleared, when a bound target is gone or replaced.
    bool ValidateBoundTargets();
    void RebuildBoundCurves();
    void BindCurve(const struct CurveID& id, Transform& root, BoundCurve& bound);
    void SortStates();
    // False when more states are active than the masks can hold.
    bool RefreshActiveStates();
    void BlendMasked();
    void BlendGeneral();
    void ApplyAdditive();
    void NotifyAffectedTransforms();

    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    bool m_Visible = false;
    int32_t m_CullingType = kCullingAlwaysAnimate;
    AnimatedTransformList m_AffectedTransforms;
    int32_t m_AnimatedChannels = 0;
    std::vector<Renderer*> m_Renderers;
    BoundCurveList m_BoundCurves;
    // The id map's removal count when the bound targets were last found in place.
    uint64_t m_ValidatedRemovals = 0;
    std::vector<AnimationState*> m_States;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int32_t m_ActiveStateCount = 0;
    uint32_t m_DirtyFlags = 0;
    ListNode m_Node;
    std::vector<int32_t> m_SynchronizedLayers;
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    std::vector<QueuedPlay> m_QueuedPlays;
    // The states stopped in the current update; kept so that updates allocate nothing once warm.
    std::vector<AnimationState*> m_Stopped;
};
