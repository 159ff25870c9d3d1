// The sampling step of the legacy Animation component: binding the clips' curves to properties of
// the hierarchy, sorting the states, weighting them across layers and writing the blended values,
// then the additive states' offsets.
#include "Runtime/Animation/AnimatedTransformMarks.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/CurveID.h"
#include "Runtime/Animation/TypeTreeCache.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ObjectTypes.h"
#include "Runtime/Core/Containers/TempArrayHolder.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshDeformation.h"
#include "Runtime/Renderers/Skinning/SkinnedMeshRenderer.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace
{
// When set, SampleInternal uses BlendGeneral even if the active states would fit the masks.
bool g_ForceGeneralBlendPath = false;

// Used both for a single state's weight and for a property's total: at or below it, either counts
// as nothing.
constexpr float kMinimumWeight = 0.0001f;
constexpr int32_t kGameObjectClassID = 1;
constexpr int32_t kTransformClassID = 4;
constexpr int32_t kMaterialClassID = 21;
constexpr int32_t kSkinnedMeshRendererClassID = 137;

const char* const kRotationAttribute = "m_LocalRotation";
const char* const kPositionAttribute = "m_LocalPosition";
const char* const kScaleAttribute = "m_LocalScale";

// For these kinds the bound target is a Transform, which is what makes the static casts to it
// valid.
bool IsTransformKind(uint32_t kind)
{
    return kind == BoundCurve::kPosition || kind == BoundCurve::kRotation || kind == BoundCurve::kScale;
}

// The callers pass blend mode 0 for the normal blend and 1 for the additive pass.
bool TakesPart(const AnimationState& state, int32_t blendMode)
{
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetBlendMode() == blendMode &&
           state.GetWeight() > kMinimumWeight;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Opposed rotations can cancel to almost nothing in a weighted sum; such a result becomes the
// identity rather than a division by about zero.
Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float length = Magnitude(q);
    return length < 0.00001f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : q * (1.0f / length);
}

// The weight of each of `count` states for one property: counted states are grouped by runs of one
// layer (the list is sorted highest layer first), each group takes what the groups above left, and
// the result is normalised. Uncounted states get 0.
template <class Counted>
void ComputeLayerWeights(AnimationState* const* states, int32_t count, Counted counted, float* weights)
{
    // There can't be more groups than states, so `count` slots are enough for the sums.
    TempArrayHolder groupSums(sizeof(float) * size_t(count));
    TempArrayHolder groupIndices(sizeof(int32_t) * size_t(count));
    float* sums = static_cast<float*>(groupSums.Get());
    int32_t* groups = static_cast<int32_t*>(groupIndices.Get());
    int32_t group = 0;
    bool any = false;
    for (int32_t i = 0; i < count; ++i)
    {
        sums[i] = 0.0f;
        groups[i] = -1;
        if (!counted(i))
        {
            continue;
        }
        // A counted state opens a group when its layer differs from the state before it in the list.
        if (any && states[i]->GetLayer() != states[i - 1]->GetLayer())
        {
            ++group;
        }
        any = true;
        groups[i] = group;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        if (groups[i] >= 0)
        {
            sums[groups[i]] += states[i]->GetWeight();
        }
    }
    float remaining = 1.0f;
    for (int32_t g = 0; any && g <= group; ++g)
    {
        const float sum = sums[g];
        // From here the slot holds the group's factor, no longer its sum. One state of 0.75 over
        // one of 1.0: the upper factor is 1 and leaves 0.25, so the lower factor is 0.25 and the
        // weights are 0.75 and 0.25. Two states of 1.0 in one group give 1 / 2, so each gets 0.5.
        sums[g] = remaining / std::max(sum, 1.0f);
        // A group whose sum passes 1 would push this below zero; clamped, the groups beneath get
        // nothing.
        remaining = std::max(remaining - remaining * sum, 0.0f);
    }
    float total = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        weights[i] = groups[i] >= 0 ? states[i]->GetWeight() * sums[groups[i]] : 0.0f;
        total += weights[i];
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // A lone state of weight 0.3 ends up with 1: partial weight shares a property between
        // states and doesn't fade it toward the value it had before.
        weights[i] = total > kMinimumWeight ? weights[i] / total : 0.0f;
    }
}

// Accumulates the weighted samples of one property and writes them.
class Accumulator
{
public:
    explicit Accumulator(const BoundCurve& bound)
        : m_Bound(bound)
        , m_Kind(bound.GetKind())
    {
    }

