/*
 * Holds an animation clip's curves, events and muscle constant, answers questions about its timing
 * and motion, fires its events and moves it to and from its stored form. Transfer is the path for
 * loading and saving: it follows the stored field order, passes rotation curves through their
 * compressed form when asked, and then repairs older layouts and sorts the events that the firing
 * code scans. AfterLoad must follow a load, as it drops the cached range and tells users and the
 * modify callback. States that play the clip hang on the intrusive list m_States, which is emptied
 * before the clip goes away.
 */
#include "Runtime/Animation/AnimationClip.h"

#include "Runtime/Animation/AnimationClassIDs.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/GenericCurveTable.h"
#include "Runtime/Animation/kinovo/WellKnownIds.h"
#include "Runtime/BaseClasses/EngineClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Serialize/SerializeReport.h"
#include "Runtime/Serialize/TransferPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kNegativeKeyTime = -0.00001f;

// clang-format off
constexpr char kNegativeKeyTimesMessage[] = "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative time keys are not supported in compressed animation clips!";
// clang-format on

AnimationClip::DidModifyClipCallback g_DidModifyClip = nullptr;

// The stored "AABB" of the clip's bounds; its two vectors carry the math-record flag.
struct BoundsRecord
{
    // A reference, so that reading the record writes straight into the clip's own box.
    AABB& box;

    static const char* GetTypeString() { return "AABB"; }

    template <class TransferT>
    void Transfer(TransferT& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center", kMathRecordMetaFlag);
        transfer.Transfer(box.m_Extent, "m_Extent", kMathRecordMetaFlag);
    }
};

template <class Curves>
void WidenByKeys(const Curves& curves, float& start, float& end)
{
    // The results widen what the caller passes in, which lets several curve lists share one range.
    // Starting from +infinity and -infinity, ranges 0 to 1 and 0.5 to 2 give 0 to 2.
    for (const auto& curve : curves)
    {
        const std::pair<float, float> range = curve.curve.GetTimeRange();
        start = std::min(start, range.first);
        end = std::max(end, range.second);
    }
}

// Events in time order with non-numbers last, so the sort has a strict order to work with.
bool EventTimeLess(const AnimationEvent& a, const AnimationEvent& b)
{
    // A plain comparison with a non-number is false both ways, which would make it equal to every
    // time and break the ordering the sort relies on. Two non-numbers count as equal.
    const bool aNaN = std::isnan(a.time);
    const bool bNaN = std::isnan(b.time);
    if (aNaN || bNaN)
    {
        return !aNaN && bNaN;
    }
    return a.time < b.time;
}

// The type tree describes an element built for the purpose; the record itself is an aggregate
// whose byte arrays cannot be list-initialised.
struct DescribedCompressedCurve : CompressedAnimationCurve
{
    DescribedCompressedCurve() {}
};

bool FireThroughScripts(const AnimationEvent& event, Vorla::Component& component, const AnimatorStateInfo* stateInfo,
                        const AnimatorClipInfo* clipInfo, void*)
{
    // Adapts FireAnimationEvent to the EventFirer signature; the user data has no use here.
    return FireAnimationEvent(event, component, nullptr, stateInfo, clipInfo);
}
} // namespace

void AnimationClip::StateLink::InsertBefore(StateLink& at)
{
    // Leaving the old place comes first. If this node already stood right before the given one,
    // at.prev would be this node, and reading it without unlinking would tie the node to itself.
    Unlink();
    prev = at.prev;
    next = &at;
    at.prev->next = this;
    at.prev = this;
}

void AnimationClip::StateLink::Unlink()
{
    // The neighbours are joined before the node's own links are reset, since those links are the
    // only way to reach them. A node that points to itself passes through unchanged, so unlinking
    // twice does no harm.
    prev->next = next;
    next->prev = prev;
    prev = this;
    next = this;
}

AnimationClip::AnimationClip(MemLabelIdentifier label)
    : Motion(label)
    , m_Allocator(kBlobBlockSize)
    , m_ClipBindingConstant{dynamic_array<GenericBinding>(kMemDynamicArray),
                            dynamic_array<PPtr<Object>>(kMemDynamicArray)}
{
}

