/*
 * Turns a ControllerDescription, which names states, parameters and paths in text, into
 * ControllerConstant records of ids and indices, and writes such a constant out as bytes.
 * ControllerConstantBuilder::Build clears its results and hands the work to a
 * ControllerConstantAssembly, which goes from the parameters to the layers to the state machines
 * with their states, blend trees and transitions. On the way it notes hashed names, played clips
 * and the first error in the builder. The records live in the caller's allocator.
 * WriteControllerConstant serialises a finished constant, and SampleControllerDescription supplies
 * an example to build from.
 */
#include "tools/databuilder/ControllerConstantBuilder.h"

#include "Runtime/Animation/kinovo/ValueArrayUtility.h"
#include "Runtime/Core/Utilities/Hashes.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFileByteSwap.h"

#include <cmath>

using Description = ControllerDescription;

// A 1D blend reads `x`, a 2D one `x` and `y`. A direct blend reads neither, as each child names
// its own parameter, so empty strings will do there.
ControllerDescription::Motion ControllerDescription::Motion::Blend(uint32_t type, std::string x, std::string y,
                                                                   std::vector<BlendChild> children)
{
    Motion motion;
    motion.kind = kBlend;
    motion.blendType = type;
    motion.parameterX = std::move(x);
    motion.parameterY = std::move(y);
    motion.children = std::move(children);
    return motion;
}

namespace
{
// The count is narrowed to 32 bits and must fit them.
template <class T>
bool AllocateArray(kinovo::memory::Allocator& allocator, BlobArray<T>& array, size_t count)
{
    return OffsetPtrArray::Resize(allocator, array, uint32_t(count));
}

// The signed angle from a to b; 0 when either is the origin.
float SignedAngle(const Vector2f& a, const Vector2f& b)
{
    const float la = std::sqrt(Dot(a, a));
    const float lb = std::sqrt(Dot(b, b));
    // A point at the origin has no direction, and going on would divide by zero.
    if (la == 0.0f || lb == 0.0f)
    {
        return 0.0f;
    }
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then give
    // NaN; hence the clamp.
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, Dot(a, b) / (la * lb)));
    const float angle = std::acos(cosine);
    // acos gives only 0 to pi, so the sign of the cross product adds the direction. From (1, 0) to
    // (0, 1) the product is 1 and the angle pi/2; the other way round they are -1 and -pi/2.
    // Opposite vectors such as (1, 0) and (-1, 0) give 0 and so +pi both ways.
    return a.x * b.y - a.y * b.x < 0.0f ? -angle : angle;
}
} // namespace

// The work of one Build: the description's names resolved to ids and indices, records made in
// the allocator. Any failure leaves an error and makes Build answer null.
class ControllerConstantAssembly
{
public:
    ControllerConstantAssembly(ControllerConstantBuilder& builder, kinovo::memory::Allocator& allocator)
        : m_Builder(builder)
        , m_Allocator(allocator)
    {
    }

    // The parameters come first, because conditions and blend nodes resolve their names through
    // the table BuildParameters fills. Layers can precede the machines, since they refer to them
    // by index only. Null on failure, with the reason in the builder's error.
    ControllerConstant* Build()
    {
        const Description& description = m_Builder.m_Description;
        ControllerConstant* constant = Create<ControllerConstant>();
        if (constant == nullptr || !BuildParameters(description.parameters, *constant))
        {
            return nullptr;
        }
        if (!AllocateRecords(constant->m_LayerArray, description.layers.size()))
        {
            return nullptr;
        }
        for (size_t i = 0; i < description.layers.size(); ++i)
        {
            if (!BuildLayer(description.layers[i], *constant->m_LayerArray[i]))
            {
                return nullptr;
            }
        }
        if (!AllocateRecords(constant->m_StateMachineArray, description.stateMachines.size()))
        {
            return nullptr;
        }
        for (size_t i = 0; i < description.stateMachines.size(); ++i)
        {
            if (!BuildStateMachine(description.stateMachines[i], *constant->m_StateMachineArray[i]))
            {
                return nullptr;
            }
        }
        return constant;
    }

private:
    // Makes one record in the allocator. A null answer has already been reported through Fail, so
    // the caller only passes the failure on.
    template <class T>
    T* Create()
    {
        T* record = CreateBlobRecord<T>(m_Allocator);
        if (record == nullptr)
        {
            Fail("the allocator has no room");
        }
        return record;
    }

    template <class T>
    bool Allocate(BlobArray<T>& array, size_t count)
    {
        if (!AllocateArray(m_Allocator, array, count))
        {
            return Fail("the allocator has no room");
        }
        return true;
    }