    // The curve arrives untyped and is cast by the bound kind. That holds because
    // RebuildBoundCurves stores a curve only where its category matches the kind.
    void Add(const void* curve, float time, float weight)
    {
        m_Contributed = true;
        if (m_Kind == BoundCurve::kPosition || m_Kind == BoundCurve::kScale)
        {
            m_Vector = m_Vector + static_cast<const Vector3Curve*>(curve)->curve.EvaluateClamped(time) * weight;
        }
        else if (m_Kind == BoundCurve::kRotation)
        {
            Quaternionf sample = static_cast<const QuaternionCurve*>(curve)->curve.EvaluateClamped(time);
            // q and -q are the same rotation, but summing them across the sign cancels. The sample
            // is flipped to the side of the sum so far; the first one meets a zero sum, gives a
            // dot of 0 and stays as it is.
            if (Dot(sample, m_Rotation) < 0.0f)
            {
                sample = -sample;
            }
            m_Rotation = m_Rotation + sample * weight;
        }
        else
        {
            m_Float += static_cast<const FloatCurve*>(curve)->curve.EvaluateClamped(time) * weight;
        }
    }

    // A state whose layers left it no weight still makes the property written, with nothing to add.
    void AddWeightless() { m_Contributed = true; }

    // Writes when a state contributed; the object of a direct field write, else null.
    Object* Write() const
    {
        if (!m_Contributed)
        {
            return nullptr;
        }
        switch (m_Kind)
        {
            case BoundCurve::kPosition:
                // The silent setters don't announce the change; NotifyAffectedTransforms does that
                // once for the whole sample.
                static_cast<Transform*>(m_Bound.targetObject)->SetLocalPositionSilently(m_Vector);
                return nullptr;
            case BoundCurve::kScale:
                static_cast<Transform*>(m_Bound.targetObject)->SetLocalScaleSilently(m_Vector);
                // Follows the silent scale write, which the additive pass pairs with the same
                // call.
                static_cast<Transform*>(m_Bound.targetObject)->UpdateScaleKind();
                return nullptr;
            case BoundCurve::kRotation:
                // The weighted sum is not of unit length in general. If only weightless states
                // contributed it is still zero, and the identity is written.
                static_cast<Transform*>(m_Bound.targetObject)
                    ->SetLocalRotationSilently(NormalizeOrIdentity(m_Rotation));
                return nullptr;
            default:
                m_Bound.SetFloatValue(m_Float);
                // Only these two kinds are written straight into the object's memory, so only they
                // need the notifier.
                return m_Kind == BoundCurve::kFloat || m_Kind == BoundCurve::kBool ? m_Bound.targetObject : nullptr;
        }
    }

private:
    const BoundCurve& m_Bound;
    uint32_t m_Kind;
    bool m_Contributed = false;
    Vector3f m_Vector{0.0f, 0.0f, 0.0f};
    // Starts at zero, not at the identity, because weighted samples are added to it.
    Quaternionf m_Rotation{0.0f, 0.0f, 0.0f, 0.0f};
    float m_Float = 0.0f;
};

// Objects whose fields were written directly hear of it once per run of writes to them.
class FieldWriteNotifier
{
public:
    // Reports the last object, which no later write would flush. The notifier must therefore not
    // outlive that object.
    ~FieldWriteNotifier() { Flush(); }

    void Wrote(Object* object)
    {
        // A null doesn't end a run. Writes to A, A, B, A give three notices: A, B, A.
        if (object == nullptr || object == m_Pending)
        {
            return;
        }
        Flush();
        m_Pending = object;
    }

private:
    void Flush()
    {
        if (m_Pending != nullptr)
        {
            // Lets the object react to fields changed behind its setters.
            m_Pending->AfterLoad(0);
            m_Pending = nullptr;
        }
    }

    Object* m_Pending = nullptr;
};

void DescribeObject(void* object, TypeTreeTransfer& transfer)
{
    static_cast<Object*>(object)->Transfer_TypeTree(transfer);
}

// Whether the behaviour runs the script asset: it names it, or its class is the script's class.
bool RunsScript(const MonoBehaviour& behaviour, const Object* script)
{
    if (script == nullptr || !script->IsDerivedFrom(MonoScript::kClassID))
    {
        return false;
    }
    if (behaviour.GetScript() == script)
    {
        return true;
    }
    // Covers a behaviour that names another script asset of the same class. A script without a
    // class matches nothing here.
    ScriptingClassPtr klass = static_cast<const MonoScript*>(script)->GetClass();
    return klass != nullptr && behaviour.GetClass() == klass;
}