AnimationClip::~AnimationClip()
{
    // The constant made while reading lives in m_Allocator, so the pointer is dropped before that
    // memory is released.
    m_MuscleClip = nullptr;
    m_MuscleClipSize = 0;
    m_Allocator.Reset();
    m_ClipBindingConstant.genericBindings.clear();
    m_ClipBindingConstant.pptrCurveMapping.clear();
    // The nodes outlive the clip, so each is taken off the list; otherwise its neighbours would go
    // on pointing at a list head that is gone.
    while (m_States.IsLinked())
    {
        m_States.next->Unlink();
    }
}

void AnimationClip::SetDidModifyClipCallback(DidModifyClipCallback callback)
{
    // There is one callback for the whole process: a later one replaces the earlier, and null
    // turns the notice off.
    g_DidModifyClip = callback;
}

void AnimationClip::AfterLoad(int32_t mode)
{
    Motion::AfterLoad(mode);
    NotifyObjectUsers(kDidModifyMotion);
    // An inverted range is the mark for "not computed". New curves or events may have arrived, so
    // the next GetRange has to measure again.
    m_CachedRange = {kInfinity, -kInfinity};
    if (g_DidModifyClip != nullptr)
    {
        g_DidModifyClip(this, m_States);
    }
}

void AnimationClip::SetName(const char* name)
{
    // The old name is copied because the base class overwrites it before the comparison. Users are
    // told only when the text really changed.
    const std::string previous = GetName();
    Motion::SetName(name);
    if (previous != GetName())
    {
        NotifyObjectUsers(kDidModifyMotion);
    }
}

// The order matters. The callback receives null in place of the clip while the states are still
// linked, then the states are detached, and the users are told before their list is cleared, as
// afterwards nobody would be left to tell.
void AnimationClip::CleanupBeforeDelete()
{
    Motion::CleanupBeforeDelete();
    if (g_DidModifyClip != nullptr)
    {
        g_DidModifyClip(nullptr, m_States);
    }
    while (m_States.IsLinked())
    {
        m_States.next->Unlink();
    }
    NotifyObjectUsers(kDidModifyMotion);
    ClearObjectUsers();
}

float AnimationClip::GetAverageDuration() const
{
    // A constant that runs from 0.5 to 2 gives 1.5; without one the duration is 0.
    return m_MuscleClip != nullptr ? m_MuscleClip->m_StopTime - m_MuscleClip->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    return m_MuscleClip != nullptr ? m_MuscleClip->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    if (m_MuscleClip == nullptr)
    {
        return Vector3f(0.0f, 0.0f, 0.0f);
    }
    const float4& speed = m_MuscleClip->m_AverageSpeed;
    return Vector3f(speed.x, speed.y, speed.z);
}

float AnimationClip::GetApparentSpeed() const
{
    const Vector3f speed = GetAverageSpeed();
    const double w = GetAverageAngularSpeed();
    const double length = std::sqrt(double(speed.x) * speed.x + double(speed.y) * speed.y + double(speed.z) * speed.z);
    const double half = w * 0.5;
    // Scales the length of the average velocity by 1 plus the square of half the angular speed.
    // For a velocity of (3, 0, 4) and an angular speed of 2 the length is 5 and the result 10;
    // without turning it is the plain length. The sums run in double and are narrowed only at the
    // end.
    return float(length * (half * half + 1.0));
}

bool AnimationClip::IsLooping() const
{
    return m_MuscleClip != nullptr && m_MuscleClip->m_LoopTime;
}

// One animator float curve is enough, provided the hash of its attribute maps to a muscle curve
// index in the humanoid part. Curves of other classes are skipped without hashing.
bool AnimationClip::IsHumanMotion() const
{
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID != AnimationClassID::kAnimator)
        {
            continue;
        }
        const uint32_t id = ComputeCRC32(curve.attribute.data(), curve.attribute.size());
        // The bound is cast to a signed type so that a negative index compares as smaller and does
        // not count as humanoid.
        if (kinovo::FindClipMuscleCurveIndex(id) >= int32_t(kinovo::kFirstHumanoidCurve))
        {
            return true;
        }
    }
    return false;
}

