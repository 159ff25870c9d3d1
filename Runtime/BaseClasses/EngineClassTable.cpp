#include "Runtime/BaseClasses/EngineClassTable.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Object.h"

#include <array>
#include <utility>

namespace
{
// Columns are id, base id, name, abstract flag and hook bits. Rows ascend by id, so a base may
// stand after its derived class, as 18 does for 1; RegisterEngineClass copes by registering the
// base first. Each base id except -1 needs a row of its own, and following the bases has to end at
// 0, or the ancestor walks below do not compile. The hook bits only describe a class: the
// functions installed come from g_Implementations or kBuiltHooks.
constexpr EngineClassInfo kEngineClasses[] = {
    {0, -1, "Object", true, 0},
    {1, 18, "GameObject", false, kHasInit | kHasCleanup},
    {2, 18, "Component", false, 0},
    {3, 9, "LevelGameManager", true, 0},
    {4, 2, "Transform", false, 0},
    {5, 6, "TimeManager", false, 0},
    {6, 9, "GlobalGameManager", true, 0},
    {8, 2, "Behaviour", true, kHasInit | kHasCleanup},
    {9, 0, "GameManager", true, 0},
    {11, 6, "AudioManager", false, kHasInit | kHasCleanup},
    {12, 2, "ParticleAnimator", false, kHasInit | kHasCleanup},
    {13, 6, "InputManager", false, kHasInit | kHasCleanup},
    {15, 88, "EllipsoidParticleEmitter", false, kHasInit | kHasCleanup},
    {18, 0, "EditorExtension", false, 0},
    {19, 6, "Physics2DSettings", false, kHasInit | kHasCleanup},
    {20, 8, "Camera", false, kHasInit | kHasCleanup},
    {21, 130, "Material", false, kHasInit | kHasCleanup},
    {23, 25, "MeshRenderer", false, kHasInit},
    {25, 2, "Renderer", true, kHasInit | kHasPostInit | kHasCleanup},
    {26, 25, "ParticleRenderer", false, 0},
    {27, 130, "Texture", true, 0},
    {28, 27, "Texture2D", false, kHasInit | kHasCleanup},
    {29, 3, "SceneSettings", false, 0},
    {30, 6, "GraphicsSettings", false, kHasInit | kHasCleanup},
    {33, 2, "MeshFilter", false, kHasInit | kHasCleanup},
    {41, 2, "OcclusionPortal", false, 0},
    {43, 130, "Mesh", false, 0},
    {45, 8, "Skybox", false, 0},
    {47, 6, "QualitySettings", false, kHasInit | kHasCleanup},
    {48, 49, "Shader", false, 0},
    {49, 130, "TextAsset", false, 0},
    {50, 2, "Rigidbody2D", false, kHasInit | kHasCleanup},
    {53, 8, "Collider2D", true, kHasInit | kHasCleanup},
    {54, 2, "Rigidbody", false, kHasInit | kHasCleanup},
    {55, 6, "PhysicsManager", false, kHasInit | kHasCleanup},
    {56, 2, "Collider", true, kHasInit | kHasCleanup},
    {57, 2, "Joint", true, 0},
    {58, 53, "CircleCollider2D", false, 0},
    {59, 57, "HingeJoint", false, 0},
    {60, 53, "PolygonCollider2D", false, kHasInit | kHasCleanup},
    {61, 53, "BoxCollider2D", false, 0},
    {62, 130, "PhysicsMaterial2D", false, 0},
    {64, 56, "MeshCollider", false, kHasInit | kHasCleanup},
    {65, 56, "BoxCollider", false, 0},
    {68, 53, "EdgeCollider2D", false, 0},
    {72, 130, "ComputeShader", false, 0},
    {74, 207, "AnimationClip", false, kHasInit | kHasCleanup},
    {75, 8, "ConstantForce", false, 0},
    {76, 2, "WorldParticleCollider", false, 0},
    {78, 6, "TagManager", false, 0},
    {81, 180, "AudioListener", false, kHasInit | kHasCleanup},
    {82, 180, "AudioSource", false, kHasInit | kHasCleanup},
    {83, 271, "AudioClip", false, kHasInit | kHasCleanup},
    {84, 27, "RenderTexture", false, 0},
    {87, 88, "MeshParticleEmitter", false, kHasInit | kHasCleanup},
    {88, 2, "ParticleEmitter", true, kHasInit | kHasCleanup},
    {89, 28, "Cubemap", false, 0},
    {90, 130, "Avatar", false, 0},
    {91, 93, "AnimatorController", false, kHasInit | kHasCleanup},
    {92, 8, "GUILayer", false, kHasInit | kHasCleanup},
    {93, 130, "RuntimeAnimatorController", true, 0},
    {94, 6, "ScriptMapper", false, 0},
    {95, 8, "Animator", false, kHasInit | kHasCleanup},
    {96, 25, "TrailRenderer", false, kHasInit},
    {98, 6, "DelayedCallManager", false, 0},
    {102, 2, "TextMesh", false, kHasInit | kHasCleanup},
    {104, 3, "RenderSettings", false, kHasInit | kHasPostInit | kHasCleanup},
    {108, 8, "Light", false, kHasInit | kHasCleanup},
    {109, 49, "CGProgram", false, 0},
    {111, 8, "Animation", false, kHasInit | kHasCleanup},
    {114, 8, "MonoBehaviour", false, kHasInit | kHasCleanup},
    {115, 49, "MonoScript", false, 0},
    {116, 6, "MonoManager", false, 0},
    {117, 27, "Texture3D", false, 0},
    {119, 8, "Projector", false, kHasInit | kHasCleanup},
    {120, 25, "LineRenderer", false, kHasInit},
    {121, 130, "Flare", false, 0},
    {122, 8, "Halo", false, kHasInit | kHasCleanup},
    {123, 8, "LensFlare", false, kHasInit | kHasCleanup},
    {124, 8, "FlareLayer", false, 0},
    {125, 8, "HaloLayer", false, 0},
    {126, 6, "NavMeshAreas", false, 0},
    {127, 3, "HaloManager", false, 0},
    {128, 130, "Font", false, kHasInit | kHasCleanup},
    {129, 6, "PlayerSettings", false, kHasInit | kHasPostInit | kHasCleanup},
    {130, 18, "NamedObject", true, 0},
    {131, 133, "GUITexture", false, kHasInit | kHasCleanup},
    {132, 133, "GUIText", false, 0},
    {133, 8, "GUIElement", true, 0},
    {134, 130, "PhysicMaterial", false, kHasInit | kHasCleanup},
    {135, 56, "SphereCollider", false, 0},
    {136, 56, "CapsuleCollider", false, 0},
    {137, 25, "SkinnedMeshRenderer", false, kHasInit | kHasCleanup},
    {138, 57, "FixedJoint", false, 0},
    {141, 6, "BuildSettings", false, 0},
    {142, 130, "AssetBundle", false, 0},
    {143, 56, "CharacterController", false, kHasInit | kHasCleanup},
    {144, 57, "CharacterJoint", false, 0},
    {145, 57, "SpringJoint", false, 0},
    {146, 56, "WheelCollider", false, kHasInit | kHasCleanup},
    {147, 6, "ResourceManager", false, 0},
    {148, 8, "NetworkView", false, kHasInit | kHasCleanup},
    {149, 6, "NetworkManager", false, kHasInit | kHasCleanup},
    {150, 130, "PreloadData", false, 0},
    {153, 57, "ConfigurableJoint", false, kHasInit | kHasCleanup},
    {154, 56, "TerrainCollider", false, kHasInit | kHasCleanup},
    {155, 6, "MasterServerInterface", false, 0},
    {156, 130, "TerrainData", false, kHasInit | kHasCleanup},
    {157, 3, "LightmapSettings", false, 0},
    {158, 27, "WebCamTexture", false, 0},
    {164, 181, "AudioReverbFilter", false, 0},
    {165, 181, "AudioHighPassFilter", false, 0},
    {166, 181, "AudioChorusFilter", false, 0},
    {167, 8, "AudioReverbZone", false, 0},
    {168, 181, "AudioEchoFilter", false, 0},
    {169, 181, "AudioLowPassFilter", false, 0},
    {170, 181, "AudioDistortionFilter", false, 0},
    {171, 27, "SparseTexture", false, 0},
    {180, 8, "AudioBehaviour", true, 0},
    {181, 8, "AudioFilter", true, 0},
    {182, 8, "WindZone", false, 0},
    {183, 8, "Cloth", false, 0},
    {184, 130, "SubstanceArchive", false, kHasInit | kHasPostInit | kHasCleanup},
    {185, 21, "ProceduralMaterial", false, 0},
    {186, 27, "ProceduralTexture", false, 0},
    {191, 8, "OffMeshLink", false, 0},
    {192, 2, "OcclusionArea", false, kHasInit | kHasCleanup},
    {193, 2, "Tree", false, kHasInit | kHasCleanup},
    {194, 130, "NavMeshObsolete", false, 0},
    {195, 8, "NavMeshAgent", false, kHasInit | kHasCleanup},
    {196, 3, "NavMeshSettings", false, kHasInit | kHasCleanup},
    {198, 2, "ParticleSystem", false, kHasInit | kHasCleanup},
    {199, 25, "ParticleSystemRenderer", false, kHasInit},
    {200, 130, "ShaderVariantCollection", false, 0},
    {205, 2, "LODGroup", false, kHasInit | kHasCleanup},
    {207, 130, "Motion", true, 0},
    {208, 8, "NavMeshObstacle", false, kHasInit | kHasCleanup},
    {212, 25, "SpriteRenderer", false, kHasInit | kHasCleanup},
    {213, 130, "Sprite", false, 0},
    {215, 8, "ReflectionProbe", false, kHasInit | kHasCleanup},
    {218, 8, "Terrain", false, kHasInit | kHasCleanup},
    {220, 8, "LightProbeGroup", false, 0},
    {221, 93, "AnimatorOverrideController", false, kHasInit | kHasCleanup},
    {222, 2, "CanvasRenderer", false, kHasInit | kHasCleanup},
    {223, 8, "Canvas", false, kHasInit | kHasCleanup},
    {224, 4, "RectTransform", false, kHasInit | kHasCleanup},
    {225, 8, "CanvasGroup", false, kHasInit | kHasCleanup},
    {226, 130, "BillboardAsset", false, 0},
    {227, 25, "BillboardRenderer", false, 0},
    {228, 130, "SpeedTreeWindAsset", false, kHasInit | kHasCleanup},
    {229, 230, "AnchoredJoint2D", true, 0},
    {230, 8, "Joint2D", true, kHasInit | kHasCleanup},
    {231, 229, "SpringJoint2D", false, 0},
    {232, 229, "DistanceJoint2D", false, 0},
    {233, 229, "HingeJoint2D", false, 0},
    {234, 229, "SliderJoint2D", false, 0},
    {235, 229, "WheelJoint2D", false, 0},
    {237, 27, "BaseVideoTexture", true, 0},
    {238, 130, "NavMeshData", false, 0},
    {240, 130, "AudioMixer", false, 0},
    {246, 8, "PhysicsUpdateBehaviour2D", true, 0},
    {247, 246, "ConstantForce2D", false, 0},
    {248, 8, "Effector2D", true, 0},
    {249, 248, "AreaEffector2D", false, kHasInit | kHasCleanup},
    {250, 248, "PointEffector2D", false, 0},
    {251, 248, "PlatformEffector2D", false, kHasInit | kHasCleanup},
    {252, 248, "SurfaceEffector2D", false, 0},
    {258, 130, "LightProbes", false, kHasInit | kHasCleanup},
    {271, 130, "SampleClip", false, kHasInit | kHasCleanup},
    {272, 130, "AudioMixerSnapshot", false, 0},
    {273, 130, "AudioMixerGroup", false, 0},
    {290, 130, "AssetBundleManifest", false, 0},
    {300, 6, "RuntimeInitializeOnLoadManager", false, 0},
};

constexpr size_t kEngineClassCount = sizeof(kEngineClasses) / sizeof(kEngineClasses[0]);
// Catches a row added or dropped by accident; a deliberate change of the table changes this number
// with it.
static_assert(kEngineClassCount == 173);

// Inverts the table into an array indexed by class id, so that a look-up costs one read instead of
// a search. It is evaluated at compile time, where an id at or above kClassIDLimit would be an
// out-of-range index and stop the build.
constexpr std::array<int16_t, kClassIDLimit> MakeRowIndex()
{
    std::array<int16_t, kClassIDLimit> rows{};
    // Zero is a valid row, Object's, so the gaps between ids need another mark: id 7, for example,
    // has no row and keeps -1.
    for (int16_t& row : rows)
    {
        row = -1;
    }
    for (size_t i = 0; i < kEngineClassCount; ++i)
    {
        // The highest row number is 172, which fits int16_t. If two rows had the same id, the
        // later one would win without any report.
        rows[kEngineClasses[i].classID] = static_cast<int16_t>(i);
    }
    return rows;
}

constexpr std::array<int16_t, kClassIDLimit> kRowOfClass = MakeRowIndex();

// The id must have a row, because nothing is checked here. In a constant expression a missing row
// gives index -1 and a build error; the run-time caller passes only ids taken from the table. Use
// FindEngineClassInfo for an id from elsewhere.
constexpr const EngineClassInfo& InfoOf(int32_t classID)
{
    return kEngineClasses[kRowOfClass[classID]];
}

// The classes this module builds itself; every other class is stood in for by its nearest built
// ancestor until its module provides it.
template <int32_t ClassID>
struct BuiltClass
{
    // Holds for a class without a specialisation below; NearestBuiltAncestor steps past such a
    // class to its base.
    static constexpr bool kBuilt = false;
};

// Supplies the members that the specialisations of BuiltClass inherit. A hook left at its default
// is passed on to the registry as null.
template <class T, ClassHookFunction Initialize = nullptr, ClassHookFunction Cleanup = nullptr>
struct BuiltAs
{
    static constexpr bool kBuilt = true;
    using Type = T;
    static constexpr ClassHookFunction kInitialize = Initialize;
    static constexpr ClassHookFunction kCleanup = Cleanup;
};

// Object has to stay among the built classes: it is the root where every NearestBuiltAncestor walk
// can stop, and its base id of -1 has no row to go on to.
template <>
struct BuiltClass<0> : BuiltAs<Object>
{
};

// The only specialisation here with hooks of its own. They create and free the active game object
// lists.
template <>
struct BuiltClass<1> : BuiltAs<Vorla::GameObject, &Vorla::GameObject::InitializeClass, &Vorla::GameObject::CleanupClass>
{
};

template <>
struct BuiltClass<2> : BuiltAs<Vorla::Component>
{
};

template <>
struct BuiltClass<3> : BuiltAs<LevelGameManager>
{
};

template <>
struct BuiltClass<6> : BuiltAs<GlobalGameManager>
{
};

template <>
struct BuiltClass<9> : BuiltAs<GameManager>
{
};

template <>
struct BuiltClass<18> : BuiltAs<EditorExtension>
{
};

template <>
struct BuiltClass<130> : BuiltAs<NamedObject>
{
};

// Climbs the base ids until it meets a built class and returns that id. For RectTransform, 224 is
// not built and neither is its base 4, but the next base, 2, is, so the answer is 2. A built class
// answers with itself.
template <int32_t ClassID>
constexpr int32_t NearestBuiltAncestor()
{
    // It has to be if constexpr: the discarded branch is not instantiated, which is what ends the
    // recursion.
    if constexpr (BuiltClass<ClassID>::kBuilt)
    {
        return ClassID;
    }
    else
    {
        return NearestBuiltAncestor<InfoOf(ClassID).baseClassID>();
    }
}

// A class counts as derived from itself. For Cubemap and base 27 the walk goes 89, 28, 27 and
// succeeds; a walk that gets to Object's base id of -1 leaves the loop and answers false.
template <int32_t ClassID>
constexpr bool DerivesInTable(int32_t baseClassID)
{
    for (int32_t id = ClassID; id >= 0; id = InfoOf(id).baseClassID)
    {
        if (id == baseClassID)
        {
            return true;
        }
    }
    return false;
}

// The classes whose object references the unused-asset collector does not follow.
template <int32_t ClassID>
constexpr bool kReferencesNotFollowed = ClassID == 78 || ClassID == 43 || ClassID == 142 || ClassID == 150 ||
                                        ClassID == 147 || ClassID == 115 || ClassID == 149 ||
                                        (DerivesInTable<ClassID>(27) && ClassID != 186);

// Answers the class's id so that registration, derivation tests and look-ups treat it as that class.
template <int32_t ClassID>
class PlaceholderObject final : public BuiltClass<NearestBuiltAncestor<ClassID>()>::Type
{
    using Base = typename BuiltClass<NearestBuiltAncestor<ClassID>()>::Type;

public:
    explicit PlaceholderObject(MemLabelIdentifier label)
        : Base(label)
    {
    }

