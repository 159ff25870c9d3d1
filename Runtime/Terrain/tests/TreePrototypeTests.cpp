// The tree database's run-time prototypes over prefabs built here and marked as assets: what each
// kind of prefab becomes, the reports of the ones that cannot be trees, the material copies and
// their billboard materials; and the check that clamps positions and drops trees of missing
// prototypes, and the placement matrix.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ManagerSlots.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/Renderers/Billboard/BillboardRenderer.h"
#include "Runtime/Renderers/LOD/LODGroup.h"
#include "Runtime/Renderers/Mesh/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Testing/TestReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace
{
struct TreeReport
{
    std::string message;
    // The report mode given to the hook, compared with kReportError or kReportWarning.
    int32_t mode;
};

// A global because the hooks are plain functions that carry no object. All recorders share it, so
// only one should live at a time, and its reports stay readable until the next one is constructed.
std::vector<TreeReport> g_TreeReports;

// Records every report while it lives and keeps them off the console. Materials made without a
// shader ask for the error shader, which these tests do not load: those reports are left out.
class TreeReportRecorder
{
public:
    TreeReportRecorder()
    {
        g_TreeReports.clear();
        SetPreFormatHook(&Record);
        SetConsoleHook(&Quiet);
    }

    // The hooks are cleared, not set back to earlier ones, so a recorder nested in another would
    // end the outer one's recording as well.
    ~TreeReportRecorder()
    {
        SetPreFormatHook(nullptr);
        SetConsoleHook(nullptr);
    }

    TreeReportRecorder(const TreeReportRecorder&) = delete;
    TreeReportRecorder& operator=(const TreeReportRecorder&) = delete;

private:
    static void Record(const char* message, LabelledString<kMemString>&, LabelledString<kMemString>&, int32_t,
                       LabelledString<kMemString>&, int32_t&, int32_t mode)
    {
        // The hook sees the message before it is formatted, so comparing its beginning is enough
        // to recognise the error shader's report.
        if (std::string_view(message).starts_with("The resource "))
        {
            return;
        }
        g_TreeReports.push_back(TreeReport{message, mode});
    }

    static bool Quiet(int, const char*, va_list) { return false; }
};

FastPropertyName TreePropertyName(const char* name)
{
    return FastPropertyName(name);
}

using Prototype = TreeDatabase::Prototype;

// Checks that a refused prefab leaves nothing behind: ids are 0, lists are empty and measures are
// at their defaults. Refresh passes a bend of 0.75 unless told otherwise, so the 0 expected for
// the bend factor shows that not even the authored value is taken over.
void ExpectUnusable(const Prototype& p)
{
    EXPECT_EQ(p.kind, Prototype::kUnusable);
    EXPECT_EQ(p.prefab, 0);
    EXPECT_EQ(p.lodGroup, 0);
    EXPECT_EQ(p.billboardRenderer, 0);
    EXPECT_EQ(p.mesh, 0);
    EXPECT_TRUE(p.materialCopies.empty());
    EXPECT_TRUE(p.billboardMaterials.empty());
    EXPECT_TRUE(p.materialColors.empty());
    EXPECT_TRUE(p.halfOverCutoff.empty());
    EXPECT_EQ(p.height, 1.0f);
    EXPECT_EQ(p.top, 1.0f);
    EXPECT_EQ(p.width, 1.0f);
    EXPECT_EQ(p.aspect, 1.0f);
    EXPECT_EQ(p.bendFactor, 0.0f);
}

// Sets up a recording device, the shader system, a script mapper of its own and three shaders,
// then a TerrainData whose tree database is under test. The helpers build prefabs from loose
// objects and put everything into two lists that TearDown empties.
class TreePrototypeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = std::make_unique<ShaderTestBuilder::ShaderTestDevice>();
        Prismark::InitializeGlobals();
        // The mapper slot is global, so the earlier occupant is remembered and put back in
        // TearDown.
        m_PreviousMapper = GetManagerBySlot(kScriptMapperSlot);
        m_Mapper = static_cast<ScriptMapper*>(CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemBaseObject));
        SetManagerBySlot(kScriptMapperSlot, m_Mapper);
        // The imposter first: the tree shader's build looks its dependency up.
        m_Imposter =
            AddShader("Test/Imposter", "Shader \"Test/Imposter\" { Properties { _Color (\"c\", Color) = (1, "
                                       "1, 1, 1) _HalfOverCutoff (\"h\", Float) = 1 } SubShader { Pass { } } }");
        // The Dependency entry is what gives tree materials their billboard shader. Both _Color
        // and _Cutoff exist here, so a material made with this shader can pass its own values on
        // to the billboard.
        m_TreeShader = AddShader("Test/Tree", "Shader \"Test/Tree\" { Properties { _Color (\"c\", Color) = (1, 1, 1, "
                                              "1) _Cutoff (\"a\", Float) = 0.5 } SubShader { Pass { } } Dependency "
                                              "\"BillboardShader\" = \"Test/Imposter\" }");
        // Has no properties and no billboard dependency, which makes it the case where the
        // prototype must fall back to defaults and warn.
        m_PlainShader = AddShader("Test/Plain", "Shader \"Test/Plain\" { SubShader { Pass { } } }");
        m_Data = static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));
    }

    void TearDown() override
    {
        // The data goes first, because its prototypes refer to the prefabs, materials and shaders
        // that are destroyed after it.
        DeleteObjectNow(m_Data);
        for (Vorla::GameObject* object : m_GameObjects)
        {
            DestroyObjectChecked(object, true);
        }
        // The list runs from front to back. Materials and meshes were inserted at the front and
        // shaders appended at the back, so each material is gone before the shader it uses.
        for (Object* object : m_Objects)
        {
            DeleteObjectNow(object);
        }
        // The slot is given back before the fixture's mapper is deleted, so it does not point at a
        // freed object. Shader clean-up and the device follow last, in the reverse of the order of
        // SetUp.
        SetManagerBySlot(kScriptMapperSlot, m_PreviousMapper);
        DeleteObjectNow(m_Mapper);
        Shader::CleanupPrismark();
        m_Device.reset();
    }

    Shader* AddShader(const char* name, const std::string& text)
    {
        auto* shader = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        // Any report while the script is read fails the test here, so a broken shader text shows
        // up at its source and not later as an odd prototype.
        const std::string log = CaptureReports([&] { shader->SetScript(EngineString(text.c_str())); });
        EXPECT_EQ(log, "") << text;
        // Registering the name lets a later shader's Dependency entry find this one. For that
        // reason a shader must be added before those that depend on it.
        m_Mapper->AddShader(shader->GetInstanceID(), EngineString(name));
        m_Objects.push_back(shader);
        return shader;
    }

    Material& NewMaterial(Shader* shader)
    {
        Material* material = Material::CreateWithShader(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        return *material;
    }

    // A mesh whose bounds are exactly the box.
    Mesh& NewMesh(const AABB& box)
    {
        auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemBaseObject));
        // Two vertices at opposite corners are enough: bounds computed from them equal the box
        // that is also set directly, so the result is the same whichever of the two is used.
        const Vector3f corners[2] = {box.GetMin(), box.GetMax()};
        mesh->SetVertices(corners, 2);
        mesh->SetBounds(box);
        m_Objects.insert(m_Objects.begin(), mesh);
        return *mesh;
    }

    // A prefab as stored in an asset file unless `asset` is false.
    Vorla::GameObject& NewObject(const char* name, std::initializer_list<const char*> components, bool asset = true)
    {
        Vorla::GameObject& object = CreateGameObjectWithComponents(name, "Transform", nullptr);
        for (const char* component : components)
        {
            AddComponentByName(object, component);
        }
        // The bit is all that makes the object count as an asset here; no asset file exists. It is
        // set last, after the components have been added.
        object.SetPersistentBit(asset);
        m_GameObjects.push_back(&object);
        return object;
    }

    static void AddComponentByName(Vorla::GameObject& object, const char* component);

    // The result of the lookup is dereferenced without a check, so the object must have a
    // component derived from Renderer.
    static Renderer& RendererOf(Vorla::GameObject& object)
    {
        return *static_cast<Renderer*>(object.FindComponentDerivedFrom(Renderer::kClassID));
    }

    // The count is set first so that each index exists when it is filled. The ids are stored
    // without being looked up, which lets a test name a material that does not exist. An empty
    // list leaves the renderer with no materials.
    static void SetMaterials(Renderer& renderer, std::initializer_list<int32_t> ids)
    {
        renderer.SetMaterialCount(int32_t(ids.size()));
        int32_t i = 0;
        for (int32_t id : ids)
        {
            renderer.SetMaterial(i++, PPtr<Material>(id));
        }
    }

    // A mesh tree: mesh filter and renderer with the given materials.
    Vorla::GameObject& NewMeshTree(const char* name, const AABB& box, std::initializer_list<int32_t> materials)
    {
        Vorla::GameObject& object = NewObject(name, {"MeshFilter", "MeshRenderer"});
        static_cast<MeshFilter*>(object.FindComponentOfExactClass(MeshFilter::kClassID))
            ->SetSharedMesh(PPtr<Mesh>(NewMesh(box).GetInstanceID()));
        SetMaterials(RendererOf(object), materials);
        return object;
    }

    // An LOD prefab whose levels hold the given renderers.
    Vorla::GameObject& NewLODTree(const char* name, const std::vector<std::vector<Renderer*>>& levels)
    {
        Vorla::GameObject& object = NewObject(name, {"LODGroup"});
        auto* group = static_cast<LODGroup*>(object.FindComponentOfExactClass(LODGroup::kClassID));
        group->GetLODs().resize(levels.size());
        for (size_t level = 0; level < levels.size(); ++level)
        {
            for (Renderer* renderer : levels[level])
            {
                LODRenderer entry;
                // A null renderer becomes an id that no loaded object is expected to have. That is
                // how a test describes a level whose renderer has been destroyed.
                entry.renderer = PPtr<Renderer>(renderer != nullptr ? renderer->GetInstanceID() : 12345678);
                group->GetLODs()[level].renderers.push_back(entry);
            }
        }
        return object;
    }

    // Makes a part as an object of its own, not as a child of the LOD prefab; the group reaches it
    // by id alone. Without materials the renderer keeps the count it was created with.
    Renderer& NewRenderer(const char* kind, std::initializer_list<int32_t> materials = {})
    {
        Vorla::GameObject& object = NewObject("Part", {kind});
        Renderer& renderer = RendererOf(object);
        if (materials.size() != 0)
        {
            SetMaterials(renderer, materials);
        }
        return renderer;
    }

    // The database's first prototype set from the prefab through the data's refresh.
    const Prototype& Refresh(int32_t prefab, float bend = 0.75f)
    {
        TreeDatabase& trees = m_Data->GetTreeDatabase();
        // The single entry replaces all earlier ones, so the prototype under test is always at
        // index 0. The returned reference points into a list that the next call rebuilds, so it
        // must be read before calling Refresh again.
        trees.m_TreePrototypes.assign(1, TreePrototype{PPtr<Vorla::GameObject>(prefab), bend});
        trees.RefreshPrototypes();
        return trees.m_Prototypes.at(0);
    }

    std::unique_ptr<ShaderTestBuilder::ShaderTestDevice> m_Device;
    GameManager* m_PreviousMapper = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Imposter = nullptr;
    Shader* m_TreeShader = nullptr;
    Shader* m_PlainShader = nullptr;
    TerrainData* m_Data = nullptr;
    std::vector<Vorla::GameObject*> m_GameObjects;
    std::vector<Object*> m_Objects;
};

