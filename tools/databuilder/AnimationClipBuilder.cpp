/*
 * Builds an animation clip from the text of a curve file, in two forms: the plain curve lists with
 * events and bindings, and a baked muscle clip. The text is first parsed into an AuthoredClip, so
 * no clip is touched until every line has been accepted. BuildAnimationClip then sorts the curve
 * indices so that changing curves precede constant ones, and this one order drives both the
 * generic bindings and the value curves of the muscle clip. BuildMuscleClip relies on what the
 * parser has checked: each curve has at least one key, key times strictly increase and key numbers
 * are finite.
 */
#include "tools/databuilder/AnimationClipBuilder.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/ClipMuscleConstant.h"
#include "Runtime/Animation/kinovo/GenericCurveTable.h"
#include "Runtime/Animation/kinovo/WellKnownIds.h"
#include "Runtime/Core/Utilities/Hashes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace
{
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kAnimatorClassID = 95;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

enum class CurveKind
{
    kPosition,
    kRotation,
    kScale,
    kFloat,
};

// The number of floats in a value or a slope of this kind. It sizes the token count of a key line,
// the copies in MakeCurve and the number of value curves, so a new kind must be added here as well
// as in the switches.
int ComponentCount(CurveKind kind)
{
    return kind == CurveKind::kFloat ? 1 : kind == CurveKind::kRotation ? 4 : 3;
}

// One key line. Only the first ComponentCount entries of each array are used, so a float curve
// leaves entries 1 to 3 at zero.
struct AuthoredKey
{
    float time = 0.0f;
    float value[4] = {};
    float in[4] = {};
    float out[4] = {};
};

struct AuthoredCurve
{
    CurveKind kind = CurveKind::kFloat;
    std::string path;
    std::string attribute;
    int32_t classID = 0;
    // Where a float curve was declared, so that a refusal made after the whole text has been read
    // can point back to it.
    size_t line = 0;
    std::vector<AuthoredKey> keys;
};

struct AuthoredClip
{
    float rate = 60.0f;
    int32_t wrap = 0;
    bool legacy = false;
    std::vector<AuthoredCurve> curves;
    std::vector<AnimationEvent> events;
};

uint32_t Hash(const std::string& text)
{
    return ComputeCRC32(text.data(), text.size());
}

// Splits at spaces, tabs and carriage returns, so text with CRLF line ends gives the same tokens.
// The views point into the caller's text and must not outlive it. Blanks have no escape, so a path
// or attribute cannot contain one.
std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
        {
            ++at;
        }
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
        {
            ++end;
        }
        // After trailing blanks both positions stand at the end of the line, and no empty token is
        // added.
        if (end > at)
        {
            tokens.push_back(line.substr(at, end - at));
        }
        at = end;
    }
    return tokens;
}

// Accepts a token only when all of it is a number: "1.5x" stops before the x and is refused.
// from_chars also reads "inf" and "nan", which isfinite turns away; the streamed clip needs that,
// since its closing frame at infinity must sort after all key times.
bool ParseFloat(std::string_view token, float& value)
{
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    return result.ec == std::errc() && result.ptr == token.data() + token.size() && std::isfinite(value);
}

// Refuses leftover characters as in "3x", and values outside the 32-bit range, which from_chars
// reports as an error.
bool ParseInt(std::string_view token, int32_t& value)
{
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    return result.ec == std::errc() && result.ptr == token.data() + token.size();
}

// Tokens are never empty, so "." is how the text spells the empty path.
std::string PathOf(std::string_view token)
{
    return token == "." ? std::string() : std::string(token);
}