    int32_t ClassIDOfInstance() const override { return ClassID; }

    // Fixed per class at compile time. Class 28 answers true because it derives from 27; 186
    // derives from 27 as well but is excepted.
    bool ClassQueryA() const override { return kReferencesNotFollowed<ClassID>; }

    bool ClassQueryB() const override { return ClassID == 114; }
};

// Factory of the abstract classes: the record holds a callable function, and asking it for an
// instance yields null.
Object* ProduceNothing(MemLabelIdentifier, int32_t)
{
    return nullptr;
}

// Zero-initialised before any static initialiser runs.
constinit ClassImplementation g_Implementations[kClassIDLimit] = {};

void RegisterEngineClass(int32_t classID, ObjectFactory ownFactory, int32_t ownSize)
{
    const EngineClassInfo& info = InfoOf(classID);
    // The base's record has to exist before the derived one is added. The base's register hook
    // repeats this step one level up, so registering 28 first brings in 0, 18, 130 and 27 as far
    // as they are missing. The test for a record keeps a base that is already there from being
    // registered again from here.
    if (info.baseClassID >= 0 && FindClassRecord(info.baseClassID) == nullptr)
    {
        // The base's hooks are found only if they were installed earlier, which is why
        // RegisterAllEngineClasses fills in every row before registration starts.
        const ClassLifecycleHooks* baseHooks = FindClassHooks(info.baseClassID);
        if (baseHooks != nullptr && baseHooks->registerClass != nullptr)
        {
            baseHooks->registerClass();
        }
    }
    const ClassImplementation& implementation = g_Implementations[classID];
    ObjectFactory factory = ownFactory;
    int32_t size = ownSize;
    // Factory and size change together, because the size has to describe the type that the factory
    // constructs. An implementation with hooks alone leaves both as passed in.
    if (implementation.factory != nullptr)
    {
        factory = implementation.factory;
        size = implementation.instanceSize;
    }
    // The abstract flag stays the table's, even when a module supplied the factory.
    RegisterObjectClass(classID, info.baseClassID, info.name, size, factory, info.isAbstract);
}

// The hook type takes no arguments, so each class id gets its own instantiation with the id built
// in. The branches choose the default factory and size for RegisterEngineClass.
template <int32_t ClassID>
void RegisterEngineClassHook()
{
    constexpr const EngineClassInfo& info = InfoOf(ClassID);
    // Tested before the abstract case because Object is abstract too and would otherwise get
    // ProduceNothing; it is registered with no factory at all.
    if constexpr (ClassID == 0)
    {
        RegisterEngineClass(ClassID, nullptr, sizeof(Object));
    }
    else if constexpr (info.isAbstract)
    {
        RegisterEngineClass(ClassID, &ProduceNothing, sizeof(PlaceholderObject<ClassID>));
    }
    else if constexpr (BuiltClass<ClassID>::kBuilt)
    {
        using Type = typename BuiltClass<ClassID>::Type;
        RegisterEngineClass(ClassID, &ProduceObject<Type>, sizeof(Type));
    }
    else
    {
        RegisterEngineClass(ClassID, &ProduceObject<PlaceholderObject<ClassID>>, sizeof(PlaceholderObject<ClassID>));
    }
}

// Expands to one function per table row, in row order, so that kRegisterHooks[row] belongs to
// kEngineClasses[row].
template <size_t... Rows>
constexpr std::array<ClassHookFunction, kEngineClassCount> MakeRegisterHooks(std::index_sequence<Rows...>)
{
    return {&RegisterEngineClassHook<kEngineClasses[Rows].classID>...};
}

constexpr std::array<ClassHookFunction, kEngineClassCount> kRegisterHooks =
    MakeRegisterHooks(std::make_index_sequence<kEngineClassCount>());

// Indexed by class id, unlike the hook arrays, which go by row; ids without a row stay false. It
// lets run-time code ask what BuiltClass can answer only for a constant.
template <size_t... Rows>
constexpr std::array<bool, kClassIDLimit> MakeBuiltHere(std::index_sequence<Rows...>)
{
    std::array<bool, kClassIDLimit> built{};
    ((built[kEngineClasses[Rows].classID] = BuiltClass<kEngineClasses[Rows].classID>::kBuilt), ...);
    return built;
}

constexpr std::array<bool, kClassIDLimit> kBuiltHere = MakeBuiltHere(std::make_index_sequence<kEngineClassCount>());

// The register hook is left null because RegisterAllEngineClasses takes it from kRegisterHooks. A
// class not built here gets an empty set.
template <int32_t ClassID>
constexpr ClassLifecycleHooks BuiltHooks()
{
    if constexpr (BuiltClass<ClassID>::kBuilt)
    {
        return ClassLifecycleHooks{nullptr, BuiltClass<ClassID>::kInitialize, nullptr, BuiltClass<ClassID>::kCleanup};
    }
    else
    {
        return ClassLifecycleHooks{};
    }
}

template <size_t... Rows>
constexpr std::array<ClassLifecycleHooks, kEngineClassCount> MakeBuiltHooks(std::index_sequence<Rows...>)
{
    return {BuiltHooks<kEngineClasses[Rows].classID>()...};
}

// The hooks of the classes built here, by row.
constexpr std::array<ClassLifecycleHooks, kEngineClassCount> kBuiltHooks =
    MakeBuiltHooks(std::make_index_sequence<kEngineClassCount>());
} // namespace

