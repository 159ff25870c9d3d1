#pragma once

#include "Runtime/Animation/ControllerConstant.h"
#include "Runtime/Animation/kinovo/ChainedAllocator.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Controller constants from a description in code, for the data builder's controller assets, the
// tests and the fuzz seeds. Every name becomes its CRC-32; the builder keeps the texts of the ids
// it made. A constant it builds passes ValidateControllerConstant with GetClipCount().
struct ControllerDescription
{
    struct Parameter
    {
        std::string name;
        uint32_t type = kValueTypeFloat; // kValueTypeFloat, Int, Bool or Trigger
        float defaultFloat = 0.0f;
        int32_t defaultInt = 0;
        bool defaultBool = false;
    };

    struct Condition
    {
        uint32_t mode = kConditionModeIf;
        std::string parameter;
        float threshold = 0.0f;
    };

    // A state of the same machine by name, a selector of it by index, or none.
    struct Destination
    {
        enum Kind
        {
            kNone,
            kState,
            kSelector,
        };

        Kind kind = kNone;
        std::string state;
        uint32_t selector = 0;

        static Destination None() { return {}; }

        static Destination State(std::string name) { return {kState, std::move(name), 0}; }

        static Destination Selector(uint32_t index) { return {kSelector, {}, index}; }
    };

    struct Transition
    {
        Destination destination;
        std::vector<Condition> conditions;
        // The name the user gave it, hashed into m_UserID when not empty.
        std::string name;
        float duration = 0.0f;
        float offset = 0.0f;
        float exitTime = 0.9f;
        bool hasExitTime = false;
        int32_t interruptionSource = kInterruptionSourceNone;
        bool orderedInterruption = true;
        bool canTransitionToSelf = false;
    };

    struct SelectorTransition
    {
        Destination destination;
        std::vector<Condition> conditions;
    };

    struct Selector
    {
        std::string fullPath; // of the nested state machine
        bool isEntry = true;
        std::vector<SelectorTransition> transitions;
    };

    struct BlendChild;

    // What a state plays for one motion set: nothing, one clip, or a blend of child motions.
    struct Motion
    {
        enum Kind
        {
            kNone,
            kClip,
            kBlend,
        };

        Kind kind = kNone;
        // A clip leaf.
        uint32_t clipID = 0;
        float duration = 1.0f;
        float cycleOffset = 0.0f;
        bool mirror = false;
        // A blend.
        uint32_t blendType = kBlendTreeSimple1D;
        std::string parameterX;
        std::string parameterY;
        bool normalizedBlendValues = false;
        std::vector<BlendChild> children;

        static Motion None() { return {}; }

        static Motion Clip(uint32_t id, float durationFactor = 1.0f)
        {
            Motion motion;
            motion.kind = kClip;
            motion.clipID = id;
            motion.duration = durationFactor;
            return motion;
        }

        static Motion Blend(uint32_t type, std::string x, std::string y, std::vector<BlendChild> children);
    };

    // A child of a blend: its motion with its threshold (1D), position (2D) or parameter (direct).
    struct BlendChild
    {
        Motion motion;
        float threshold = 0.0f;
        Vector2f position;
        std::string directParameter;
    };

    struct State
    {
        std::string name;
        // Empty: "<machine>.<name>" for both.
        std::string path;
        std::string fullPath;
        std::string tag;
        // One per motion set; missing ones play nothing.
        std::vector<Motion> motions;
        std::vector<Transition> transitions;
        float speed = 1.0f;
        float cycleOffset = 0.0f;
        bool ikOnFeet = true;
        bool writeDefaultValues = true;
        bool loop = false;
        bool mirror = false;
    };

    struct StateMachine
    {
        std::string name;
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;
        std::vector<Selector> selectors;
        // Empty: the first state.
        std::string defaultState;
        uint32_t motionSetCount = 1;
    };

    struct MaskElement
    {
        std::string path;
        float weight = 1.0f;
    };

    struct Layer
    {
        // Hashed into m_Binding.
        std::string name;
        uint32_t stateMachine = 0; // or kLayerWithoutStateMachine
        uint32_t motionSet = 0;
        HumanPoseMask bodyMask;
        std::vector<MaskElement> skeletonMask;
        int32_t blendingMode = kLayerBlendingModeOverride;
        float defaultWeight = 1.0f;
        bool ikPass = true;
        bool syncedLayerAffectsTiming = false;
    };

    std::vector<Parameter> parameters;
    std::vector<Layer> layers;
    std::vector<StateMachine> stateMachines;
};

// A description that uses every record: two machines (one of two motion sets, played by a base and
// a synchronised layer; one without states), a layer without a machine, parameters of every kind,
// every blend type and a nested blend, transitions with conditions, an any-state transition to an
// entry selector, and an exit selector. Its 16 clips are ids 101 to 116.
ControllerDescription SampleControllerDescription();

class ControllerConstantBuilder
{
public:
    explicit ControllerConstantBuilder(ControllerDescription description);

    // The constant, every record from `allocator`; null (with GetError) when the description names
    // a state or parameter it lacks or the allocator has no room.
    ControllerConstant* Build(kinovo::memory::Allocator& allocator);

    const std::string& GetError() const { return m_Error; }

    // The clip ids in the order the constant indexes them (each motion's leaves from its
    // m_IndexOffset on): the controller's clip list. Valid after Build.
    const std::vector<uint32_t>& GetClipList() const { return m_ClipList; }

    uint32_t GetClipCount() const { return uint32_t(m_ClipList.size()); }

    // Every id Build hashed, with its text (the first text of an id met twice).
    const std::map<uint32_t, std::string>& GetNames() const { return m_Names; }

    // The CRC-32 of a name, as the constant stores it.
    static uint32_t HashName(const std::string& name);

private:
    ControllerDescription m_Description;
    std::vector<uint32_t> m_ClipList;
    std::map<uint32_t, std::string> m_Names;
    std::string m_Error;

    friend class ControllerConstantAssembly;
};

// A constant's stream form: its bytes in the machine's (little-endian) order or swapped to big
// endian, and, when asked for, the type tree that describes them.
struct ControllerConstantImage
{
    std::vector<uint8_t> bytes;
    bool bigEndian = false;
    // The tree of GetControllerConstantTypeTree; null when not asked for.
    const TypeTree* typeTree = nullptr;
};

// Writes the constant through the binary write; null references become default records from
// `allocator` first.
ControllerConstantImage WriteControllerConstant(ControllerConstant& constant, kinovo::memory::Allocator& allocator,
                                                bool bigEndian, bool withTypeTree);

// The type tree of ControllerConstant, root "Base".
const TypeTree& GetControllerConstantTypeTree();