// The kind a field's type name gives under the general rule.
uint32_t FieldKind(const TypeNodeCursor& node)
{
    // Goes by the type name alone. Other types, such as int, give unbound and are not animated
    // through the general rule.
    const std::string_view type(node.TypeName());
    if (type == "float")
    {
        return BoundCurve::kFloat;
    }
    // A UInt8 needs the flag to pass for a bool; a plain byte field stays unbound.
    if (type == "bool" || (type == "UInt8" && (node.GetNode().metaFlags & 0x100) != 0))
    {
        return BoundCurve::kBool;
    }
    if (type == "PPtr<Material>")
    {
        return BoundCurve::kMaterialReference;
    }
    if (type == "PPtr<Sprite>")
    {
        return BoundCurve::kSpriteReference;
    }
    return BoundCurve::kUnbound;
}

// Marks an offset as counted from the script instance instead of the native object.
constexpr uint32_t kScriptOffsetBit = 0x80000000u;

// The field at the attribute's dotted path in the tree: its kind, and its address when the field
// lies whole inside the object or, for an offset with bit 31, inside the script instance.
uint32_t BindFieldInTree(const TypeTree& tree, const char* attribute, void* object, size_t objectSize, void* scriptData,
                         size_t scriptSize, void*& address)
{
    const TypeNodeCursor node = FindTypeNodeByPath(tree.Root(), attribute);
    if (node.IsEnd())
    {
        return BoundCurve::kUnbound;
    }
    const uint32_t offset = uint32_t(node.ByteOffset());
    const int32_t size = node.GetNode().byteSize;
    // A node without an offset (-1) never binds.
    if (offset == 0xFFFFFFFFu || size <= 0)
    {
        return BoundCurve::kUnbound;
    }
    const bool inScript = (offset & kScriptOffsetBit) != 0;
    // 0x80000010 means byte 16 of the script instance, 0x00000010 byte 16 of the object.
    const uint64_t fieldOffset = offset & ~kScriptOffsetBit;
    uint8_t* base = static_cast<uint8_t*>(inScript ? scriptData : object);
    const uint64_t limit = inScript ? scriptSize : objectSize;
    // The sum is formed in 64 bits, so a large offset can't wrap around past the limit. A 4-byte
    // field at offset 16 needs a limit of at least 20.
    if (base == nullptr || fieldOffset + uint64_t(size) > limit)
    {
        return BoundCurve::kUnbound;
    }
    const uint32_t kind = FieldKind(node);
    if (kind != BoundCurve::kUnbound)
    {
        // Written on success only; on the other paths the caller's address is left as it was.
        address = base + fieldOffset;
    }
    return kind;
}

// A field found by its dotted path in the type tree of the target's class: its kind, and the
// address when the field lies whole inside the object.
uint32_t BindField(Object& target, const char* attribute, void*& address)
{
    const ClassRecord* record = FindClassRecord(target.GetClassID());
    TypeTreeCache* cache = GetTypeTreeCache();
    if (record == nullptr || record->instanceSize <= 0 || cache == nullptr)
    {
        return BoundCurve::kUnbound;
    }
    const size_t objectSize = size_t(record->instanceSize);
    // A reference to the cache's slot, so the assignment below stores the new tree there. It is
    // generated from the first target of a class and reused for later targets of that class.
    TypeTree*& tree = cache->FindOrInsert(target.GetClassID());
    if (tree == nullptr)
    {
        tree = new TypeTree();
        GenerateTypeTree(*tree, 0, &target, objectSize, &DescribeObject);
    }
    // No script data is passed, so a field with a script offset fails to bind here.
    return BindFieldInTree(*tree, attribute, &target, objectSize, nullptr, 0, address);
}

// A field of a script behaviour, from a tree made from the behaviour for this binding alone (its
// script fields differ by script class and change when the scripts are replaced).
uint32_t BindScriptField(MonoBehaviour& behaviour, const char* attribute, void*& address)
{
    const ClassRecord* record = FindClassRecord(behaviour.GetClassID());
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingClassPtr klass = behaviour.GetClass();
    if (record == nullptr || record->instanceSize <= 0 || instance == nullptr || klass == nullptr)
    {
        return BoundCurve::kUnbound;
    }
    const size_t objectSize = size_t(record->instanceSize);
    // A negative size becomes 0, which leaves no room for any script field.
    const size_t scriptSize = size_t(std::max(GetScriptingClassInstanceSize(klass), 0));
    TypeTree tree;
    // The tree describes native and script fields together, which is why the lookup gets both
    // bases and both sizes.
    GenerateTypeTree(tree, 0, &behaviour, objectSize, &DescribeObject, instance, scriptSize, true);
    return BindFieldInTree(tree, attribute, &behaviour, objectSize, instance, scriptSize, address);
}

// The curve of the category a bound kind reads, so that an id shared by curves of two lists never
// hands a float curve to a transform write or the other way round.
enum class Category
{
    kRotation,
    kVector,
    kFloat,
};