    // An array of pointers takes two steps: room for the pointers, then a record for each of them.
    // After success no entry is null, which is why callers dereference `*array[i]` without a test.
    template <class T>
    bool AllocateRecords(BlobArray<OffsetPtr<T>>& array, size_t count)
    {
        if (!Allocate(array, count))
        {
            return false;
        }
        for (size_t i = 0; i < count; ++i)
        {
            T* record = Create<T>();
            if (record == nullptr)
            {
                return false;
            }
            array[i].Set(record);
        }
        return true;
    }

    // Keeps only the first text, the one nearest to the cause, so a caller further up may report
    // again without hiding it; BuildState does so for its arrays. It returns false to let a
    // failing check end in `return Fail(...)`.
    bool Fail(std::string error)
    {
        if (m_Builder.m_Error.empty())
        {
            m_Builder.m_Error = std::move(error);
        }
        return false;
    }

    // Hashes a name and notes its text under the id in the builder. Empty text gets no special
    // treatment here, so callers with an optional name test for it first and store 0 themselves.
    uint32_t Hash(const std::string& text)
    {
        const uint32_t id = ControllerConstantBuilder::HashName(text);
        m_Builder.m_Names.emplace(id, text);
        return id;
    }

    // Works in two passes: the first gives each parameter an index within its own kind, the second
    // writes the defaults once the value array exists. In the sample, Speed to W2 get the float
    // indices 0 to 4, Mode the int index 0, and Grounded, Jump and Crouch the bool indices 0, 1
    // and 2.
    bool BuildParameters(const std::vector<Description::Parameter>& parameters, ControllerConstant& constant)
    {
        ValueArrayConstant* table =
            kinovo::CreateValueArrayConstant(kValueTypeNew, uint32_t(parameters.size()), m_Allocator);
        if (table == nullptr || table->m_ValueArray.size != parameters.size())
        {
            return Fail("the allocator has no room");
        }
        uint32_t floats = 0;
        uint32_t ints = 0;
        uint32_t bools = 0;
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const Description::Parameter& parameter = parameters[i];
            ValueConstant& entry = table->m_ValueArray[i];
            entry.m_ID = Hash(parameter.name);
            entry.m_TypeID = 0;
            entry.m_Type = parameter.type;
            switch (parameter.type)
            {
                case kValueTypeFloat:
                    entry.m_Index = floats++;
                    break;
                case kValueTypeInt:
                    entry.m_Index = ints++;
                    break;
                // A trigger is stored as a bool, so both kinds count through the same index.
                case kValueTypeBool:
                case kValueTypeTrigger:
                    entry.m_Index = bools++;
                    break;
                default:
                    return Fail("parameter \"" + parameter.name + "\" is of no parameter kind");
            }
            // Noted for ParameterID, through which conditions and blends find their parameters
            // later.
            m_Parameters.emplace(parameter.name, entry.m_ID);
        }
        ValueArray* values = kinovo::CreateValueArray(*table, m_Allocator);
        // The value array is made from the table, so its counts must equal those of the first
        // pass. The indices used below are in range only then.
        if (values == nullptr || values->m_FloatCount != floats || values->m_IntCount != ints ||
            values->m_BoolCount != bools)
        {
            return Fail("the allocator has no room");
        }
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const Description::Parameter& parameter = parameters[i];
            const uint32_t index = table->m_ValueArray[i].m_Index;
            switch (parameter.type)
            {
                case kValueTypeFloat:
                    values->m_FloatValues[index] = parameter.defaultFloat;
                    break;
                case kValueTypeInt:
                    values->m_IntValues[index] = parameter.defaultInt;
                    break;
                // Bools and triggers; any other kind was refused in the first pass.
                default:
                    values->m_BoolValues[index] = parameter.defaultBool;
                    break;
            }
        }
        constant.m_Values.Set(table);
        constant.m_DefaultValues.Set(values);
        return true;
    }

    // An unknown name is an error and is not simply hashed, as the resulting id would match no
    // entry of the parameter table. The comparison is exact, case included.
    bool ParameterID(const std::string& name, uint32_t& id)
    {
        auto found = m_Parameters.find(name);
        if (found == m_Parameters.end())
        {
            return Fail("no parameter \"" + name + "\"");
        }
        id = found->second;
        return true;
    }

    // Machine and motion set are indices taken over as the description gives them, which lets
    // kLayerWithoutStateMachine pass through. The layer's name survives only as a hashed id.
    bool BuildLayer(const Description::Layer& source, LayerConstant& layer)
    {
        layer.m_StateMachineIndex = source.stateMachine;
        layer.m_StateMachineMotionSetIndex = source.motionSet;
        layer.m_BodyMask = source.bodyMask;
        layer.m_Binding = Hash(source.name);
        layer.m_LayerBlendingMode = source.blendingMode;
        layer.m_DefaultWeight = source.defaultWeight;
        layer.m_IKPass = source.ikPass;
        layer.m_SyncedLayerAffectsTiming = source.syncedLayerAffectsTiming;
        // The mask record is made for an empty skeleton mask too, so a finished layer has
        // m_SkeletonMask set in either case.
        SkeletonMask* mask = Create<SkeletonMask>();
        if (mask == nullptr || !Allocate(mask->m_Data, source.skeletonMask.size()))
        {
            return false;
        }
        for (size_t i = 0; i < source.skeletonMask.size(); ++i)
        {
            // The whole path is hashed, so "Hips/Spine" and "Hips/Spine/Head" are separate
            // entries, each with its own weight; nothing is passed down from parent to child here.
            mask->m_Data[i].m_PathHash = Hash(source.skeletonMask[i].path);
            mask->m_Data[i].m_Weight = source.skeletonMask[i].weight;
        }
        layer.m_SkeletonMask.Set(mask);
        return true;
    }

    // Fails when a condition names a parameter the description does not declare. Without
    // conditions the target array has no entries.
    bool BuildConditions(const std::vector<Description::Condition>& conditions,
                         BlobArray<OffsetPtr<ConditionConstant>>& target)
    {
        if (!AllocateRecords(target, conditions.size()))
        {
            return false;
        }
        for (size_t i = 0; i < conditions.size(); ++i)
        {
            ConditionConstant& condition = *target[i];
            condition.m_ConditionMode = conditions[i].mode;
            condition.m_EventThreshold = conditions[i].threshold;
            if (!ParameterID(conditions[i].parameter, condition.m_EventID))
            {
                return false;
            }
        }
        return true;
    }

    // Packs three kinds of target into one number: a state becomes its index in the machine, a
    // selector what SelectorDestination makes of its index, and none becomes kNoDestination. In
    // the sample "Move" gives 1 and "Strafe" 2. The search runs over the description and not the
    // built records, so a transition may lead to a state that is built later.
    bool ResolveDestination(const Description::StateMachine& machine, const Description::Destination& destination,
                            uint32_t& encoded)
    {
        switch (destination.kind)
        {
            case Description::Destination::kNone:
                encoded = kNoDestination;
                return true;
            case Description::Destination::kSelector:
                // Selectors are given by number, so a range check takes the place of the name
                // search: with the sample's two selectors, 0 and 1 pass and 2 fails.
                if (destination.selector >= machine.selectors.size())
                {
                    return Fail("state machine \"" + machine.name + "\" has no selector " +
                                std::to_string(destination.selector));
                }
                encoded = SelectorDestination(destination.selector);
                return true;
            case Description::Destination::kState:
                for (size_t i = 0; i < machine.states.size(); ++i)
                {
                    if (machine.states[i].name == destination.state)
                    {
                        // The position in the description is also the position of the record,
                        // since BuildStateMachine keeps the order.
                        encoded = uint32_t(i);
                        return true;
                    }
                }
                return Fail("state machine \"" + machine.name + "\" has no state \"" + destination.state + "\"");
        }
        return false;
    }

    // Text for the transition's ids only; the target itself is encoded by ResolveDestination.
    static std::string DestinationName(const Description::Destination& destination)
    {
        switch (destination.kind)
        {
            case Description::Destination::kState:
                return destination.state;
            case Description::Destination::kSelector:
                return "selector " + std::to_string(destination.selector);
            default:
                return "none";
        }
    }

    // Serves both the transitions of a state and those of the any-state list; `source` is the
    // state's name or "Any State". The records keep the description's order.
    bool BuildTransitions(const Description::StateMachine& machine, const std::string& source,
                          const std::vector<Description::Transition>& transitions,
                          BlobArray<OffsetPtr<TransitionConstant>>& target)
    {
        if (!AllocateRecords(target, transitions.size()))
        {
            return false;
        }
        for (size_t i = 0; i < transitions.size(); ++i)
        {
            const Description::Transition& from = transitions[i];
            TransitionConstant& transition = *target[i];
            if (!BuildConditions(from.conditions, transition.m_ConditionConstantArray) ||
                !ResolveDestination(machine, from.destination, transition.m_DestinationState))
            {
                return false;
            }
            // From Idle to Move in "Base Layer" the hashed texts are "Idle -> Move" and "Base
            // Layer.Idle -> Move". The sample's any-state transition gives "Any State -> selector
            // 0".
            const std::string name = source + " -> " + DestinationName(from.destination);
            transition.m_ID = Hash(name);
            transition.m_FullPathID = Hash(machine.name + "." + name);
            // An unnamed transition gets 0 and leaves no empty text among the builder's names.
            transition.m_UserID = from.name.empty() ? 0 : Hash(from.name);
            transition.m_TransitionDuration = from.duration;
            transition.m_TransitionOffset = from.offset;
            transition.m_ExitTime = from.exitTime;
            transition.m_HasExitTime = from.hasExitTime;
            transition.m_InterruptionSource = from.interruptionSource;
            transition.m_OrderedInterruption = from.orderedInterruption;
            transition.m_CanTransitionToSelf = from.canTransitionToSelf;
        }
        return true;
    }

    // Selector transitions carry a target and conditions, but no times or ids. The target may be
    // another selector: the sample's entry selector leads on to selector 1.
    bool BuildSelectors(const Description::StateMachine& machine, StateMachineConstant& target)
    {
        if (!AllocateRecords(target.m_SelectorStateConstantArray, machine.selectors.size()))
        {
            return false;
        }
        for (size_t i = 0; i < machine.selectors.size(); ++i)
        {
            const Description::Selector& from = machine.selectors[i];
            SelectorStateConstant& selector = *target.m_SelectorStateConstantArray[i];
            // An entry and an exit selector may share one full path, as in the sample; m_IsEntry
            // then tells them apart.
            selector.m_FullPathID = Hash(from.fullPath);
            selector.m_IsEntry = from.isEntry;
            if (!AllocateRecords(selector.m_TransitionConstantArray, from.transitions.size()))
            {
                return false;
            }
            for (size_t t = 0; t < from.transitions.size(); ++t)
            {
                SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
                if (!ResolveDestination(machine, from.transitions[t].destination, transition.m_Destination) ||
                    !BuildConditions(from.transitions[t].conditions, transition.m_ConditionConstantArray))
                {
                    return false;
                }
            }
        }
        return true;
    }

    // The 2D arrays of a node from its children's positions. Every other child is a neighbour.
    // Directional pairs hold (signed angle from child i to child j, magnitude difference scaled by
    // the pair's inverse average magnitude); cartesian pairs the vector from i to j and its inverse
    // squared length.
    bool Build2dData(const Description::Motion& motion, Blend2dDataConstant& data)
    {
        // The pair arrays take n * n entries and each neighbour list n - 1. Without children the
        // loops below do not run, so n - 1 is never computed from 0.
        const size_t n = motion.children.size();
        if (!Allocate(data.m_ChildPositionArray, n) || !Allocate(data.m_ChildMagnitudeArray, n) ||
            !Allocate(data.m_ChildPairVectorArray, n * n) || !Allocate(data.m_ChildPairAvgMagInvArray, n * n) ||
            !Allocate(data.m_ChildNeighborListArray, n))
        {
            return false;
        }
        // Positions and magnitudes are filled for all children first, because the pair loop also
        // reads those of children after the current one.
        for (size_t i = 0; i < n; ++i)
        {
            const Vector2f& p = motion.children[i].position;
            data.m_ChildPositionArray[i] = p;
            data.m_ChildMagnitudeArray[i] = std::sqrt(Dot(p, p));
        }
        const bool cartesian = motion.blendType == kBlendTreeFreeformCartesian2D;
        for (size_t i = 0; i < n; ++i)
        {
            for (size_t j = 0; j < n; ++j)
            {
                // The pair is ordered, i being "from" and j "to": among three children, 0 to 1 is
                // entry 3 and 1 to 0 is entry 1.
                const size_t e = i + j * n;
                const Vector2f& pi = data.m_ChildPositionArray[i];
                const Vector2f& pj = data.m_ChildPositionArray[j];
                if (cartesian)
                {
                    // From (-1, -1) to (1, -1) the vector is (2, 0), its squared length 4 and the
                    // stored inverse 0.25. A child paired with itself, or with one at the same
                    // point, gets 0 in place of a division by zero.
                    const Vector2f v = pj - pi;
                    const float lengthSquared = Dot(v, v);
                    data.m_ChildPairVectorArray[e] = v;
                    data.m_ChildPairAvgMagInvArray[e] = lengthSquared > 0.0f ? 1.0f / lengthSquared : 0.0f;
                }
                else
                {
                    const float mi = data.m_ChildMagnitudeArray[i];
                    const float mj = data.m_ChildMagnitudeArray[j];
                    // 2 / (mi + mj) is one over the average magnitude. From (0, 0) to (1, 0) it is
                    // 2, and the pair holds angle 0 and difference (1 - 0) * 2 = 2. From (1, 0) to
                    // (0, 1) it is 1, with angle pi/2 and difference 0. Two children at the origin
                    // get 0.
                    const float inverse = mi + mj > 0.0f ? 2.0f / (mi + mj) : 0.0f;
                    data.m_ChildPairVectorArray[e] = Vector2f(SignedAngle(pi, pj), (mj - mi) * inverse);
                    data.m_ChildPairAvgMagInvArray[e] = inverse;
                }
            }
            MotionNeighborList& neighbors = data.m_ChildNeighborListArray[i];
            if (!Allocate(neighbors.m_NeighborArray, n - 1))
            {
                return false;
            }
            // A counter of its own keeps the list dense where j passes over i: child 1 of three
            // gets the neighbours 0 and 2.
            uint32_t k = 0;
            for (size_t j = 0; j < n; ++j)
            {
                if (j != i)
                {
                    neighbors.m_NeighborArray[k++] = uint32_t(j);
                }
            }
        }
        return true;
    }

    // Each blend type fills one of the node's data records and resolves the parameters that drive
    // it. The child entries follow the order of the node's child indices, so entry i belongs to
    // child i. An unknown type or parameter fails the build.
    bool BuildBlendData(const Description::Motion& motion, BlendTreeNodeConstant& node)
    {
        const size_t n = motion.children.size();
        switch (motion.blendType)
        {
            case kBlendTreeSimple1D:
            {
                Blend1dDataConstant* data = Create<Blend1dDataConstant>();
                if (data == nullptr || !Allocate(data->m_ChildThresholdArray, n))
                {
                    return false;
                }
                for (size_t i = 0; i < n; ++i)
                {
                    // Thresholds keep the order of the children; they are not sorted here.
                    data->m_ChildThresholdArray[i] = motion.children[i].threshold;
                }
                node.m_Blend1dData.Set(data);
                return ParameterID(motion.parameterX, node.m_BlendEventID);
            }
            case kBlendTreeSimpleDirectional2D:
            case kBlendTreeFreeformDirectional2D:
            case kBlendTreeFreeformCartesian2D:
            {
                Blend2dDataConstant* data = Create<Blend2dDataConstant>();
                if (data == nullptr || !Build2dData(motion, *data))
                {
                    return false;
                }
                node.m_Blend2dData.Set(data);
                // Both axes must name a declared parameter, even if one of them is never meant to
                // change.
                return ParameterID(motion.parameterX, node.m_BlendEventID) &&
                       ParameterID(motion.parameterY, node.m_BlendEventYID);
            }
            case kBlendTreeDirect:
            {
                BlendDirectDataConstant* data = Create<BlendDirectDataConstant>();
                if (data == nullptr || !Allocate(data->m_ChildBlendEventIDArray, n))
                {
                    return false;
                }
                // The weights come from one parameter per child, so the node's own m_BlendEventID
                // and m_BlendEventYID are not set in this case.
                for (size_t i = 0; i < n; ++i)
                {
                    if (!ParameterID(motion.children[i].directParameter, data->m_ChildBlendEventIDArray[i]))
                    {
                        return false;
                    }
                }
                data->m_NormalizedBlendValues = motion.normalizedBlendValues;
                node.m_BlendDirectData.Set(data);
                return true;
            }
            default:
                return Fail("a blend of unknown type " + std::to_string(motion.blendType));
        }
    }

    // The nodes in breadth-first order (children after their parent, siblings together); the
    // leaves' clip ids in node order go to `ids`.
    bool BuildBlendTree(const Description::Motion& root, BlendTreeConstant& tree, std::vector<uint32_t>& ids)
    {
        // `order` is a queue that grows while it is walked. It is read by index because push_back
        // may move its storage; the inner loop is not disturbed, since it walks the children in
        // the description and not the queue itself.
        std::vector<const Description::Motion*> order{&root};
        for (size_t i = 0; i < order.size(); ++i)
        {
            for (const Description::BlendChild& child : order[i]->children)
            {
                // Only a blend's children become nodes. The second loop numbers just those, so
                // queueing the children of anything else would shift the indices.
                if (order[i]->kind == Description::Motion::kBlend)
                {
                    order.push_back(&child.motion);
                }
            }
        }
        if (!AllocateRecords(tree.m_NodeArray, order.size()))
        {
            return false;
        }
        // The root is node 0. Children were queued in the order in which they are numbered here,
        // so counting on gives their indices. In the first tree of the sample's Move state, clips
        // 102 and 103 are nodes 1 and 2, the nested blend is node 3 and its clips 104 to 107 are
        // nodes 4 to 7.
        uint32_t next = 1;
        for (size_t i = 0; i < order.size(); ++i)
        {
            const Description::Motion& motion = *order[i];
            BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
            if (motion.kind == Description::Motion::kClip)
            {
                node.m_ClipID = motion.clipID;
                node.m_Duration = motion.duration;
                node.m_CycleOffset = motion.cycleOffset;
                node.m_Mirror = motion.mirror;
                ids.push_back(motion.clipID);
                continue;
            }
            // kNone is fine for a whole motion set, which BuildState skips, but inside a tree it
            // is an error.
            if (motion.kind != Description::Motion::kBlend)
            {
                return Fail("a blend child plays nothing");
            }
            node.m_BlendType = motion.blendType;
            if (!Allocate(node.m_ChildIndices, motion.children.size()))
            {
                return false;
            }
            for (size_t c = 0; c < motion.children.size(); ++c)
            {
                node.m_ChildIndices[c] = next++;
            }
            if (!BuildBlendData(motion, node))
            {
                return false;
            }
        }
        return true;
    }

    // Fills one state: its ids and settings, a blend tree for each motion set that plays, and its
    // transitions. A path left empty becomes machine and state name, as in "Base Layer.Idle".
    bool BuildState(const Description::StateMachine& machine, const Description::State& source, StateConstant& state)
    {
        const std::string path = source.path.empty() ? machine.name + "." + source.name : source.path;
        const std::string fullPath = source.fullPath.empty() ? machine.name + "." + source.name : source.fullPath;
        state.m_NameID = Hash(source.name);
        state.m_PathID = Hash(path);
        state.m_FullPathID = Hash(fullPath);
        state.m_TagID = source.tag.empty() ? 0 : Hash(source.tag);
        state.m_Speed = source.speed;
        state.m_CycleOffset = source.cycleOffset;
        state.m_IKOnFeet = source.ikOnFeet;
        state.m_WriteDefaultValues = source.writeDefaultValues;
        state.m_Loop = source.loop;
        state.m_Mirror = source.mirror;
        // Fewer motions than sets are allowed, and the sets left over play nothing. Surplus
        // motions would have no set to belong to.
        if (source.motions.size() > machine.motionSetCount)
        {
            return Fail("state \"" + source.name + "\" has more motions than its machine's motion sets");
        }
        const uint32_t sets = machine.motionSetCount;
        // Counted beforehand because the tree array has entries only for sets that play, while the
        // index and leaf arrays have one for every set.
        size_t treeCount = 0;
        for (const Description::Motion& motion : source.motions)
        {
            treeCount += motion.kind != Description::Motion::kNone ? 1 : 0;
        }
        if (!OffsetPtrArray::Resize(m_Allocator, state.m_MotionSetCount, state.m_BlendTreeConstantIndexArray, sets) ||
            !OffsetPtrArray::Resize(m_Allocator, state.m_MotionSetCount, state.m_LeafInfoArray, sets) ||
            !AllocateRecords(state.m_BlendTreeConstantArray, treeCount))
        {
            return Fail("the allocator has no room");
        }
        uint32_t tree = 0;
        for (uint32_t set = 0; set < sets; ++set)
        {
            LeafInfoConstant& leaves = state.m_LeafInfoArray[set];
            // Where this set's clips begin in the builder's clip list, which runs on through all
            // states and machines; it must be read before the set adds its own. In the sample
            // Idle's two sets begin at 0 and 1, Move's at 1 and 7.
            leaves.m_IndexOffset = uint32_t(m_Builder.m_ClipList.size());
            const bool plays = set < source.motions.size() && source.motions[set].kind != Description::Motion::kNone;
            // The trees are packed without gaps: for the motions none and clip, the entries are
            // kStateWithoutMotion and 0.
            state.m_BlendTreeConstantIndexArray[set] = plays ? int32_t(tree) : kStateWithoutMotion;
            if (!plays)
            {
                continue;
            }
            std::vector<uint32_t> ids;
            if (!BuildBlendTree(source.motions[set], *state.m_BlendTreeConstantArray[tree++], ids) ||
                !Allocate(leaves.m_IDArray, ids.size()))
            {
                return false;
            }
            for (size_t i = 0; i < ids.size(); ++i)
            {
                leaves.m_IDArray[i] = ids[i];
            }
            // Appended in leaf order with repeats kept, so m_IndexOffset plus a position in
            // m_IDArray is that leaf's place in the clip list.
            m_Builder.m_ClipList.insert(m_Builder.m_ClipList.end(), ids.begin(), ids.end());
        }
        return BuildTransitions(machine, source.name, source.transitions, state.m_TransitionConstantArray);
    }

    // Builds the states before the any-state transitions and the selectors; the order is free as
    // far as targets go, as these are looked up in the description.
    bool BuildStateMachine(const Description::StateMachine& source, StateMachineConstant& machine)
    {
        machine.m_MotionSetCount = source.motionSetCount;
        machine.m_DefaultState = 0;
        // Without a named default the index stays 0, also for a machine that has no states. A
        // named one goes through ResolveDestination, so a misspelt name fails the build.
        if (!source.defaultState.empty())
        {
            Description::Destination destination = Description::Destination::State(source.defaultState);
            if (!ResolveDestination(source, destination, machine.m_DefaultState))
            {
                return false;
            }
        }
        if (!AllocateRecords(machine.m_StateConstantArray, source.states.size()))
        {
            return false;
        }
        for (size_t i = 0; i < source.states.size(); ++i)
        {
            if (!BuildState(source, source.states[i], *machine.m_StateConstantArray[i]))
            {
                return false;
            }
        }
        return BuildTransitions(source, "Any State", source.anyStateTransitions,
                                machine.m_AnyStateTransitionConstantArray) &&
               BuildSelectors(source, machine);
    }

    ControllerConstantBuilder& m_Builder;
    kinovo::memory::Allocator& m_Allocator;
    // Parameter name to id, filled by BuildParameters and only read after that.
    std::map<std::string, uint32_t> m_Parameters;
};