std::vector<PPtr<AnimationClip>> AnimationClip::GetAnimationClips() const
{
    return {PPtr<AnimationClip>(GetInstanceID())};
}

std::pair<float, float> AnimationClip::GetRange()
{
    // Either end differing from the mark means that a range was computed earlier; it is returned
    // until the mark is put back, as AfterLoad does.
    if (m_CachedRange.first != kInfinity || m_CachedRange.second != -kInfinity)
    {
        return m_CachedRange;
    }
    float start = kInfinity;
    float end = -kInfinity;
    WidenByKeys(m_RotationCurves, start, end);
    WidenByKeys(m_PositionCurves, start, end);
    WidenByKeys(m_ScaleCurves, start, end);
    WidenByKeys(m_FloatCurves, start, end);
    // A rate that is not a positive finite number would make the end infinite or meaningless.
    const bool rateUsable = std::isfinite(m_SampleRate) && m_SampleRate > 0.0f;
    // An object reference holds its value for a frame after its key. At 30 samples per second a
    // last key at 1.0 moves the end to about 1.033; an unusable rate adds nothing.
    const float lastFrame = rateUsable ? 1.0f / m_SampleRate : 0.0f;
    for (const PPtrCurve& curve : m_PPtrCurves)
    {
        if (!curve.curve.empty())
        {
            // The first and last keys stand for the earliest and latest, which takes keys in time
            // order. Empty curves are passed over, as they have neither.
            start = std::min(start, curve.curve.front().time);
            end = std::max(end, curve.curve.back().time + lastFrame);
        }
    }
    if (!m_Events.empty())
    {
        start = std::min(start, m_Events.front().time);
        end = std::max(end, m_Events.back().time);
    }
    // Nothing widened the range, so a clip without keys and events reports 0 to 1 rather than
    // infinities.
    if (start == kInfinity && end == -kInfinity)
    {
        start = 0.0f;
        end = 1.0f;
    }
    m_CachedRange = {start, end};
    return m_CachedRange;
}

void AnimationClip::FireAnimationEvents(Vorla::Component& animator, const AnimatorStateInfo* stateInfo,
                                        const AnimatorClipInfo* clipInfo, bool inclusiveStart, bool backwards,
                                        float from, float to)
{
    FireAnimationEventsWith(&FireThroughScripts, nullptr, animator, stateInfo, clipInfo, inclusiveStart, backwards,
                            from, to);
}