// Reads the text line by line into `clip` and stops at the first line it refuses, with the reason
// in `why`. An empty text is accepted and gives a clip without curves.
bool Parse(std::string_view text, AuthoredClip& clip, std::string& why, size_t& lineNumber)
{
    size_t start = 0;
    lineNumber = 0;
    while (start <= text.size())
    {
        // Without a further newline find returns npos, which min turns into the end of the text,
        // so a last line with no newline is still read.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // The cut is made before the line is split, so a "#" inside a path or attribute also
        // starts a comment.
        line = line.substr(0, std::min(line.find('#'), line.size()));
        const std::vector<std::string_view> t = Tokens(line);
        if (t.empty())
        {
            if (end == text.size())
            {
                break;
            }
            continue;
        }
        const std::string_view verb = t[0];
        if (verb == "rate" || verb == "wrap" || verb == "legacy")
        {
            int32_t number = 0;
            // The rate is parsed straight into the clip and must be above zero; wrap and legacy go
            // through `number` because they accept whole numbers only.
            const bool parsed = t.size() == 2 && (verb == "rate" ? ParseFloat(t[1], clip.rate) && clip.rate > 0.0f
                                                                 : ParseInt(t[1], number));
            if (!parsed)
            {
                why = "expects one number";
                return false;
            }
            if (verb == "wrap")
            {
                clip.wrap = number;
            }
            else if (verb == "legacy")
            {
                clip.legacy = number != 0;
            }
        }
        else if (verb == "position" || verb == "rotation" || verb == "scale")
        {
            if (t.size() != 2)
            {
                why = "expects a path";
                return false;
            }
            AuthoredCurve curve;
            curve.kind = verb == "position"   ? CurveKind::kPosition
                         : verb == "rotation" ? CurveKind::kRotation
                                              : CurveKind::kScale;
            curve.path = PathOf(t[1]);
            curve.classID = kTransformClassID;
            clip.curves.push_back(std::move(curve));
        }
        else if (verb == "float")
        {
            AuthoredCurve curve;
            // ParseInt stores the class id while the condition is evaluated. The upper bound
            // exists because the generic binding later keeps the id in 16 bits.
            if (t.size() != 4 || !ParseInt(t[3], curve.classID) || curve.classID <= 0 || curve.classID > 0xFFFF)
            {
                why = "expects a path, an attribute and a class id";
                return false;
            }
            curve.path = PathOf(t[1]);
            curve.attribute = std::string(t[2]);
            curve.line = lineNumber;
            clip.curves.push_back(std::move(curve));
        }
        else if (verb == "key")
        {
            if (clip.curves.empty())
            {
                why = "a key before any curve";
                return false;
            }
            // A key belongs to the curve declared last; rate, wrap, legacy or event lines in
            // between do not change that.
            AuthoredCurve& curve = clip.curves.back();
            const int n = ComponentCount(curve.kind);
            AuthoredKey key;
            // The verb and the time take two tokens, then come three groups of n: 5 tokens for a
            // float key, 11 for position or scale, 14 for rotation. The count is tested first, so
            // the loop below never indexes past the tokens.
            bool parsed = t.size() == size_t(2 + 3 * n) && ParseFloat(t[1], key.time);
            for (int i = 0; parsed && i < n; ++i)
            {
                // The groups follow one another. For a position, n is 3, so the value is in tokens
                // 2 to 4, the in slope in 5 to 7 and the out slope in 8 to 10.
                parsed = ParseFloat(t[2 + i], key.value[i]) && ParseFloat(t[2 + n + i], key.in[i]) &&
                         ParseFloat(t[2 + 2 * n + i], key.out[i]);
            }
            if (!parsed)
            {
                why = "a key of this curve is a time and " + std::to_string(3 * n) + " numbers";
                return false;
            }
            // Equal times are refused too. Later code takes the first and last key as the time
            // range and expects a curve at most once in a frame, and both depend on this.
            if (!curve.keys.empty() && !(key.time > curve.keys.back().time))
            {
                why = "key times must increase";
                return false;
            }
            curve.keys.push_back(key);
        }
        else if (verb == "event")
        {
            AnimationEvent event;
            if ((t.size() != 3 && t.size() != 4) || !ParseFloat(t[1], event.time))
            {
                why = "expects a time, a function and an optional text";
                return false;
            }
            event.functionName = EngineString(t[2].data(), t[2].size());
            if (t.size() == 4)
            {
                event.data = EngineString(t[3].data(), t[3].size());
            }
            clip.events.push_back(event);
        }
        else
        {
            why = "unknown line";
            return false;
        }
        if (end == text.size())
        {
            break;
        }
    }
    // These checks wait until the end because keys may come any number of lines after their curve,
    // and the legacy line may follow the curves it affects.
    for (const AuthoredCurve& curve : clip.curves)
    {
        if (curve.keys.empty())
        {
            why = "the curve of path \"" + curve.path + "\" has no keys";
            return false;
        }
        // The animator plays a transform only through whole position, rotation and scale values and
        // would leave a single axis unapplied; the legacy component binds one axis as a field.
        if (!clip.legacy && curve.kind == CurveKind::kFloat && curve.classID == kTransformClassID)
        {
            lineNumber = curve.line;
            why = "a transform is animated by position, rotation and scale lines, not one field (\"" + curve.attribute +
                  "\"), unless the clip is legacy";
            return false;
        }
    }
    return true;
}