ControllerConstantBuilder::ControllerConstantBuilder(ControllerDescription description)
    : m_Description(std::move(description))
{
}

// May be called again, as the results of the former run are dropped first; clip list, names and
// error then describe the latest run. The constant is handed out only when no step has left an
// error.
ControllerConstant* ControllerConstantBuilder::Build(kinovo::memory::Allocator& allocator)
{
    m_ClipList.clear();
    m_Names.clear();
    m_Error.clear();
    ControllerConstantAssembly assembly(*this, allocator);
    ControllerConstant* constant = assembly.Build();
    return m_Error.empty() ? constant : nullptr;
}

// Hashes the characters without a terminator, and case counts. Being callable without a builder,
// it lets other code form the same ids from names.
uint32_t ControllerConstantBuilder::HashName(const std::string& name)
{
    return ComputeCRC32(name.data(), name.size());
}

// The tree is generated from a default-made constant on the first call. The initialisation of
// `made` runs exactly once, even when several threads arrive together, and `tree` is declared
// before it because the lambda fills it. The reference stays valid for the rest of the program.
const TypeTree& GetControllerConstantTypeTree()
{
    static TypeTree tree;
    static const bool made = []
    {
        ControllerConstant described;
        GenerateTypeTree(described, "ControllerConstant", tree, 0);
        return true;
    }();
    (void)made;
    return tree;
}