// Decides whether a curve of one category may fill the slot of a bound kind.
bool Matches(uint32_t kind, Category category)
{
    switch (kind)
    {
        case BoundCurve::kRotation:
            return category == Category::kRotation;
        case BoundCurve::kPosition:
        case BoundCurve::kScale:
            return category == Category::kVector;
        // Takes in the unbound kind too, so a float curve may be stored in an unbound slot; the
        // blends skip such slots.
        default:
            return category == Category::kFloat;
    }
}
} // namespace

void Animation::SetForceGeneralBlendPath(bool force)
{
    g_ForceGeneralBlendPath = force;
}

// Applies one sample. Validation comes first because it can ask for a rebuild, and the rebuild and
// the sort come before the blend because it needs filled curve slots and layers in order. Additive
// offsets go on top of the blended values, and the transforms are notified last, when the writes
// are done.
void Animation::SampleInternal()
{
    ValidateBoundTargets();
    if ((m_DirtyFlags & kDirtyBindings) != 0)
    {
        RebuildBoundCurves();
    }
    if ((m_DirtyFlags & kDirtySort) != 0)
    {
        SortStates();
        m_DirtyFlags &= ~uint32_t(kDirtySort);
        // The state masks count by position in the active list, so a new order makes them stale. A
        // count of 0 forces them to be redone as soon as a state takes part.
        m_ActiveStateCount = 0;
    }
    if (m_BoundCurves.empty())
    {
        return;
    }
    // The refresh is called first even when the general path is forced, so the masks stay current.
    // It returns false when the active states may not fit the masks.
    if (!RefreshActiveStates() || g_ForceGeneralBlendPath)
    {
        BlendGeneral();
    }
    else if (m_ActiveStateCount != 0)
    {
        // With no active state nothing is blended, and the properties keep their values.
        BlendMasked();
    }
    ApplyAdditive();
    NotifyAffectedTransforms();
}

// Drops all bindings when one target is gone. The blend writes through raw pointers, so this must
// run before any use of them.
bool Animation::ValidateBoundTargets()
{
    // Targets go only by leaving the id map: while nothing has left it, every target is still there.
    const uint64_t removals = GetInstanceIDMapRemovalCount();
    if (removals == m_ValidatedRemovals)
    {
        return true;
    }
    // Stored before the scan, so the next scan waits for another removal.
    m_ValidatedRemovals = removals;
    for (const BoundCurve& bound : m_BoundCurves)
    {
        // Compares the pointer too, since an object loaded again under the same id may live
        // elsewhere.
        if (FindLoadedObject(bound.targetInstanceID) != bound.targetObject)
        {
            ClearBoundCurves();
            m_DirtyFlags |= kDirtyBindings;
            return false;
        }
    }
    return true;
}

