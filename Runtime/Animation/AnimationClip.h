#pragma once

#include "Runtime/Animation/AnimationClipBindingConstant.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/ClipCurves.h"
#include "Runtime/Animation/Motion.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Core/Containers/StlAllocator.h"
#include "Runtime/Core/Math/AABB.h"

#include <cstdint>
#include <utility>
#include <vector>

struct ClipMuscleConstant;

namespace Vorla
{
class Component;
} // namespace Vorla

// One animation: keyframed curves for transforms, float properties and object references, the
// sample rate, wrap mode, bounds, legacy flag and events, and for the animator the muscle clip with
// the bindings that map its curves to properties. The muscle clip and everything in it live in the
// clip's own blob allocator. Nothing edits curves after loading.
class AnimationClip final : public Motion
{
public:
    // The class's factory and hooks in the class table: the animation module's class registration
    // calls it, and so does the class's own start-up, so that a program linking the class without
    // the module gets the same hooks (registrations of one class combine).
    static void RegisterImplementation();

    // The curve and event lists: label "Animation", 16-byte alignment.
    template <class T>
    using List = std::vector<T, stl_allocator<T, kMemAnimation, 16>>;

    static constexpr int32_t kClassID = 74;
    static constexpr size_t kBlobBlockSize = 4096;
    static constexpr int32_t kLayoutVersion = 6;
    // Set by a transfer's caller: a compressed clip leaves its compressed rotation curves out.
    static constexpr uint32_t kSkipCompressedRotationCurves = 0x2000000;

    // A link of the intrusive list of the legacy states that play the clip; the link lives in the
    // state. A list head links to itself when empty.
    struct StateLink
    {
        StateLink* prev = this;
        StateLink* next = this;

        StateLink() = default;
        StateLink(const StateLink&) = delete;
        StateLink& operator=(const StateLink&) = delete;

        bool IsLinked() const { return next != this; }

        // Inserts this link before `at`; unlinks it first.
        void InsertBefore(StateLink& at);
        void Unlink();
    };

    // The clip after a load (each state refreshes what it copied), or null before the clip goes
    // (each state drops the clip and unlinks itself).
    using DidModifyClipCallback = void (*)(AnimationClip* clip, StateLink& states);

    // One firing for FireAnimationEventsWith; answers as FireAnimationEvent does.
    using EventFirer = bool (*)(const AnimationEvent& event, Vorla::Component& component,
                                const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo, void* userData);

    explicit AnimationClip(MemLabelIdentifier label);

    void CleanupBeforeDelete() override;
    void AfterLoad(int32_t mode) override;
    void SetName(const char* name) override;

    int32_t ClassIDOfInstance() const override { return kClassID; }

    VORLA_DECLARE_OBJECT_TRANSFERS

    float GetAverageDuration() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    float GetApparentSpeed() const override;
    bool IsLooping() const override;
    bool IsHumanMotion() const override;

    bool IsLegacy() const override { return m_Legacy; }

    // A new array holding the clip itself.
    virtual std::vector<PPtr<AnimationClip>> GetAnimationClips() const;

    // (start, end) of the curves and events, cached from the after-load step on; (0, 1) for a clip
    // without either, (0, 0) before the clip was ever loaded.
    std::pair<float, float> GetRange();

    bool HasAnimationEvents() const { return !m_Events.empty(); }

    // Fires the events of the played interval (from, to) on the animator component, forward or,
    // with `backwards`, backward, the interval wrapping past the clip's end or start when it runs
    // the other way. `inclusiveStart` counts an event exactly at `from`. The scan ends early when a
    // receiver destroys the clip or the component.
    void FireAnimationEvents(Vorla::Component& animator, const AnimatorStateInfo* stateInfo,
                             const AnimatorClipInfo* clipInfo, bool inclusiveStart, bool backwards, float from,
                             float to);
    void FireAnimationEventsWith(EventFirer fire, void* userData, Vorla::Component& animator,
                                 const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo,
                                 bool inclusiveStart, bool backwards, float from, float to);

    // Null unless the clip holds one of a non-zero stored size.
    const ClipMuscleConstant* GetMuscleClip() const;

    // The stored form of the rotation curves; logs once per run of curves whose first key lies
    // before zero.
    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const;
    // A stored curve that cannot be rebuilt becomes an empty curve, reported with its path.
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed);

    // One hook for every clip; null removes it.
    static void SetDidModifyClipCallback(DidModifyClipCallback callback);

    StateLink& GetStateList() { return m_States; }

    float GetSampleRate() const { return m_SampleRate; }

    void SetSampleRate(float rate) { m_SampleRate = rate; }

    bool IsCompressed() const { return m_Compressed; }

    void SetCompressed(bool compressed) { m_Compressed = compressed; }

    bool GetUseHighQualityCurve() const { return m_UseHighQualityCurve; }

    int32_t GetWrapMode() const { return m_WrapMode; }

    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }

    void SetLegacy(bool legacy) { m_Legacy = legacy; }

    List<QuaternionCurve>& GetRotationCurves() { return m_RotationCurves; }

    List<Vector3Curve>& GetPositionCurves() { return m_PositionCurves; }

    List<Vector3Curve>& GetScaleCurves() { return m_ScaleCurves; }

    List<FloatCurve>& GetFloatCurves() { return m_FloatCurves; }

    List<PPtrCurve>& GetPPtrCurves() { return m_PPtrCurves; }

    List<AnimationEvent>& GetEvents() { return m_Events; }

    const List<AnimationEvent>& GetEvents() const { return m_Events; }

    AnimationClipBindingConstant& GetBindingConstant() { return m_ClipBindingConstant; }

    const AnimationClipBindingConstant& GetBindingConstant() const { return m_ClipBindingConstant; }

    const AABB& GetBounds() const { return m_Bounds; }

    void SetBounds(const AABB& bounds) { m_Bounds = bounds; }

    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }

    // The muscle clip as held, also when its stored size is 0; null until the first transfer.
    ClipMuscleConstant* GetMuscleClipConstant() { return m_MuscleClip; }

    // For builders: the constant the clip is to hold (made in this clip's blob allocator) and the
    // byte size it is stored with.
    void SetMuscleClip(ClipMuscleConstant* constant, uint32_t size);

    kinovo::memory::ChainedAllocator& GetBlobAllocator() { return m_Allocator; }

    const kinovo::memory::ChainedAllocator& GetBlobAllocator() const { return m_Allocator; }

protected:
    ~AnimationClip() override;

private:
    template <class TransferT>
    void TransferRotationCurves(TransferT& transfer);
    template <class TransferT>
    void TransferMuscleClip(TransferT& transfer);
    // The checked read of a clip stored without bindings: those of the muscle clip's value array.
    void AppendBindingsFromValueArray();
    void RenameOldRootCurves();
    void SortEvents();

    kinovo::memory::ChainedAllocator m_Allocator;
    StateLink m_States;
    float m_SampleRate = 60.0f;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    List<QuaternionCurve> m_RotationCurves;
    List<Vector3Curve> m_PositionCurves;
    List<Vector3Curve> m_ScaleCurves;
    List<FloatCurve> m_FloatCurves;
    List<PPtrCurve> m_PPtrCurves;
    List<AnimationEvent> m_Events;
    bool m_Legacy = false;
    ClipMuscleConstant* m_MuscleClip = nullptr;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
    AABB m_Bounds;
};

VORLA_PPTR_TYPE_STRING(AnimationClip, "AnimationClip")