// Views a value as an array of floats, which requires T to hold its components as consecutive
// floats from its first byte.
template <class T>
float* ComponentsOf(T& value)
{
    return reinterpret_cast<float*>(&value);
}

// Turns authored keys into an engine curve. T must match the curve's kind, since the copies write
// ComponentCount floats: a rotation copies four and would overrun a Vector3f.
template <class T>
AnimationCurveTpl<T> MakeCurve(const AuthoredCurve& authored)
{
    dynamic_array<KeyframeTpl<T>> keys(kMemTempAlloc);
    for (const AuthoredKey& key : authored.keys)
    {
        KeyframeTpl<T> k;
        k.time = key.time;
        const int n = ComponentCount(authored.kind);
        std::memcpy(ComponentsOf(k.value), key.value, sizeof(float) * size_t(n));
        std::memcpy(ComponentsOf(k.inSlope), key.in, sizeof(float) * size_t(n));
        std::memcpy(ComponentsOf(k.outSlope), key.out, sizeof(float) * size_t(n));
        keys.push_back(k);
    }
    AnimationCurveTpl<T> curve;
    curve.Assign(keys.data(), int(keys.size()));
    return curve;
}

// One value curve of the muscle clip: a component of an authored curve with the cubic of each of
// its segments, keyed by the segment's start time.
struct ValueCurve
{
    size_t group = 0; // the authored curve
    int component = 0;
    // One entry per key, ascending by time. The four coefficients run from the cubic term to the
    // constant term, so element 3 is the value at the start of the segment.
    std::vector<std::pair<float, std::array<float, 4>>> segments;
    float startValue = 0.0f;
    float stopValue = 0.0f;
};

// Appends one value curve per component to `out`. `start` and `stop` are the range of the whole
// clip, not of this curve, so the start and stop values of all curves refer to the same two times.
template <class T>
void AddValueCurves(const AuthoredCurve& authored, size_t group, float start, float stop, std::vector<ValueCurve>& out)
{
    const AnimationCurveTpl<T> curve = MakeCurve<T>(authored);
    const int n = ComponentCount(authored.kind);
    // `out` already holds the curves of earlier groups, so the segments below are added relative
    // to this index.
    const size_t first = out.size();
    for (int c = 0; c < n; ++c)
    {
        ValueCurve value;
        value.group = group;
        value.component = c;
        T atStart = curve.EvaluateClamped(start);
        T atStop = curve.EvaluateClamped(stop);
        value.startValue = ComponentsOf(atStart)[c];
        value.stopValue = ComponentsOf(atStop)[c];
        out.push_back(value);
    }
    for (int k = 0; k < curve.GetKeyCount(); ++k)
    {
        typename AnimationCurveTpl<T>::Cache cache;
        // Each key opens a segment that runs to the next key. Keys at 0 and 1 give two segments:
        // the cubic from 0, and a flat one from 1 onward.
        if (k + 1 < curve.GetKeyCount())
        {
            curve.BuildSegmentCache(cache, k, k + 1, 0.0f);
        }
        else
        {
            // The last key holds its value.
            cache.time = curve.GetKey(k).time;
            cache.coeff[3] = curve.GetKey(k).value;
            cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = CurveValueZero(T());
        }
        // The cache holds whole vectors or quaternions; this splits each coefficient into the
        // separate value curves.
        for (int c = 0; c < n; ++c)
        {
            out[first + size_t(c)].segments.push_back(
                {curve.GetKey(k).time,
                 {ComponentsOf(cache.coeff[0])[c], ComponentsOf(cache.coeff[1])[c], ComponentsOf(cache.coeff[2])[c],
                  ComponentsOf(cache.coeff[3])[c]}});
        }
    }
}

// A curve is constant when every key holds the first key's value with flat slopes.
bool IsConstant(const AuthoredCurve& curve)
{
    const int n = ComponentCount(curve.kind);
    const AuthoredKey& first = curve.keys.front();
    for (const AuthoredKey& key : curve.keys)
    {
        for (int i = 0; i < n; ++i)
        {
            if (key.value[i] != first.value[i] || key.in[i] != 0.0f || key.out[i] != 0.0f)
            {
                return false;
            }
        }
    }
    return true;
}