// Works in two passes over the same curves. The first gathers the distinct ids and binds each
// once; the second files every state's curve under the index of its id. Two clips that both move
// "Arm" share one bound curve, and each state keeps its own curve in that slot.
void Animation::RebuildBoundCurves()
{
    m_BoundCurves.clear();
    m_AffectedTransforms.clear();
    m_AnimatedChannels = 0;
    CurveIDSet set(1024);
    std::vector<CurveID, stl_allocator<CurveID, kMemTempAlloc>> ids;
    Vorla::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? GetTransformOf(*gameObject) : nullptr;
    auto scriptOf = [](const FloatCurve& curve) -> const Object*
    {
        return curve.script.GetInstanceID() != 0 ? DereferenceInstanceID(curve.script.GetInstanceID()) : nullptr;
    };
    // The curve's id with the hash its record keeps, computed and stored there the first time.
    auto withCachedHash = [](CurveID id, uint32_t& cached)
    {
        // 0 means not yet computed; a hash that really is 0 is merely computed again each time.
        if (cached == 0)
        {
            id.ComputeHash();
            cached = id.hash;
        }
        id.hash = cached;
        return id;
    };
    // Each curve of a state's clip, with its id and category.
    auto forEachCurve = [&](AnimationClip& clip, auto&& visit)
    {
        for (QuaternionCurve& curve : clip.GetRotationCurves())
        {
            // Transform curves carry no class or attribute of their own, so the fixed names are
            // supplied here and must equal those BindCurve compares with.
            visit(
                withCachedHash(CurveID(curve.path.c_str(), kTransformClassID, kRotationAttribute, nullptr), curve.hash),
                &curve, curve.curve.GetKeyCount(), Category::kRotation);
        }
        for (Vector3Curve& curve : clip.GetPositionCurves())
        {
            visit(
                withCachedHash(CurveID(curve.path.c_str(), kTransformClassID, kPositionAttribute, nullptr), curve.hash),
                &curve, curve.curve.GetKeyCount(), Category::kVector);
        }
        for (Vector3Curve& curve : clip.GetScaleCurves())
        {
            visit(withCachedHash(CurveID(curve.path.c_str(), kTransformClassID, kScaleAttribute, nullptr), curve.hash),
                  &curve, curve.curve.GetKeyCount(), Category::kVector);
        }
        for (FloatCurve& curve : clip.GetFloatCurves())
        {
            // Float curves name their class and attribute, and the script is part of the id, so
            // equal field names on two scripts stay apart.
            visit(withCachedHash(CurveID(curve.path.c_str(), curve.classID, curve.attribute.c_str(), scriptOf(curve)),
                                 curve.hash),
                  &curve, curve.curve.GetKeyCount(), Category::kFloat);
        }
    };
    if (root != nullptr)
    {
        for (AnimationState* state : m_States)
        {
            if (AnimationClip* clip = state->GetClip())
            {
                forEachCurve(*clip,
                             [&](CurveID id, const void*, int, Category)
                             {
                                 // Insert gives the index of an id, old or new; an index equal to
                                 // the current size means the id is new. This keeps `ids` in step
                                 // with the set.
                                 if (set.Insert(id) == ids.size())
                                 {
                                     ids.push_back(id);
                                 }
                             });
            }
        }
        // Old marks must go before BindCurve sets new ones, and the collection after the loop
        // reads them.
        ClearAnimatedMarks(*root);
        m_BoundCurves.resize(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
        {
            BindCurve(ids[i], *root, m_BoundCurves[i]);
        }
        CollectTopmostAnimatedTransforms(*root, m_AffectedTransforms);
    }
    for (AnimationState* state : m_States)
    {
        // Done for every state, even without a root, so that each array has one slot per bound
        // curve.
        state->AllocateCurves(m_BoundCurves.size());
        AnimationClip* clip = root != nullptr ? state->GetClip() : nullptr;
        if (clip == nullptr)
        {
            continue;
        }
        AnimationState::CurveArray curves = state->GetCurves();
        forEachCurve(*clip,
                     [&](CurveID id, const void* curve, int keyCount, Category category)
                     {
                         if (keyCount == 0)
                         {
                             // The slot stays null, which the blends read as no curve. The
                             // additive pass depends on this, as it reads key 0 without checking.
                             return;
                         }
                         // The first pass has inserted every id, so this only looks the index up.
                         const uint32_t index = set.Insert(id);
                         if (index >= m_BoundCurves.size())
                         {
                             return;
                         }
                         const BoundCurve& bound = m_BoundCurves[index];
                         if (!Matches(bound.GetKind(), category))
                         {
                             return;
                         }
                         // The state's choice of transforms to mix is applied here by leaving the
                         // slot empty. Other kinds of property are not filtered.
                         if (IsTransformKind(bound.GetKind()) &&
                             !state->ShouldMixTransform(*static_cast<Transform*>(bound.targetObject)))
                         {
                             return;
                         }
                         // If one clip holds two curves with the same id, the later one visited
                         // replaces the earlier.
                         curves[index] = curve;
                     });
    }
    // The bound curves are new and their masks unset, so the next refresh must not take them as
    // current.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~uint32_t(kDirtyBindings);
}

// Finds the target object by path and class, then turns the attribute into a kind. A failure
// returns early and leaves the entry unbound, so it keeps its index but is skipped by the blends.
void Animation::BindCurve(const CurveID& id, Transform& root, BoundCurve& bound)
{
    bound = BoundCurve();
    // An empty path means the animated root itself.
    Transform* transform = id.path[0] == '\0' ? &root : root.Find(id.path);
    Vorla::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr)
    {
        return;
    }
    Object* target = nullptr;
    if (id.classID == kGameObjectClassID)
    {
        target = gameObject;
    }
    else
    {
        // A material is not a component, so its curves are bound through the renderer that holds
        // it.
        const int32_t wanted = id.classID == kMaterialClassID ? Renderer::kClassID : id.classID;
        // The first component that fits is taken; further ones of the same class are not animated.
        for (size_t i = 0; i < gameObject->GetComponentCount() && target == nullptr; ++i)
        {
            Vorla::Component* component = gameObject->GetComponentAtIndex(i);
            if (component == nullptr || !component->IsDerivedFrom(wanted))
            {
                continue;
            }
            // A script curve animates the behaviour running the curve's script, and no other.
            if (id.classID == kMonoBehaviourClassID && !RunsScript(*static_cast<MonoBehaviour*>(component), id.script))
            {
                continue;
            }
            target = component;
        }
    }
    if (target == nullptr)
    {
        return;
    }
    uint32_t kind = BoundCurve::kUnbound;
    bool general = false;
    if (id.classID == kSkinnedMeshRendererClassID && StartsWith(id.attribute, "blendShape."))
    {
        const Mesh* mesh = static_cast<SkinnedMeshRenderer*>(target)->GetMesh();
        const int32_t channel = mesh != nullptr ? FindBlendShapeChannelByName(mesh->GetBlendShapeData(),
                                                                              id.attribute + std::strlen("blendShape."))
                                                : -1;
        if (channel >= 0)
        {
            // The channel number is packed into the kind, so no name lookup is needed while
            // sampling.
            kind = BoundCurve::MakeKind(BoundCurve::kBlendShape, uint32_t(channel));
        }
        // A name without a channel, or a missing mesh, falls back to the field lookup.
        general = channel < 0;
    }
    else if (id.classID == kGameObjectClassID && std::strcmp(id.attribute, "m_IsActive") == 0)
    {
        kind = BoundCurve::MakeKind(BoundCurve::kGameObjectActive);
    }
    else if (id.classID == kTransformClassID)
    {
        if (std::strcmp(id.attribute, kPositionAttribute) == 0)
        {
            kind = BoundCurve::MakeKind(BoundCurve::kPosition);
        }
        else if (std::strcmp(id.attribute, kScaleAttribute) == 0)
        {
            kind = BoundCurve::MakeKind(BoundCurve::kScale);
        }
        else if (std::strcmp(id.attribute, kRotationAttribute) == 0)
        {
            kind = BoundCurve::MakeKind(BoundCurve::kRotation);
        }
        // Any other transform attribute is tried as an ordinary field.
        general = kind == BoundCurve::kUnbound;
    }
    else if (id.classID == kMaterialClassID)
    {
        // "[" N "]" up to the first ".", the property name, then the suffix.
        std::string_view attribute(id.attribute);
        // Without a leading bracket the first material is meant. "[2]._Color.g" gives index 2,
        // property "_Color" and suffix "g", which is colour component 1.
        int32_t materialIndex = 0;
        if (!attribute.empty() && attribute[0] == '[')
        {
            const size_t dot = attribute.find('.');
            // A bracket without a following dot names no property, so the curve stays unbound.
            if (dot == std::string_view::npos)
            {
                return;
            }
            const std::string index(attribute.substr(1, dot - 1));
            materialIndex = StringToInt(index.c_str());
            attribute = attribute.substr(dot + 1);
        }
        const size_t dot = attribute.find('.');
        const std::string name(attribute.substr(0, dot));
        const FastPropertyName property(name.c_str());
        uint32_t component = 0;
        // A name without a suffix is a plain float property.
        BoundCurve::Kind materialKind = BoundCurve::kMaterialFloat;
        if (dot != std::string_view::npos)
        {
            const std::string_view suffix = attribute.substr(dot + 1);
            const char first = suffix.empty() ? '\0' : suffix[0];
            const bool endsInX = !suffix.empty() && suffix.back() == 'x';
            materialKind = BoundCurve::kMaterialColor;
            // Only the first letter picks the case, except that "r" must stand alone. x, y, z, w
            // and r, g, b, a both give components 0 to 3.
            switch (first)
            {
                case 'x':
                case 'y':
                case 'z':
                    component = uint32_t(first - 'x');
                    break;
                case 'w':
                    component = 3;
                    break;
                case 'r':
                    if (suffix.size() != 1)
                    {
                        return;
                    }
                    component = 0;
                    break;
                case 'g':
                    component = 1;
                    break;
                case 'b':
                    component = 2;
                    break;
                case 'a':
                    component = 3;
                    break;
                // Scale and offset share one four-part value, scale in 0 and 1, offset in 2 and 3.
                // "_MainTex.offset.x" gives 2 and "_MainTex.scale.y" gives 1.
                case 'o':
                    materialKind = BoundCurve::kMaterialScaleOffset;
                    component = endsInX ? 2 : 3;
                    break;
                case 's':
                    materialKind = BoundCurve::kMaterialScaleOffset;
                    component = endsInX ? 0 : 1;
                    break;
                default:
                    return;
            }
        }
        kind = BoundCurve::MakeKind(materialKind, 0, component);
        bound.materialIndex = materialIndex;
        bound.property = property;
    }
    else
    {
        general = true;
    }
    if (general)
    {
        // A script's fields need a tree of their own, while other classes share the cached one.
        kind = id.classID == kMonoBehaviourClassID
                   ? BindScriptField(*static_cast<MonoBehaviour*>(target), id.attribute, bound.targetPtr)
                   : BindField(*target, id.attribute, bound.targetPtr);
    }
    // Masked, because a kind may carry a channel or component in its other bits.
    if ((kind & BoundCurve::kKindMask) == BoundCurve::kUnbound)
    {
        bound.targetPtr = nullptr;
        return;
    }
    if (id.classID == kTransformClassID)
    {
        // Only a curve that did bind marks its transform, so unbound paths cause no change
        // notices.
        transform->SetAnimated(true);
        // Gathers the channels for NotifyAffectedTransforms. The test is by prefix, so a single
        // component such as "m_LocalRotation.x", bound as a field, counts as rotation too.
        m_AnimatedChannels |= StartsWith(id.attribute, kRotationAttribute)   ? 2
                              : StartsWith(id.attribute, kPositionAttribute) ? 1
                              : StartsWith(id.attribute, kScaleAttribute)    ? 8
                                                                             : 0;
    }
    bound.kind = kind;
    bound.targetInstanceID = target->GetInstanceID();
    bound.targetObject = target;
}