// The span refers to the static table, so it stays valid for the life of the program.
std::span<const EngineClassInfo> GetEngineClassTable()
{
    return std::span<const EngineClassInfo>(kEngineClasses, kEngineClassCount);
}

// The range is tested before kRowOfClass is read, so a caller may pass any integer: -5 gives null
// by the range test and 7 by its row of -1.
const EngineClassInfo* FindEngineClassInfo(int32_t classID)
{
    if (classID < 0 || classID >= kClassIDLimit || kRowOfClass[classID] < 0)
    {
        return nullptr;
    }
    return &kEngineClasses[kRowOfClass[classID]];
}

// An id outside the array is dropped without a report. The call only stores: the registry learns
// of it when RegisterAllEngineClasses and the register hooks read the array, so a factory stored
// after they have run leaves the class record as it was.
void RegisterClassImplementation(int32_t classID, const ClassImplementation& implementation)
{
    if (classID < 0 || classID >= kClassIDLimit)
    {
        return;
    }
    // Two modules may each give part of a class (one its factory, another a hook), registering in
    // either order: what a registration leaves empty keeps the earlier value.
    ClassImplementation& stored = g_Implementations[classID];
    // The size is taken only along with a factory, so a registration of hooks alone cannot
    // overwrite the size that belongs to an earlier factory.
    if (implementation.factory != nullptr)
    {
        stored.factory = implementation.factory;
        stored.instanceSize = implementation.instanceSize;
    }
    if (implementation.initialize != nullptr)
    {
        stored.initialize = implementation.initialize;
    }
    if (implementation.postInitialize != nullptr)
    {
        stored.postInitialize = implementation.postInitialize;
    }
    if (implementation.cleanup != nullptr)
    {
        stored.cleanup = implementation.cleanup;
    }
}