// Rounds up to a multiple of 16 and adds 16 more as room for aligning the allocation: 20 bytes
// become 32 + 16 = 48, and 0 bytes become 16.
size_t Padded(size_t bytes)
{
    return (bytes + 15) / 16 * 16 + 16;
}

// Bakes the curves into the clip's blob allocator. `order` lists the curve indices, and its first
// `streamedGroups` entries must be the changing ones: a value curve's index decides whether it
// lives in the streamed or in the constant clip.
bool BuildMuscleClip(const AuthoredClip& authored, const std::vector<size_t>& order, size_t streamedGroups,
                     AnimationClip& clip)
{
    float start = kInfinity;
    float stop = -kInfinity;
    for (const AuthoredCurve& curve : authored.curves)
    {
        start = std::min(start, curve.keys.front().time);
        stop = std::max(stop, curve.keys.back().time);
    }
    // With no curves the loop above leaves an inverted infinite range, so a range of one second is
    // set instead.
    if (authored.curves.empty())
    {
        start = 0.0f;
        stop = 1.0f;
    }

    std::vector<ValueCurve> values;
    for (size_t group : order)
    {
        const AuthoredCurve& curve = authored.curves[group];
        switch (curve.kind)
        {
            case CurveKind::kRotation:
                AddValueCurves<Quaternionf>(curve, group, start, stop, values);
                break;
            case CurveKind::kPosition:
            case CurveKind::kScale:
                AddValueCurves<Vector3f>(curve, group, start, stop, values);
                break;
            case CurveKind::kFloat:
                AddValueCurves<float>(curve, group, start, stop, values);
                break;
        }
    }
    // Groups are authored curves, but the streamed clip counts components: one position and one
    // float are two groups and four value curves.
    size_t streamedCount = 0;
    for (size_t i = 0; i < streamedGroups; ++i)
    {
        streamedCount += size_t(ComponentCount(authored.curves[order[i]].kind));
    }

    // Frames by time: every streamed curve keyed in the first frame (a curve starting later holds
    // its first value until then), each later segment in the frame of its start.
    std::map<float, std::vector<std::pair<uint32_t, std::array<float, 4>>>> frames;
    for (size_t i = 0; i < streamedCount; ++i)
    {
        const ValueCurve& value = values[i];
        // `start` is the earliest key of any curve, even a constant one. If it is 0 and this curve
        // begins at 0.5 with value 2, the frame at 0 gets {0, 0, 0, 2} and the frame at 0.5 gets
        // the curve's first cubic.
        if (value.segments.front().first > start)
        {
            frames[start].push_back({uint32_t(i), {0.0f, 0.0f, 0.0f, value.segments.front().second[3]}});
        }
        // The map keeps frames ascending by time, and since the outer loop runs over i, the
        // entries within a frame ascend by curve index.
        for (const auto& segment : value.segments)
        {
            frames[segment.first].push_back({uint32_t(i), segment.second});
        }
    }
    std::vector<uint32_t> words;
    auto pushFloat = [&](float f)
    {
        // The stream is an array of 32-bit words, so floats are stored by their bits and not
        // converted to integers.
        uint32_t w;
        std::memcpy(&w, &f, 4);
        words.push_back(w);
    };
    // A frame is its time, its key count and five words per key: the curve index and four
    // coefficients. A frame with two keys takes 2 + 2 * 5 = 12 words.
    for (const auto& [time, keys] : frames)
    {
        pushFloat(time);
        words.push_back(uint32_t(keys.size()));
        for (const auto& [curve, c] : keys)
        {
            words.push_back(curve);
            for (float coefficient : c)
            {
                pushFloat(coefficient);
            }
        }
    }
    // With no streamed curves the word array stays empty, without even the closing frame.
    if (streamedCount != 0)
    {
        pushFloat(kInfinity);
        words.push_back(0);
    }

    kinovo::memory::ChainedAllocator& blob = clip.GetBlobAllocator();
    // One padded term for each of the seven allocations below. Another record or array in the blob
    // needs its own term here, or the reserved size no longer covers it.
    const size_t size = Padded(sizeof(ClipMuscleConstant)) + Padded(sizeof(Clip)) + Padded(sizeof(ValueArrayConstant)) +
                        Padded(words.size() * 4) + Padded((values.size() - streamedCount) * 4) +
                        Padded(values.size() * sizeof(ValueConstant)) + Padded(values.size() * sizeof(ValueDelta));
    // The clip must let go of its muscle clip before Reset, because an earlier build placed that
    // constant in this same allocator.
    clip.SetMuscleClip(nullptr, 0);
    blob.Reset();
    blob.Reserve(size);
    ClipMuscleConstant* constant = CreateClipMuscleConstant(blob);
    Clip* muscleClip = CreateBlobRecord<Clip>(blob);
    ValueArrayConstant* binding = CreateBlobRecord<ValueArrayConstant>(blob);
    if (constant == nullptr || muscleClip == nullptr || binding == nullptr ||
        !OffsetPtrArray::Resize(blob, muscleClip->m_StreamedClip.data, uint32_t(words.size())) ||
        !OffsetPtrArray::Resize(blob, muscleClip->m_ConstantClip.data, uint32_t(values.size() - streamedCount)) ||
        !OffsetPtrArray::Resize(blob, binding->m_ValueArray, uint32_t(values.size())) ||
        !OffsetPtrArray::Resize(blob, constant->m_ValueArrayDelta, uint32_t(values.size())))
    {
        return false;
    }
    std::copy(words.begin(), words.end(), muscleClip->m_StreamedClip.data.begin());
    muscleClip->m_StreamedClip.curveCount = uint32_t(streamedCount);
    for (size_t i = streamedCount; i < values.size(); ++i)
    {
        // Constant curves need one number each, and their first value stands for all keys. Value
        // curve i is found at i - streamedCount, which holds only because `values` follows
        // `order`.
        muscleClip->m_ConstantClip.data[uint32_t(i - streamedCount)] = values[i].segments.front().second[3];
    }

    uint32_t positions = 0;
    uint32_t rotations = 0;
    uint32_t scales = 0;
    uint32_t floats = 0;
    const uint32_t dynamicCurve = kinovo::GetValueTypeId(kinovo::kDynamicCurveId);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const ValueCurve& value = values[i];
        const AuthoredCurve& curve = authored.curves[value.group];
        ValueConstant& entry = binding->m_ValueArray[uint32_t(i)];
        switch (curve.kind)
        {
            case CurveKind::kPosition:
                // Adding the component to the X id relies on the ids of a vector's components
                // being consecutive; rotation and scale do the same.
                entry = {Hash(curve.path), kinovo::GetValueTypeId(kinovo::kPositionXId + uint32_t(value.component)),
                         kValueTypePosition, positions};
                // The index counts whole vectors and so advances after the last component: x, y
                // and z of the first position all get 0, those of the second get 1.
                positions += value.component == 2 ? 1 : 0;
                break;
            case CurveKind::kRotation:
                entry = {Hash(curve.path), kinovo::GetValueTypeId(kinovo::kQuaternionXId + uint32_t(value.component)),
                         kValueTypeQuaternion, rotations};
                rotations += value.component == 3 ? 1 : 0;
                break;
            case CurveKind::kScale:
                entry = {Hash(curve.path), kinovo::GetValueTypeId(kinovo::kScaleXId + uint32_t(value.component)),
                         kValueTypeScale, scales};
                scales += value.component == 2 ? 1 : 0;
                break;
            case CurveKind::kFloat:
                // A float value is identified by its attribute's hash; its path appears only in
                // the generic binding.
                entry = {Hash(curve.attribute), dynamicCurve, kValueTypeFloat, floats++};
                break;
        }
        constant->m_ValueArrayDelta[uint32_t(i)] = ValueDelta{value.startValue, value.stopValue};
        // For a float on the Animator class that the generic table knows, the slot of that table
        // entry records which value curve carries it. A negative index means no match, and entries
        // from kFirstHumanoidCurve on are passed over.
        if (curve.kind == CurveKind::kFloat && curve.classID == kAnimatorClassID)
        {
            const int32_t generic = kinovo::FindGenericCurveIndex(Hash(curve.attribute));
            if (generic >= 0 && uint32_t(generic) < kinovo::kFirstHumanoidCurve)
            {
                constant->m_IndexArray[uint32_t(generic)] = int32_t(i);
            }
        }
    }
    muscleClip->m_Binding.Set(binding);
    constant->m_Clip.Set(muscleClip);
    constant->m_StartTime = start;
    constant->m_StopTime = stop;
    constant->m_LoopTime = authored.wrap == 2;
    // The size handed over is the reserved amount computed above, not a count of the bytes used.
    clip.SetMuscleClip(constant, uint32_t(size));
    return true;
}
} // namespace