// Highest layer first, as ComputeLayerWeights needs equal layers side by side. Within a layer
// names run in descending order, and the stable sort keeps equal names in their former order.
void Animation::SortStates()
{
    std::stable_sort(m_States.begin(), m_States.end(),
                     [](const AnimationState* a, const AnimationState* b)
                     {
                         if (a->GetLayer() != b->GetLayer())
                         {
                             return a->GetLayer() > b->GetLayer();
                         }
                         return std::string_view(a->GetName()) > std::string_view(b->GetName());
                     });
}

// Brings the list of active states and each bound curve's mask up to date. False means the limit
// was reached with states still unexamined; the stored list is then left untouched.
bool Animation::RefreshActiveStates()
{
    // Collected aside, so an overflow doesn't leave the stored list half replaced.
    AnimationState* taken[kMaxActiveStates];
    int32_t count = 0;
    bool changed = false;
    size_t next = 0;
    for (; next < m_States.size() && count < kMaxActiveStates; ++next)
    {
        AnimationState* state = m_States[next];
        if (TakesPart(*state, 0))
        {
            // A slot past the old count may hold a leftover pointer that happens to match; the
            // comparison of counts below catches that.
            changed = changed || m_ActiveStates[count] != state;
            taken[count++] = state;
        }
    }
    // Holds even if none of the remaining states would take part, since they haven't been looked
    // at.
    if (count == kMaxActiveStates && next < m_States.size())
    {
        return false;
    }
    if (!changed && count == m_ActiveStateCount)
    {
        return true;
    }
    std::copy(taken, taken + count, m_ActiveStates);
    m_ActiveStateCount = count;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        uint32_t mask = 0;
        for (int32_t k = 0; k < count; ++k)
        {
            if (m_ActiveStates[k]->GetCurves()[i] != nullptr)
            {
                // Bit k stands for active state k: curves in states 0 and 2 give 1 + 4 = 5.
                mask |= 1u << k;
            }
        }
        m_BoundCurves[i].stateMask = mask;
    }
    return true;
}