bool IsPlaceholderClass(int32_t classID)
{
    const EngineClassInfo* info = FindEngineClassInfo(classID);
    // The null test comes first because it also proves that the id lies within g_Implementations.
    // A module that gave only hooks leaves the factory null, so its class still counts as a
    // placeholder. Abstract classes do not, having no instances to stand in for.
    if (info == nullptr || info->isAbstract || g_Implementations[classID].factory != nullptr)
    {
        return false;
    }
    return !kBuiltHere[classID];
}

// Gives each row its register hook from kRegisterHooks and the other hooks from one of two
// sources, the module's registration or the classes built here. No class is registered yet when
// this returns.
void RegisterAllEngineClasses()
{
    for (size_t row = 0; row < kEngineClassCount; ++row)
    {
        const ClassImplementation& implementation = g_Implementations[kEngineClasses[row].classID];
        // A module may hang only hooks on a class it does not build yet; its stand-in still serves.
        if (implementation.factory != nullptr || implementation.initialize != nullptr ||
            implementation.postInitialize != nullptr || implementation.cleanup != nullptr)
        {
            // The module's hooks replace the built ones as a set, not entry by entry: an entry the
            // module left null is installed as null even if the class has a built hook for it.
            RegisterClassHooks(kEngineClasses[row].classID, kRegisterHooks[row], implementation.initialize,
                               implementation.postInitialize, implementation.cleanup);
        }
        else
        {
            const ClassLifecycleHooks& built = kBuiltHooks[row];
            RegisterClassHooks(kEngineClasses[row].classID, kRegisterHooks[row], built.initialize, built.postInitialize,
                               built.cleanup);
        }
    }
}

void StartEngineClasses()
{
    // The hooks of all rows go in first, because RunClassRegistration runs the register hooks and
    // these may call the register hooks of their base classes.
    RegisterAllEngineClasses();
    RunClassRegistration();
    AssignMessageIDs();
    RunClassInitHooks();
    RunClassPostInitHooks();
    BuildMessageDispatch();
}