// Writes the constant into cache blocks, copies these into one byte array and, for big-endian
// output, swaps that array in place.
ControllerConstantImage WriteControllerConstant(ControllerConstant& constant, kinovo::memory::Allocator& allocator,
                                                bool bigEndian, bool withTypeTree)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().InitWrite(blocks);
    {
        // The allocator is attached to the transfer only while the constant passes through it.
        TransferAllocatorScope scope(transfer, &allocator);
        constant.Transfer(transfer);
    }
    // The writer is finished first, since the length and the blocks are read from the cache right
    // after.
    transfer.GetCachedWriter().CompleteWriting();
    ControllerConstantImage image;
    image.bytes.resize(blocks.GetStreamLength());
    MemoryCacherReadBlocks cacher(blocks.GetCacheBlocks(), int32_t(image.bytes.size()), blocks.GetBlockSize());
    cacher.ReadDirect(image.bytes.data(), 0, image.bytes.size());
    if (bigEndian)
    {
        // The swap needs the type tree to tell the values in the raw bytes apart, so it uses the
        // tree even when the caller wants none in the image.
        SwapSerializedObjectBytes(GetControllerConstantTypeTree(), image.bytes);
        image.bigEndian = true;
    }
    if (withTypeTree)
    {
        // A pointer to the shared static tree, which the image does not own.
        image.typeTree = &GetControllerConstantTypeTree();
    }
    return image;
}