// The fast path. Curves with the same mask have the same layer weights, so these are worked out
// again only when the mask differs from that of the last blended curve.
void Animation::BlendMasked()
{
    float weights[kMaxActiveStates];
    uint32_t weightedMask = 0;
    bool haveWeights = false;
    FieldWriteNotifier notifier;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        const BoundCurve& bound = m_BoundCurves[i];
        if (bound.GetKind() == BoundCurve::kUnbound || bound.stateMask == 0)
        {
            continue;
        }
        if (!haveWeights || bound.stateMask != weightedMask)
        {
            const uint32_t mask = bound.stateMask;
            ComputeLayerWeights(
                m_ActiveStates, m_ActiveStateCount, [mask](int32_t k) { return (mask & (1u << k)) != 0; }, weights);
            weightedMask = mask;
            haveWeights = true;
        }
        Accumulator accumulator(bound);
        for (int32_t k = 0; k < m_ActiveStateCount; ++k)
        {
            if ((bound.stateMask & (1u << k)) == 0)
            {
                continue;
            }
            if (weights[k] == 0.0f)
            {
                accumulator.AddWeightless();
                continue;
            }
            const AnimationState& state = *m_ActiveStates[k];
            accumulator.Add(state.GetCurves()[i], state.GetWrappedTime(), weights[k]);
        }
        notifier.Wrote(accumulator.Write());
    }
}