void TreePrototypeTest::AddComponentByName(Vorla::GameObject& object, const char* component)
{
    EngineString error;
    EXPECT_NE(::AddComponentByName(object, component, &error), nullptr) << component << ": " << error.c_str();
}
} // namespace

TEST_F(TreePrototypeTest, PrefabsThatCannotBeTreesAreReportedAndLeaveAnUnusablePrototype)
{
    const AABB box(Vector3f(0, 1, 0), Vector3f(1, 1, 1));

    struct Case
    {
        const char* what;
        // A function and not an id, so each prefab is built only when its row runs and not while
        // the table is being set up.
        std::function<int32_t()> prefab;
        std::string message;
        int32_t mode;
    };

    const Case cases[] = {
        {"empty reference", [] { return 0; }, "A tree couldn't be loaded because the prefab is missing.", kReportError},
        {"scene object",
         [&]
         {
             Vorla::GameObject& object = NewMeshTree("Oak", box, {NewMaterial(m_TreeShader).GetInstanceID()});
             // NewMeshTree marks the object as an asset, so the bit is taken back. The tree is
             // valid in every other respect, which leaves this as the only reason to refuse it.
             object.SetPersistentBit(false);
             return object.GetInstanceID();
         },
         "Tree 'Oak' couldn't be selected because it is not an asset.", kReportError},
        {"no material", [&] { return NewMeshTree("Ash", box, {}).GetInstanceID(); },
         "The tree Ash couldn't be instanced because it has no material.", kReportWarning},
        {"missing material",
         [&] {
             // The first material exists and the second id refers to nothing: one bad entry is
             // enough to refuse the whole tree.
             return NewMeshTree("Elm", box, {NewMaterial(m_TreeShader).GetInstanceID(), 987654}).GetInstanceID();
         },
         "The tree Elm couldn't be instanced because one of the materials is missing.", kReportWarning},
        {"no mesh pair and no group", [&] { return NewObject("Fir", {"MeshRenderer"}).GetInstanceID(); },
         "The tree Fir couldn't be instanced because the prefab contains no valid mesh renderer.", kReportWarning},
        {"billboard before the last level",
         [&]
         {
             // The billboard is in level 0 of two. In the last level it would be accepted, even
             // next to a mesh, as the Birch prefab further down shows.
             Renderer& billboard = NewRenderer("BillboardRenderer");
             Renderer& mesh = NewRenderer("MeshRenderer", {NewMaterial(m_TreeShader).GetInstanceID()});
             return NewLODTree("Yew", {{&billboard}, {&mesh}}).GetInstanceID();
         },
         "The tree Yew couldn't be instanced because billboard can only appear as the last LOD.", kReportWarning},
        {"another renderer kind",
         [&]
         {
             Renderer& mesh = NewRenderer("MeshRenderer", {NewMaterial(m_TreeShader).GetInstanceID()});
             // The level also holds a valid mesh renderer, so one renderer of another kind is
             // enough to refuse the tree.
             Renderer& line = NewRenderer("LineRenderer");
             return NewLODTree("Box", {{&mesh, &line}}).GetInstanceID();
         },
         "The tree Box couldn't be instanced because one of its LODs contains renderer of type other than "
         "MeshRenderer and BillboardRenderer.",
         kReportWarning},
        {"a level renderer that is gone", [&] { return NewLODTree("Gum", {{nullptr}}).GetInstanceID(); },
         "The tree Gum couldn't be instanced because one of its LODs contains renderer of type other than "
         "MeshRenderer and BillboardRenderer.",
         kReportWarning},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The prefab is built before the recorder exists, so reports made while building it are
        // not counted as those of the refresh.
        const int32_t prefab = c.prefab();
        TreeReportRecorder recorder;
        const Prototype& prototype = Refresh(prefab);
        // Exactly one report is expected, so the refresh must stop at the first problem it finds
        // with a prefab.
        ASSERT_EQ(g_TreeReports.size(), 1u);
        EXPECT_EQ(g_TreeReports[0].message, c.message);
        EXPECT_EQ(g_TreeReports[0].mode, c.mode);
        ExpectUnusable(prototype);
    }
}