// Fires the events the playback time passes on its way from one point to the other. When the times
// run against the direction of play, the clip has wrapped, and two scans cover it: first the
// stretch beyond `from`, then the stretch leading up to `to`. Forwards from 0.9 to 0.1, an event
// at 0.95 fires before one at 0.05.
void AnimationClip::FireAnimationEventsWith(EventFirer fire, void* userData, Vorla::Component& animator,
                                            const AnimatorStateInfo* stateInfo, const AnimatorClipInfo* clipInfo,
                                            bool inclusiveStart, bool backwards, float from, float to)
{
    // Equal times mean that no time has passed, so nothing fires, not even with inclusiveStart.
    if (from == to || m_Events.empty())
    {
        return;
    }
    // The ids are taken beforehand, because once a receiver has destroyed the clip or the animator
    // they could no longer be asked for.
    const InstanceID clipID = GetInstanceID();
    const InstanceID animatorID = animator.GetInstanceID();
    Vorla::Component* const animatorAddress = &animator;
    // A receiver may destroy the clip or the animator; the scan then ends without touching either.
    // The events are fetched by index again after every firing.
    auto fireAt = [&](size_t index) -> bool
    {
        // A copy, since the receiver may change m_Events while it still uses the event.
        const AnimationEvent event = m_Events[index];
        fire(event, animator, stateInfo, clipInfo, userData);
        // Both lookups pair an id with the address it had, and they read only local copies and the
        // pointer value, so the test itself does not touch a destroyed object.
        return FindLoadedObjectAt(clipID, this) != nullptr &&
               FindLoadedObjectAt(animatorID, animatorAddress) != nullptr;
    };
    if (!backwards)
    {
        if (from < to)
        {
            for (size_t i = 0; i < m_Events.size(); ++i)
            {
                const float t = m_Events[i].time;
                const bool stop = t >= to;
                // The start is left out unless inclusiveStart is set, so an event on the seam
                // between two updates does not fire in both. From 0.2 to 0.5, events at 0.3 and
                // 0.5 fire and one at 0.2 does not.
                if ((from < t || (inclusiveStart && from == t)) && t <= to && !fireAt(i))
                {
                    return;
                }
                // The decision was made before firing; later events lie further on in time, so the
                // scan can end here.
                if (stop)
                {
                    return;
                }
            }
        }
        else
        {
            for (size_t i = 0; i < m_Events.size(); ++i)
            {
                // The bound is read again each round, so a list shortened by a receiver ends the
                // loop early.
                if (m_Events[i].time > from && !fireAt(i))
                {
                    return;
                }
            }
            for (size_t i = 0; i < m_Events.size(); ++i)
            {
                if (m_Events[i].time < to && !fireAt(i))
                {
                    return;
                }
            }
        }
        return;
    }
    if (to < from)
    {
        // Counting down with the test before the decrement avoids an unsigned index passing below
        // zero, and an empty list makes no round.
        for (size_t i = m_Events.size(); i-- > 0;)
        {
            // A receiver may have shortened the list below the current index, which the loop
            // condition does not notice when counting down.
            if (i >= m_Events.size())
            {
                return;
            }
            const float t = m_Events[i].time;
            const bool stop = t <= to;
            // The mirror of the forward window: `to` is included, and `from` only on request.
            // Going back from 0.5 to 0.2, events at 0.3 and 0.2 fire and one at 0.5 does not.
            if (to <= t && (t < from || (inclusiveStart && t == from)) && !fireAt(i))
            {
                return;
            }
            if (stop)
            {
                return;
            }
        }
    }
    else
    {
        for (size_t i = m_Events.size(); i-- > 0;)
        {
            // For an index beyond a shortened list the scan moves on downwards until it meets a
            // valid one, instead of giving up.
            if (i < m_Events.size() && m_Events[i].time < from && !fireAt(i))
            {
                return;
            }
        }
        for (size_t i = m_Events.size(); i-- > 0;)
        {
            if (i < m_Events.size() && m_Events[i].time > to && !fireAt(i))
            {
                return;
            }
        }
    }
}

const ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    // A constant whose size is 0 counts as absent, even if a record was created for it.
    return m_MuscleClip != nullptr && m_MuscleClipSize != 0 ? m_MuscleClip : nullptr;
}

void AnimationClip::SetMuscleClip(ClipMuscleConstant* constant, uint32_t size)
{
    // Only the pointer is kept. Neither this method nor the destructor deletes the constant, so
    // the memory stays with whoever provided it and has to remain valid while the clip uses it.
    m_MuscleClip = constant;
    m_MuscleClipSize = size;
}

void AnimationClip::CompressRotationCurves(std::vector<CompressedAnimationCurve>& compressed) const
{
    // The output keeps one entry per curve at the same index, including curves without keys, so
    // that their paths are not lost from the list.
    compressed.resize(m_RotationCurves.size());
    bool pending = false;
    for (size_t i = 0; i < m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& curve = m_RotationCurves[i];
        CompressQuaternionCurve(curve, compressed[i]);
        if (curve.curve.GetKeyCount() == 0)
        {
            continue;
        }
        // Only the first key is examined, as it is the earliest when keys are in time order.
        if (curve.curve.GetKey(0).time < kNegativeKeyTime)
        {
            // Neighbouring curves with negative times share one message, and a curve that starts
            // properly ends the run. Negative, negative, good, negative gives two messages; a
            // curve without keys changes nothing.
            if (!pending)
            {
                const EngineString message = FormatString(kNegativeKeyTimesMessage, GetName());
                ReportMessage(message.c_str(), 0, "", __LINE__, kReportLog, GetInstanceID());
                pending = true;
            }
        }
        else
        {
            pending = false;
        }
    }
}