// The path without a limit on states. It weighs the whole state list afresh for each property,
// which gives up the reuse of the masked path.
void Animation::BlendGeneral()
{
    const int32_t count = int32_t(m_States.size());
    TempArrayHolder weightStorage(sizeof(float) * size_t(count));
    float* weights = static_cast<float*>(weightStorage.Get());
    FieldWriteNotifier notifier;
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        const BoundCurve& bound = m_BoundCurves[i];
        if (bound.GetKind() == BoundCurve::kUnbound)
        {
            continue;
        }
        ComputeLayerWeights(
            m_States.data(), count,
            [&](int32_t k)
            { return TakesPart(*m_States[size_t(k)], 0) && m_States[size_t(k)]->GetCurves()[i] != nullptr; },
            weights);
        Accumulator accumulator(bound);
        for (int32_t k = 0; k < count; ++k)
        {
            const AnimationState& state = *m_States[size_t(k)];
            // A state at or below the minimum doesn't mark the property as written, so if all are
            // that low the property keeps its value. The masked path does write in that case.
            if (state.GetCurves()[i] != nullptr && weights[k] > kMinimumWeight)
            {
                accumulator.Add(state.GetCurves()[i], state.GetWrappedTime(), weights[k]);
            }
        }
        notifier.Wrote(accumulator.Write());
    }
}

// Adds what each additive curve has moved since its first key, scaled by the state's weight.
// Layers and normalising play no part here, so the offsets of several states add up.
void Animation::ApplyAdditive()
{
    TempArrayHolder additiveStorage(sizeof(AnimationState*) * m_States.size());
    AnimationState** additive = static_cast<AnimationState**>(additiveStorage.Get());
    size_t count = 0;
    for (AnimationState* state : m_States)
    {
        if (TakesPart(*state, 1))
        {
            additive[count++] = state;
        }
    }
    if (count == 0)
    {
        return;
    }
    for (size_t i = 0; i < m_BoundCurves.size(); ++i)
    {
        const BoundCurve& bound = m_BoundCurves[i];
        const uint32_t kind = bound.GetKind();
        // Curves of other kinds in additive states have no effect.
        if (!IsTransformKind(kind))
        {
            continue;
        }
        Transform& transform = *static_cast<Transform*>(bound.targetObject);
        // Reads back the current values, which the blend has just written where it had curves.
        Vector3f vector = kind == BoundCurve::kPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
        Quaternionf rotation = transform.GetLocalRotation();
        bool contributed = false;
        for (size_t s = 0; s < count; ++s)
        {
            const AnimationState& state = *additive[s];
            const void* curve = state.GetCurves()[i];
            if (curve == nullptr)
            {
                continue;
            }
            const float w = std::clamp(state.GetWeight(), 0.0f, 1.0f);
            const float t = state.GetWrappedTime();
            if (kind == BoundCurve::kRotation)
            {
                const AnimationCurveQuaternion& keys = static_cast<const QuaternionCurve*>(curve)->curve;
                Quaternionf delta = Conjugate(keys.GetKey(0).value) * keys.EvaluateClamped(t);
                // Picks the sign nearer the identity, so the partial turn below takes the shorter
                // way.
                if (delta.w < 0.0f)
                {
                    delta = -delta;
                }
                const Quaternionf identity(0.0f, 0.0f, 0.0f, 1.0f);
                // Blends from the identity toward the delta and rescales: a quarter turn at weight
                // 0.5 gives an eighth, at weight 0 none. Multiplied on the right, the offset acts
                // in the already rotated frame.
                rotation = rotation * NormalizeOrIdentity(identity + (delta - identity) * w);
            }
            else
            {
                const AnimationCurveVector3& keys = static_cast<const Vector3Curve*>(curve)->curve;
                // With 1.0 at the first key, 1.5 now and a weight of 0.5 this adds 0.25. Scale is
                // offset in the same way and not multiplied.
                vector = vector + (keys.EvaluateClamped(t) - keys.GetKey(0).value) * w;
            }
            contributed = true;
        }
        // Without an additive curve the transform is not written back.
        if (!contributed)
        {
            continue;
        }
        if (kind == BoundCurve::kRotation)
        {
            transform.SetLocalRotationSilently(NormalizeOrIdentity(rotation));
        }
        else if (kind == BoundCurve::kPosition)
        {
            transform.SetLocalPositionSilently(vector);
        }
        else
        {
            transform.SetLocalScaleSilently(vector);
            transform.UpdateScaleKind();
        }
    }
}

// Makes up for the silent writes with one notice per topmost animated transform.
void Animation::NotifyAffectedTransforms()
{
    // Adds bit 16 when the component animates physics, next to the channel bits gathered by
    // BindCurve.
    const uint32_t mask = uint32_t(m_AnimatedChannels) | (m_AnimatePhysics ? 16u : 0u);
    for (Transform* transform : m_AffectedTransforms)
    {
        transform->NotifyTransformChanged(mask);
    }
}