bool BuildAnimationClip(std::string_view text, AnimationClip& clip, std::string* error)
{
    AuthoredClip authored;
    std::string why;
    size_t line = 0;
    if (!Parse(text, authored, why, line))
    {
        if (error != nullptr)
        {
            *error = "line " + std::to_string(line) + ": " + why;
        }
        return false;
    }

    // Curves whose value changes are streamed and come first; the constant ones follow, so the
    // bindings take the order of the muscle clip's curves.
    std::vector<size_t> order;
    // Two passes split the curves and keep the text order within each half. If A is constant and B
    // and C change, `order` becomes B, C, A and streamedGroups below becomes 2.
    for (int constantPass = 0; constantPass < 2; ++constantPass)
    {
        for (size_t i = 0; i < authored.curves.size(); ++i)
        {
            if (IsConstant(authored.curves[i]) == (constantPass == 1))
            {
                order.push_back(i);
            }
        }
    }
    size_t streamedGroups = 0;
    while (streamedGroups < order.size() && !IsConstant(authored.curves[order[streamedGroups]]))
    {
        ++streamedGroups;
    }

    clip.SetSampleRate(authored.rate);
    clip.SetWrapMode(authored.wrap);
    clip.SetLegacy(authored.legacy);
    // The lists are emptied first so that building into a clip that already has curves replaces
    // them rather than appending.
    clip.GetRotationCurves().clear();
    clip.GetPositionCurves().clear();
    clip.GetScaleCurves().clear();
    clip.GetFloatCurves().clear();
    clip.GetPPtrCurves().clear();
    AnimationClipBindingConstant& bindings = clip.GetBindingConstant();
    bindings.genericBindings.clear();
    bindings.pptrCurveMapping.clear();
    // The curve lists keep the order of the text; only the bindings below use the sorted order.
    for (const AuthoredCurve& curve : authored.curves)
    {
        switch (curve.kind)
        {
            case CurveKind::kRotation:
            {
                QuaternionCurve record;
                record.path = curve.path.c_str();
                record.curve = MakeCurve<Quaternionf>(curve);
                clip.GetRotationCurves().push_back(std::move(record));
                break;
            }
            case CurveKind::kPosition:
            case CurveKind::kScale:
            {
                Vector3Curve record;
                record.path = curve.path.c_str();
                record.curve = MakeCurve<Vector3f>(curve);
                (curve.kind == CurveKind::kPosition ? clip.GetPositionCurves() : clip.GetScaleCurves())
                    .push_back(std::move(record));
                break;
            }
            case CurveKind::kFloat:
            {
                FloatCurve record;
                record.path = curve.path.c_str();
                record.attribute = curve.attribute.c_str();
                record.classID = curve.classID;
                record.curve = MakeCurve<float>(curve);
                clip.GetFloatCurves().push_back(std::move(record));
                break;
            }
        }
    }
    // One binding per authored curve, while the muscle clip has one value per component. A reader
    // must therefore step by the component count of each binding to match the two.
    for (size_t group : order)
    {
        const AuthoredCurve& curve = authored.curves[group];
        GenericBinding binding;
        binding.path = Hash(curve.path);
        binding.classID = uint16_t(curve.classID);
        binding.attribute = curve.kind == CurveKind::kPosition   ? 1
                            : curve.kind == CurveKind::kRotation ? 2
                            : curve.kind == CurveKind::kScale    ? 3
                                                                 : Hash(curve.attribute);
        bindings.genericBindings.push_back(binding);
    }
    // The sort is stable, so events at the same time stay in the order they were written.
    std::stable_sort(authored.events.begin(), authored.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    clip.GetEvents().assign(authored.events.begin(), authored.events.end());
    if (!BuildMuscleClip(authored, order, streamedGroups, clip))
    {
        if (error != nullptr)
        {
            *error = "the muscle clip could not be allocated";
        }
        return false;
    }
    return true;
}