void AnimationClip::DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed)
{
    m_RotationCurves.resize(compressed.size());
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        QuaternionCurve& curve = m_RotationCurves[i];
        if (!DecompressQuaternionCurve(compressed[i], curve))
        {
            // The failed attempt may have left part of its result behind, so the curve is replaced
            // by an empty one. It keeps its path and its place in the list, and the remaining
            // curves are still rebuilt.
            curve = QuaternionCurve();
            curve.path = compressed[i].m_Path;
            ReportSerializeMessageF(kReportCorruptStream,
                                    "The animation clip \"%s\" holds a compressed rotation curve of path \"%s\" that "
                                    "cannot be rebuilt; it is left without keys",
                                    GetName(), compressed[i].m_Path.c_str());
        }
    }
}

void AnimationClip::RenameOldRootCurves()
{
    static const char* const kRenames[7][2] = {
        {"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"}, {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
        {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"}, {"MotionQ.w", "RootQ.w"},
    };
    for (FloatCurve& curve : m_FloatCurves)
    {
        if (curve.classID != AnimationClassID::kAnimator)
        {
            continue;
        }
        for (const auto& rename : kRenames)
        {
            // strcmp stops at the first zero byte, so the length test refuses an attribute that
            // holds more characters after one. Each of the old names is 9 characters long.
            if (std::strcmp(curve.attribute.c_str(), rename[0]) == 0 && curve.attribute.size() == 9)
            {
                curve.attribute = rename[1];
                // One match is enough, as the new names do not appear among the old ones.
                break;
            }
        }
    }
}

void AnimationClip::AppendBindingsFromValueArray()
{
    // The muscle clip, its inner clip and the value array may each be missing; without any of them
    // there is nothing to derive bindings from.
    const Clip* clip = m_MuscleClip != nullptr ? m_MuscleClip->m_Clip.Get() : nullptr;
    const ValueArrayConstant* values = clip != nullptr ? clip->m_Binding.Get() : nullptr;
    if (values == nullptr || values->m_ValueArray.size == 0)
    {
        return;
    }
    const uint32_t positionX = kinovo::GetValueTypeId(kinovo::kPositionXId);
    const uint32_t quaternionX = kinovo::GetValueTypeId(kinovo::kQuaternionXId);
    const uint32_t scaleX = kinovo::GetValueTypeId(kinovo::kScaleXId);
    const uint32_t count = values->m_ValueArray.size;
    // Bindings are appended in the order of the value array. An array of 3 position, 4 rotation
    // and 1 other value gives three bindings, with attributes 1 and 2 on the transform and the
    // entry's own id on the animator.
    dynamic_array<GenericBinding>& bindings = m_ClipBindingConstant.genericBindings;
    // A group that would run past the array's end is corrupt and appends nothing.
    for (uint32_t i = 0; i < count;)
    {
        const ValueConstant& entry = values->m_ValueArray[i];
        GenericBinding binding;
        uint32_t step = 1;
        // Only the first entry of a group is examined. It stands for the whole vector, and the
        // step carries the scan over the other components.
        if (entry.m_TypeID == positionX || entry.m_TypeID == quaternionX || entry.m_TypeID == scaleX)
        {
            binding.path = entry.m_ID;
            binding.classID = AnimationClassID::kTransform;
            binding.attribute = entry.m_TypeID == positionX ? 1 : entry.m_TypeID == quaternionX ? 2 : 3;
            step = entry.m_TypeID == quaternionX ? 4 : 3;
        }
        else
        {
            binding.attribute = entry.m_ID;
            binding.classID = AnimationClassID::kAnimator;
        }
        // Written as a subtraction because i is below count here, so it cannot wrap, whereas i +
        // step could. Bindings appended before this point stay.
        if (step > count - i)
        {
            return;
        }
        bindings.push_back(binding);
        i += step;
    }
}

void AnimationClip::SortEvents()
{
    // The sort is stable, so events with the same time keep their stored order and fire in it when
    // playing forwards.
    std::stable_sort(m_Events.begin(), m_Events.end(), &EventTimeLess);
}

template <class TransferT>
void AnimationClip::TransferRotationCurves(TransferT& transfer)
{
    // With this flag the stored form of a compressed clip has no compressed field at all, so
    // neither reading nor writing may touch it.
    const bool skipCompressed = (transfer.GetFlags() & kSkipCompressedRotationCurves) != 0;
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // m_Compressed must already have been transferred, since it decides which of the two
        // fields carries the curves. The other field is still read, into a list that is thrown
        // away, to keep the stream in step.
        if (!m_Compressed)
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
            std::vector<CompressedAnimationCurve> dropped;
            transfer.Transfer(dropped, "m_CompressedRotationCurves", 1);
            return;
        }
        List<QuaternionCurve> dropped;
        transfer.Transfer(dropped, "m_RotationCurves", 1);
        if (skipCompressed)
        {
            return;
        }
        std::vector<CompressedAnimationCurve> compressed;
        transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
        {
            // The checked read may find no such field. Returning here keeps the present curves,
            // where rebuilding from an empty list would erase them.
            if (!transfer.DidReadLastField())
            {
                return;
            }
        }
        DecompressRotationCurves(compressed);
    }
    else
    {
        if (!m_Compressed)
        {
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", 1);
            // The unused field is written as an empty list so that readers find both fields in
            // their places.
            std::vector<DescribedCompressedCurve> none;
            transfer.Transfer(none, "m_CompressedRotationCurves", 1);
            return;
        }
        List<QuaternionCurve> none;
        transfer.Transfer(none, "m_RotationCurves", 1);
        if (skipCompressed)
        {
            return;
        }
        if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
        {
            // A type tree needs the shape of the elements and no values, so the curves are not
            // compressed for it.
            std::vector<DescribedCompressedCurve> described;
            transfer.Transfer(described, "m_CompressedRotationCurves", 1);
        }
        else
        {
            std::vector<CompressedAnimationCurve> compressed;
            CompressRotationCurves(compressed);
            transfer.Transfer(compressed, "m_CompressedRotationCurves", 1);
        }
    }
}