TEST_F(TreePrototypeTest, AMeshTreeIsMeasuredFromItsMeshAndGetsItsMaterialCopies)
{
    Material& leaves = NewMaterial(m_TreeShader);
    leaves.SetColor(TreePropertyName("_Color"), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    leaves.SetFloat(TreePropertyName("_Cutoff"), 0.25f);
    // This material has neither a colour nor a cutoff, so the second entries of the prototype's
    // lists show the defaults: white and 1.
    Material& bark = NewMaterial(m_PlainShader);
    // Centre (1, 2, 0.5), extent (0.5, 2, 1): the widest reach is 1.5 along x.
    const AABB box(Vector3f(1.0f, 2.0f, 0.5f), Vector3f(0.5f, 2.0f, 1.0f));
    // The order of the ids matters, since the prototype's four material lists are indexed by
    // material slot: 0 is the leaves, 1 the bark.
    Vorla::GameObject& prefab = NewMeshTree("Pine", box, {leaves.GetInstanceID(), bark.GetInstanceID()});

    TreeReportRecorder recorder;
    const Prototype& p = Refresh(prefab.GetInstanceID(), 0.75f);
    // The plain shader has no billboard shader: a warning, and the tree is still drawn.
    ASSERT_EQ(g_TreeReports.size(), 1u);
    EXPECT_EQ(g_TreeReports[0].message, "The tree Pine must use the Nature/Soft Occlusion shader. Otherwise "
                                        "billboarding/lighting will not work correctly.");
    EXPECT_EQ(g_TreeReports[0].mode, kReportWarning);

    EXPECT_EQ(p.kind, Prototype::kMeshTree);
    EXPECT_EQ(p.prefab, prefab.GetInstanceID());
    EXPECT_NE(p.mesh, 0);
    // The top is the centre's height plus the extent, 2 + 2 = 4. The box stands on y 0, so its
    // full height is 4 as well.
    EXPECT_FLOAT_EQ(p.top, 4.0f);
    EXPECT_FLOAT_EQ(p.height, 4.0f);
    EXPECT_FLOAT_EQ(p.width, 1.9f * 1.5f);
    // The width is 1.9 * 1.5 = 2.85, and divided by the height of 4 this gives an aspect of
    // 0.7125.
    EXPECT_FLOAT_EQ(p.aspect, 1.9f * 1.5f / 4.0f);
    EXPECT_EQ(p.bendFactor, 0.75f);
    EXPECT_EQ(p.bounds.m_Center, box.m_Center);

    ASSERT_EQ(p.materialCopies.size(), 2u);
    // The value is 0.5 divided by the cutoff, so 0.5 / 0.25 = 2. The tree shader's default cutoff
    // of 0.5 would give 1, which is also what a material without a cutoff gets.
    EXPECT_FLOAT_EQ(p.halfOverCutoff[0], 2.0f);
    EXPECT_EQ(p.halfOverCutoff[1], 1.0f);
    EXPECT_EQ(p.materialColors[0], ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(p.materialColors[1], ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    for (size_t i = 0; i < 2; ++i)
    {
        // The ids are resolved among the loaded objects, so this also proves that the copies exist
        // and are materials.
        auto* copy = dynamic_cast<Material*>(FindLoadedObject(p.materialCopies[i].GetInstanceID()));
        auto* billboard = dynamic_cast<Material*>(FindLoadedObject(p.billboardMaterials[i].GetInstanceID()));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(billboard, nullptr);
        EXPECT_EQ(copy->GetHideFlags(), 61u);
        EXPECT_EQ(billboard->GetHideFlags(), 61u);
        EXPECT_EQ(copy->GetShader(), i == 0 ? m_TreeShader : m_PlainShader);
    }
    // The billboard material is made with the dependency's shader and receives the colour and the
    // computed value from the source material. The bark has no such dependency, so its billboard
    // material uses the bark's own shader.
    auto* imposter = static_cast<Material*>(FindLoadedObject(p.billboardMaterials[0].GetInstanceID()));
    EXPECT_EQ(imposter->GetShader(), m_Imposter);
    EXPECT_EQ(imposter->GetColor(TreePropertyName("_Color")), ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(imposter->GetFloat(TreePropertyName("_HalfOverCutoff")), 2.0f);
    EXPECT_EQ(static_cast<Material*>(FindLoadedObject(p.billboardMaterials[1].GetInstanceID()))->GetShader(),
              m_PlainShader);

    // A copy made again replaces the old one, which is destroyed.
    Prototype& writable = m_Data->GetTreeDatabase().m_Prototypes[0];
    // The ids are noted beforehand, because SetMaterial overwrites both entries and the old
    // objects could no longer be looked up.
    const int32_t oldCopy = writable.materialCopies[0].GetInstanceID();
    const int32_t oldBillboard = writable.billboardMaterials[0].GetInstanceID();
    EXPECT_TRUE(writable.SetMaterial(0, leaves));
    EXPECT_EQ(FindLoadedObject(oldCopy), nullptr);
    EXPECT_EQ(FindLoadedObject(oldBillboard), nullptr);
    EXPECT_TRUE(writable.SetMaterial(7, leaves)) << "an index outside the arrays is ignored";

    // A cutoff of zero, below zero or not a number keeps every texel with any alpha; above one none.
    const struct
    {
        float cutoff;
        float half;
    } cutoffs[] = {{0.0f, 128.0f}, {-1.0f, 128.0f}, {std::nanf(""), 128.0f}, {1.0f / 512.0f, 128.0f}, {2.0f, 0.25f}};

    for (const auto& c : cutoffs)
    {
        SCOPED_TRACE(c.cutoff);
        // The source material is changed first, and SetMaterial then reads the cutoff from it.
        // Changing the source alone does not update copies made earlier.
        leaves.SetFloat(TreePropertyName("_Cutoff"), c.cutoff);
        EXPECT_TRUE(writable.SetMaterial(0, leaves));
        EXPECT_EQ(writable.halfOverCutoff[0], c.half);
        // The id is read again in every round, because each SetMaterial call destroys the previous
        // billboard material and makes a new one.
        auto* made = static_cast<Material*>(FindLoadedObject(writable.billboardMaterials[0].GetInstanceID()));
        EXPECT_EQ(made->GetFloat(TreePropertyName("_HalfOverCutoff")), c.half);
    }

    // Clean-up leaves no copy alive.
    std::vector<int32_t> owned;
    for (const auto* list : {&writable.materialCopies, &writable.billboardMaterials})
    {
        for (const PPtr<Material>& material : *list)
        {
            owned.push_back(material.GetInstanceID());
        }
    }
    m_Data->GetTreeDatabase().Cleanup();
    for (int32_t id : owned)
    {
        EXPECT_EQ(FindLoadedObject(id), nullptr);
    }
}

TEST_F(TreePrototypeTest, AFlatMeshTreeIsDrawnSquare)
{
    Vorla::GameObject& prefab =
        NewMeshTree("Moss", AABB(Vector3f(0, 0, 0), Vector3f(2, 0, 2)), {NewMaterial(m_TreeShader).GetInstanceID()});
    const Prototype& p = Refresh(prefab.GetInstanceID());
    EXPECT_EQ(p.kind, Prototype::kMeshTree);
    EXPECT_EQ(p.height, 0.0f);
    EXPECT_EQ(p.aspect, 1.0f);
}

TEST_F(TreePrototypeTest, AnLODTreeRecordsTheLastBillboardOfItsLastLevel)
{
    const int32_t material = NewMaterial(m_TreeShader).GetInstanceID();
    Renderer& near = NewRenderer("MeshRenderer", {material});
    Renderer& far = NewRenderer("MeshRenderer", {material});
    Renderer& first = NewRenderer("BillboardRenderer");
    Renderer& second = NewRenderer("BillboardRenderer");
    // Birch has two billboards after a mesh in its last level, and the later one is recorded.
    // Alder has none, which is also valid: the prototype stays an LOD tree with billboard id 0.
    Vorla::GameObject& withBillboards = NewLODTree("Birch", {{&near}, {&far, &first, &second}});
    Vorla::GameObject& without = NewLODTree("Alder", {{&near}, {&far}});

    TreeReportRecorder recorder;
    const Prototype& p = Refresh(withBillboards.GetInstanceID());
    // These checks on Birch come before the next Refresh, which rebuilds the list that p refers
    // to.
    EXPECT_EQ(p.kind, Prototype::kLODTree);
    EXPECT_EQ(p.lodGroup, withBillboards.FindComponentOfExactClass(LODGroup::kClassID)->GetInstanceID());
    EXPECT_EQ(p.billboardRenderer, second.GetInstanceID());
    EXPECT_EQ(Refresh(without.GetInstanceID()).billboardRenderer, 0);
    EXPECT_EQ(Refresh(without.GetInstanceID()).kind, Prototype::kLODTree);
    EXPECT_TRUE(g_TreeReports.empty());
}

TEST_F(TreePrototypeTest, RefreshingTellsTheDataUsersOnceThatEverythingChanged)
{
    // Static because the handler is a plain function pointer, so its lambda cannot capture a
    // local. A static keeps its content if the test is repeated in one process, hence the clear.
    static std::vector<int32_t> s_Flags;
    s_Flags.clear();
    // Built as a scene object and not as an asset, since it stands for a terrain that uses the
    // data.
    Vorla::GameObject& user = NewObject("Terrain", {"Terrain"}, false);
    m_Data->AddUser(&user);
    const TerrainChangeHandler previous =
        SetTerrainChangeHandler(Terrain::kClassID, [](Vorla::Component&, int32_t flags) { s_Flags.push_back(flags); });
    {
        TreeReportRecorder recorder;
        // The prefab id is 0, so the refresh also reports a missing prefab, which the recorder
        // keeps quiet. The users are told of the change even though no usable prototype came out
        // of it.
        Refresh(0);
    }
    // The handler is registered for the class and not for this test, so the previous one is put
    // back before the result is checked.
    SetTerrainChangeHandler(Terrain::kClassID, previous);
    EXPECT_EQ(s_Flags, std::vector<int32_t>{TerrainChangedFlags::RebuildAll});
}

TEST(TreeDatabase, ValidationClampsPositionsAndDropsTreesOfMissingPrototypesInOrder)
{
    auto* data = static_cast<TerrainData*>(CreateObjectByClassID(TerrainData::kClassID, 0, kMemBaseObject));
    TreeDatabase& trees = data->GetTreeDatabase();
    trees.m_TreePrototypes.resize(2);
    // With two authored prototypes, only 0 and 1 are valid. Entries 0, 2 and 5 stay, and the other
    // four are dropped.
    const int32_t indices[] = {0, 7, 1, 7, 3, 1, -1};
    for (size_t i = 0; i < std::size(indices); ++i)
    {
        TreeInstance tree;
        tree.index = indices[i];
        // The width scale serves as a tag that holds the tree's original place. After the
        // validation the tags 0, 2 and 5 show which trees were kept and that their order did not
        // change.
        tree.widthScale = float(i);
        // Positions are limited to 0 to 1 on each axis: -0.5 becomes 0 and 2 becomes 1, while 0.25
        // stays as it is. The other trees have a z that is not a number, which must become 0.
        tree.position = i == 0 ? Vector3f(-0.5f, 2.0f, 0.25f) : Vector3f(0.5f, 0.5f, NAN);
        trees.m_Instances.push_back(tree);
    }

    TreeReportRecorder recorder;
    trees.ValidateTrees();
    ASSERT_EQ(trees.m_Instances.size(), 3u);
    EXPECT_EQ(trees.m_Instances[0].widthScale, 0.0f);
    EXPECT_EQ(trees.m_Instances[1].widthScale, 2.0f);
    EXPECT_EQ(trees.m_Instances[2].widthScale, 5.0f);
    EXPECT_EQ(trees.m_Instances[0].position, Vector3f(0.0f, 1.0f, 0.25f));
    EXPECT_EQ(trees.m_Instances[1].position.z, 0.0f) << "a position that is not a number lands at the edge";
    // There is one report for each bad index and not for each dropped tree: 7 occurs twice but is
    // reported once. The reports come in ascending order of index, not in the order of the trees.
    ASSERT_EQ(g_TreeReports.size(), 3u);
    EXPECT_EQ(g_TreeReports[0].message, "Tree removed: invalid prototype -1");
    EXPECT_EQ(g_TreeReports[1].message, "Tree removed: invalid prototype 3");
    EXPECT_EQ(g_TreeReports[2].message, "Tree removed: invalid prototype 7");
    for (const TreeReport& report : g_TreeReports)
    {
        EXPECT_EQ(report.mode, kReportError);
    }
    // Validation goes by the authored prototypes, while this lookup uses the run-time ones. No
    // refresh was made, so even a kept tree finds none.
    EXPECT_EQ(trees.FindPrototype(trees.m_Instances[0]), nullptr) << "no run-time prototypes were made";
    DeleteObjectNow(data);
}

TEST(TreeDatabase, AnInstanceMatrixTurnsOnlyLODTreesAndScalesByWidthAndHeight)
{
    TreeInstance tree;
    tree.widthScale = 2.0f;
    tree.heightScale = 3.0f;
    // The rotation is in radians. A quarter turn moves the x axis completely onto z, so a rotation
    // that was applied cannot be confused with one that was left out.
    tree.rotation = 0.5f * std::numbers::pi_v<float>;
    const Vector3f at(10.0f, 1.0f, -4.0f);
    for (int32_t kind : {TreeDatabase::Prototype::kMeshTree, TreeDatabase::Prototype::kLODTree})
    {
        SCOPED_TRACE(kind);
        TreeDatabase::Prototype prototype;
        prototype.kind = kind;
        const Matrix4x4f m = GetTreeInstanceMatrix(prototype, at, tree);
        // Subtracting the position from a transformed unit point leaves the scaled and turned
        // axis, so the checks below do not depend on where the tree stands.
        const Vector3f x = m.MultiplyPoint3(Vector3f(1, 0, 0));
        const Vector3f y = m.MultiplyPoint3(Vector3f(0, 1, 0));
        // The up axis is the same for both kinds: a turn about y does not move it, and the height
        // scale makes it 3 long.
        EXPECT_NEAR(y.x - at.x, 0.0f, 1e-5f);
        EXPECT_NEAR(y.y - at.y, 3.0f, 1e-5f);
        if (kind == TreeDatabase::Prototype::kLODTree)
        {
            // A quarter turn about world y takes +x to -z.
            EXPECT_NEAR(x.x - at.x, 0.0f, 1e-5f);
            EXPECT_NEAR(x.z - at.z, -2.0f, 1e-5f);
        }
        else
        {
            // The mesh tree has the same rotation set, but its matrix leaves it out: the x axis
            // keeps its direction and is only stretched to the width of 2.
            EXPECT_NEAR(x.x - at.x, 2.0f, 1e-5f);
            EXPECT_NEAR(x.z - at.z, 0.0f, 1e-5f);
        }
    }
}
