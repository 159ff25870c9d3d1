/*
 * Checks how components are added to a game object when scripts are involved: which scripts are
 * refused and with what text, how required types are pulled in, and how a single-inclusion class
 * blocks a second one. A fake scripting layer answers the engine's questions from plain
 * ScriptingClass records that each test fills in. The fixture installs that layer and makes one
 * owner named Hero, then undoes both after the test.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/ComponentCreation.h"
#include "Runtime/GameCode/ComponentScriptingHooks.h"
#include "Runtime/GameCode/DestroyObject.h"
#include "Runtime/GameCode/tests/GameCodeTestSupport.h"

#include <gtest/gtest.h>

using Vorla::Component;
using Vorla::GameObject;

// Script classes of the fake scripting layer are plain records.
struct ScriptingClass
{
    std::string name;
    // Null ends the chain that IsSubclassOrSame climbs.
    ScriptingClass* base = nullptr;
    ScriptAssetInfo info;
    // The class that may be present just once, handed out as it stands. Null means that nothing
    // limits this script.
    ScriptingClass* forbidding = nullptr;
    std::vector<RequiredScriptType> required;
};

namespace
{
// Answers from the records and remembers in `scripts` which class was set on which component, so
// that later questions about a component see what the engine stored earlier.
class FakeScripting final : public ComponentScriptingHooks
{
public:
    ScriptingClass* FindScriptClassByName(const char* name) override
    {
        // A class is found by name only if the test put it in `classes`. Records reached through
        // pointers, such as requirements, need no entry there.
        for (ScriptingClass* klass : classes)
        {
            if (klass->name == name)
            {
                return klass;
            }
        }
        return nullptr;
    }

    bool GetScriptAssetInfo(ScriptingClass* klass, ScriptAssetInfo& info) override
    {
        // Success is reported for every class, so a refusal in these tests comes from the status
        // and flags in the record.
        info = klass->info;
        return true;
    }

    const char* GetScriptClassName(ScriptingClass* klass) override { return klass->name.c_str(); }

    ScriptingClass* GetParentTypeDisallowingMultipleInclusion(ScriptingClass* klass) override
    {
        return klass->forbidding;
    }

    void GetRequiredComponents(ScriptingClass* klass, dynamic_array<RequiredScriptType>& out) override
    {
        for (const RequiredScriptType& type : klass->required)
        {
            out.push_back(type);
        }
    }

    ScriptingClass* GetScriptClassOfComponent(Component& component) override
    {
        // Looks up without inserting, so asking about an engine component doesn't leave a null
        // entry in the map.
        auto found = scripts.find(&component);
        return found != scripts.end() ? found->second : nullptr;
    }

    bool IsSubclassOrSame(ScriptingClass* klass, ScriptingClass* base) override
    {
        // The class itself counts as a match. For Derived with base Single the loop compares
        // Derived, then Single, and answers true at the second step.
        for (; klass != nullptr; klass = klass->base)
        {
            if (klass == base)
            {
                return true;
            }
        }
        return false;
    }

    void SetBehaviourScript(Component& component, ScriptingClass* klass) override { scripts[&component] = klass; }

    std::vector<ScriptingClass*> classes;
    std::map<Component*, ScriptingClass*> scripts;
};

ScriptingClass MakeScript(const char* name)
{
    // Status and editor flag keep their defaults, and tests change just what they are about.
    ScriptingClass klass;
    klass.name = name;
    klass.info.name = name;
    klass.info.className = name;
    return klass;
}

class ScriptComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks go in before the owner is made and point at a fixture member, so they must be
        // taken out again before the fixture goes away.
        SetComponentScriptingHooks(&m_Scripting);
        m_Owner = &MakeGameObject("Hero");
    }

    void TearDown() override
    {
        // The owner goes first, while hooks and hierarchy can still answer calls made during
        // destruction. The hierarchy is emptied last, so no pointer to a destroyed transform
        // reaches the next test.
        DestroyObjectChecked(m_Owner, true);
        SetComponentScriptingHooks(nullptr);
        GetFakeHierarchy().Clear();
    }

    FakeScripting m_Scripting;
    GameObject* m_Owner = nullptr;
};
} // namespace

TEST_F(ScriptComponentTest, ScriptStatusRefusals)
{
    struct Case
    {
        int32_t status;
        bool editor;
        const char* message;
    };

    // The two interface rows share a status and differ in the editor flag, which shows that the
    // flag picks the editor-folder text. The last row uses -2 to reach the text about deriving
    // from MonoBehaviour.
    const Case cases[] = {
        {kScriptNameMismatch, true,
         "Can't add script behaviour Mover. The scripts file name does not match the name of the class defined in "
         "the script!"},
        {kScriptInterface, true,
         "Can't add script behaviour Mover because it is an editor script. To attach a script it needs to be outside "
         "the 'Editor' folder."},
        {kScriptInterface, false, "Can't add script behaviour Mover. The script can't be an interface!"},
        {kScriptAbstract, false, "Can't add script behaviour Mover. The script class can't be abstract!"},
        {kScriptNotCompiled, false,
         "Script Mover has not finished compilation yet. Please wait until compilation of the script has finished "
         "and try again."},
        {kScriptGeneric, false, "Can't add script behaviour Mover. Generic MonoBehaviours are not supported!"},
        {-2, false, "Can't add script behaviour Mover. The script needs to derive from MonoBehaviour!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        ScriptingClass mover = MakeScript("Mover");
        mover.info.status = c.status;
        mover.info.isEditorScript = c.editor;
        EngineString error;
        EXPECT_EQ(AddComponentWithRequirements(*m_Owner, 114, &mover, error), nullptr);
        EXPECT_EQ(error, c.message);
        // The one component left is the Transform, so a refused script leaves nothing half added.
        EXPECT_EQ(m_Owner->GetComponentCount(), 1u);
    }
}

TEST_F(ScriptComponentTest, RequiredTypesAndSingleInclusion)
{
    ScriptingClass a = MakeScript("A");
    ScriptingClass b = MakeScript("B");
    ScriptingClass light = MakeScript("Light"); // the script class of the engine's Light
    // A needs B and a Light; B needs A: each is planned once.
    a.required = {{"VorlaEngine", "B", &b}, {"vorlaengine", "Light", &light}};
    b.required = {{"", "A", &a}};
    // Light is not listed, so it can't be found by script name and has to come from its
    // requirement entry.
    m_Scripting.classes = {&a, &b};

    EngineString error;
    Component* added = AddComponentByName(*m_Owner, "A", &error);
    ASSERT_NE(added, nullptr) << error;
    // 4 is the Transform, 108 the Light and the two 114s are the scripts A and B. The cycle
    // between A and B adds no third script.
    EXPECT_EQ(ComponentClasses(*m_Owner), (std::vector<int32_t>{4, 114, 108, 114}));
    EXPECT_EQ(m_Scripting.scripts[added], &a);
    EXPECT_TRUE(IsComponentOfScriptClass(*added, &a));

    ScriptingClass single = MakeScript("Single");
    ScriptingClass derived = MakeScript("Derived");
    derived.base = &single;
    // Both classes name Single as the limiting type, so the check has to look for Single and for
    // classes derived from it.
    single.forbidding = &single;
    derived.forbidding = &single;
    // Derived is accepted because no component of the Single family is present yet. Single then
    // fails against it, and the message names both the new class and the one in the way.
    ASSERT_NE(AddComponentWithRequirements(*m_Owner, 114, &derived, error), nullptr);
    EXPECT_EQ(AddComponentWithRequirements(*m_Owner, 114, &single, error), nullptr);
    EXPECT_EQ(error, "Can't add 'Single' to Hero because a 'Derived' is already added to the game object!\nA "
                     "GameObject can only contain one 'Single' component");
}