template <class TransferT>
void AnimationClip::TransferMuscleClip(TransferT& transfer)
{
    // The transfer works with the clip's own allocator until this method returns.
    TransferAllocatorScope scope(transfer, &m_Allocator);
    if constexpr (std::is_same_v<TransferT, RemapTransfer>)
    {
        // The muscle clip holds no object references.
        transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
    }
    else if constexpr (std::is_same_v<TransferT, TypeTreeTransfer>)
    {
        // The size comes before the constant because a read needs it to reserve memory. A default
        // constant is described here, so that the clip need not own one.
        transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
        ClipMuscleConstant described;
        transfer.Transfer(described, "m_MuscleClip");
    }
    else
    {
        transfer.Transfer(m_MuscleClipSize, "m_MuscleClipSize");
        if constexpr (kIsReadingTransfer<TransferT>)
        {
            // A stated size beyond the object's bytes would only make one huge first block. The
            // checked read's cursor is bound to the object's range but not kept at the field.
            const CachedReader& reader = transfer.GetCachedReader();
            const uint64_t room = std::is_same_v<TransferT, SafeReadTransfer>
                                      ? reader.GetRangeEnd() - std::min(reader.GetRangeStart(), reader.GetRangeEnd())
                                      : OffsetPtrArray::BytesLeft(reader);
            // A stated size of 4,000,000,000 with 2,000 bytes left in the object becomes 2,000.
            m_MuscleClipSize = uint32_t(std::min<uint64_t>(m_MuscleClipSize, room));
        }
        // An existing constant is reused, so a repeated transfer fills the same record and does
        // not take more memory from the allocator.
        if (m_MuscleClip == nullptr)
        {
            m_Allocator.Reserve(m_MuscleClipSize);
            m_MuscleClip = CreateClipMuscleConstant(m_Allocator);
        }
        if (m_MuscleClip != nullptr)
        {
            transfer.Transfer(*m_MuscleClip, "m_MuscleClip");
        }
        else if constexpr (std::is_same_v<TransferT, BinaryWriteTransfer>)
        {
            // Without room for the constant the stored form still holds a default one.
            ClipMuscleConstant defaults;
            transfer.Transfer(defaults, "m_MuscleClip");
        }
        else
        {
            // With no record to read into, the bytes of the constant cannot be consumed and the
            // fields behind them would be read from the wrong place, so the whole read is stopped.
            OffsetPtrArray::ReportRefused("m_MuscleClip", "its record cannot be created");
            OffsetPtrArray::StopRead(transfer);
        }
    }
}