namespace
{
using Destination = ControllerDescription::Destination;
using Motion = ControllerDescription::Motion;

// The threshold is for the modes that compare with a number; the sample's If and IfNot conditions
// leave it at 0.
Description::Condition When(uint32_t mode, const char* parameter, float threshold = 0.0f)
{
    return Description::Condition{mode, parameter, threshold};
}

// Sets target and conditions only. Times, flags and the name keep the description's defaults until
// the caller changes them, as is done for `back` below.
Description::Transition To(Destination destination, std::vector<Description::Condition> conditions = {})
{
    Description::Transition transition;
    transition.destination = std::move(destination);
    transition.conditions = std::move(conditions);
    return transition;
}

// The parent's blend type decides which placement counts: the threshold in a 1D blend, the
// position in a 2D one, the parameter name in a direct one. The others may stay at their defaults.
Description::BlendChild Child(Motion motion, float threshold, Vector2f position = {}, const char* directParameter = "")
{
    return Description::BlendChild{std::move(motion), threshold, position, directParameter};
}
} // namespace

// Two machines (one of two motion sets played by a base and a synchronised layer, one without
// states), a layer without a machine, parameters of every kind, every blend type, a nested blend,
// transitions with conditions, an any-state transition to an entry selector and an exit selector.
ControllerDescription SampleControllerDescription()
{
    Description d;
    // The defaults are positional, float, int, then bool: Mode passes 0.0f to reach its 2, and
    // Grounded passes 0.0f and 0 to reach true.
    d.parameters = {
        {"Speed", kValueTypeFloat, 0.5f},
        {"DirX", kValueTypeFloat},
        {"DirY", kValueTypeFloat},
        {"W1", kValueTypeFloat, 1.0f},
        {"W2", kValueTypeFloat},
        {"Mode", kValueTypeInt, 0.0f, 2},
        {"Grounded", kValueTypeBool, 0.0f, 0, true},
        {"Jump", kValueTypeTrigger},
        {"Crouch", kValueTypeBool},
    };
    Description::Layer base;
    base.name = "Base Layer";
    Description::Layer upper;
    upper.name = "Upper";
    // Selects the second motion set, so this layer goes with the second motion of each state.
    upper.motionSet = 1;
    upper.syncedLayerAffectsTiming = true;
    upper.blendingMode = kLayerBlendingModeAdditive;
    upper.defaultWeight = 0.5f;
    upper.bodyMask = HumanPoseMask{0x0000FFFF, 0x80000001};
    upper.skeletonMask = {{"Hips/Spine", 0.5f}, {"Hips/Spine/Head", 1.0f}};
    Description::Layer none;
    none.name = "No Machine";
    none.stateMachine = kLayerWithoutStateMachine;
    none.ikPass = false;
    d.layers = {base, upper, none};

    Description::StateMachine machine;
    machine.name = "Base Layer";
    machine.motionSetCount = 2;
    machine.defaultState = "Idle";
    Description::State idle;
    idle.name = "Idle";
    idle.tag = "Rest";
    idle.loop = true;
    // One motion for two sets, so the second set gets kStateWithoutMotion.
    idle.motions = {Motion::Clip(101)};
    idle.transitions = {To(Destination::State("Move"), {When(kConditionModeGreater, "Speed", 0.1f)})};
    Description::State move;
    move.name = "Move";
    move.speed = 1.5f;
    // The first set is a 1D blend with a 2D blend as its third child. The second is a bare clip,
    // which becomes a tree of a single node.
    move.motions = {
        Motion::Blend(kBlendTreeSimple1D, "Speed", "",
                      {Child(Motion::Clip(102), 0.0f), Child(Motion::Clip(103), 0.5f),
                       Child(Motion::Blend(kBlendTreeFreeformDirectional2D, "DirX", "DirY",
                                           {Child(Motion::Clip(104), 0, {0, 0}), Child(Motion::Clip(105), 0, {1, 0}),
                                            Child(Motion::Clip(106), 0, {0, 1}), Child(Motion::Clip(107), 0, {-1, 0})}),
                             1.0f)}),
        Motion::Clip(108)};
    Description::Transition back = To(Destination::State("Idle"), {When(kConditionModeLess, "Speed", 0.1f)});
    back.hasExitTime = true;
    back.exitTime = 0.75f;
    back.duration = 0.25f;
    back.interruptionSource = kInterruptionSourceSourceThenDestination;
    // Gives this transition a user id; the sample's other transitions have no name and keep 0.
    back.name = "Stop";
    move.transitions = {back};
    Description::State strafe;
    strafe.name = "Strafe";
    strafe.mirror = true;
    strafe.cycleOffset = 0.25f;
    // Both sets hold a blend, so this state has two trees, with the indices 0 and 1.
    strafe.motions = {Motion::Blend(kBlendTreeFreeformCartesian2D, "DirX", "DirY",
                                    {Child(Motion::Clip(109), 0, {-1, -1}), Child(Motion::Clip(110), 0, {1, -1}),
                                     Child(Motion::Clip(111), 0, {0, 1})}),
                      Motion::Blend(kBlendTreeSimpleDirectional2D, "DirX", "DirY",
                                    {Child(Motion::Clip(112), 0, {0, 0}), Child(Motion::Clip(113), 0, {1, 0}),
                                     Child(Motion::Clip(114), 0, {0, 1})})};
    Description::State mix;
    mix.name = "Mix";
    mix.ikOnFeet = false;
    mix.writeDefaultValues = false;
    // The parameter names stay empty because BuildBlendData takes those of the children, W1 and
    // W2, for this type.
    Motion direct = Motion::Blend(kBlendTreeDirect, "", "",
                                  {Child(Motion::Clip(115), 0, {}, "W1"), Child(Motion::Clip(116), 0, {}, "W2")});
    direct.normalizedBlendValues = true;
    mix.motions = {direct};
    // This order fixes the state indices: Idle 0, Move 1, Strafe 2, Mix 3.
    machine.states = {idle, move, strafe, mix};
    machine.anyStateTransitions = {To(Destination::Selector(0), {When(kConditionModeIf, "Jump")})};
    Description::Selector entry;
    entry.fullPath = "Base Layer.Air";
    // One transition with a condition and one without, the latter leading to the exit selector.
    entry.transitions = {{Destination::State("Strafe"), {When(kConditionModeEquals, "Mode", 2)}},
                         {Destination::Selector(1), {}}};
    Description::Selector exit;
    exit.fullPath = "Base Layer.Air";
    exit.isEntry = false;
    // The second transition has no target and so covers kNoDestination.
    exit.transitions = {{Destination::State("Mix"), {When(kConditionModeIfNot, "Crouch")}}, {Destination::None(), {}}};
    // Selector(0) and Selector(1) above mean positions in this list, so the entry selector has to
    // stay first.
    machine.selectors = {entry, exit};

    Description::StateMachine empty;
    empty.name = "Empty";
    d.stateMachines = {machine, empty};
    return d;
}