// The sequence of calls is the stored layout, so fields cannot be reordered freely. Some steps
// also depend on earlier ones: the rotation curves need m_Compressed, the renaming needs the float
// curves, and the derived bindings need the muscle clip.
template <class TransferT>
void AnimationClip::Transfer(TransferT& transfer)
{
    transfer.DeclareVersion(kLayoutVersion);
    Motion::Transfer(transfer);
    transfer.Transfer(m_Legacy, "m_Legacy");
    transfer.Transfer(m_Compressed, "m_Compressed", 0x10);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", 0x10);
    // The flags before this are single bytes; the alignment brings the stream back to a boundary
    // before the curve lists.
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", 1);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", 1);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", 1);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", 1);
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    BoundsRecord bounds{m_Bounds};
    transfer.Transfer(bounds, "m_Bounds");
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Humanoid clips keep their old attribute names. The question can be answered only now,
        // because it looks through the float curves read above.
        if (transfer.FileVersionAtMost(4) && !IsHumanMotion())
        {
            RenameOldRootCurves();
        }
        if (transfer.FileVersionAtMost(5))
        {
            // The preset of 1 stands if the field is absent, so such a clip becomes legacy. The
            // result overrides whatever was read for m_Legacy above.
            int32_t animationType = 1;
            transfer.Transfer(animationType, "m_AnimationType");
            m_Legacy = animationType == 1;
        }
    }
    TransferMuscleClip(transfer);
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    if constexpr (std::is_same_v<TransferT, SafeReadTransfer>)
    {
        // Older layouts kept the bindings only in the muscle clip's value array. Bindings stored
        // beside it are the same ones, which appending would double.
        if (m_ClipBindingConstant.genericBindings.empty())
        {
            AppendBindingsFromValueArray();
        }
    }
    transfer.Transfer(m_Events, "m_Events", 1);
    if constexpr (kIsReadingTransfer<TransferT>)
    {
        // Both event scans stop early on time order, so unsorted data would skip events.
        SortEvents();
    }
}

VORLA_IMPLEMENT_TRANSFERS_UNDER(AnimationClip, "AnimationClip")

template void AnimationClip::Transfer(BinaryWriteTransfer&);
// The template's body is in this source file, so these explicit instantiations are what other
// translation units link against.
template void AnimationClip::Transfer(BinaryReadTransfer&);
template void AnimationClip::Transfer(SwappedReadTransfer&);
template void AnimationClip::Transfer(SafeReadTransfer&);
template void AnimationClip::Transfer(TypeTreeTransfer&);
template void AnimationClip::Transfer(RemapTransfer&);

namespace
{
// The clip's old field names are among the serializer's built-in renames, and it releases nothing
// at clean-up: its hooks have nothing to do.
void NoClassWork() {}
} // namespace

void AnimationClip::RegisterImplementation()
{
    RegisterClassImplementation(kClassID,
                                ClassImplementation{&ProduceObject<AnimationClip>, int32_t(sizeof(AnimationClip)),
                                                    &NoClassWork, nullptr, &NoClassWork});
}

namespace
{
// The value itself is of no interest; initialising it runs the registration while the program
// loads.
const bool g_AnimationClipRegistered = []
{
    AnimationClip::RegisterImplementation();
    return true;
}();
} // namespace
