// The internal calls of the script-side Material class, resolved by their names through the
// managed runtime, on the recording device.
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Managers/BuiltinResourceManager.h"
#include "Runtime/Scripting/Bindings/BindingSupport.h"
#include "Runtime/Scripting/Bindings/tests/BindingsTestSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Properties/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/tests/RuntimeShaderTestBuilder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace BindingsTest
{
namespace
{
using Obj = ScriptingObjectPtr;

// Adds no members: these two types exist so that Material and Shader can be registered as separate
// managed classes with the layout of EngineObject.
class ScriptMaterial : public EngineObject
{
};

class ScriptShader : public EngineObject
{
};

Managed::Class* const s_ScriptMaterial =
    Managed::ClassBuilder<ScriptMaterial>("VorlaEngine.dll", "VorlaEngine", "Material")
        .Parent<EngineObject>()
        .Register();
Managed::Class* const s_ScriptShader =
    Managed::ClassBuilder<ScriptShader>("VorlaEngine.dll", "VorlaEngine", "Shader").Parent<EngineObject>().Register();

// The m_Ptr field is where the bindings find the native block, through FirstFieldOf.
Managed::Class* const s_ScriptPropertyBlock =
    Managed::ClassBuilder<NativeRecordHolder>("VorlaEngine.dll", "VorlaEngine", "MaterialPropertyBlock")
        .Field<&NativeRecordHolder::m_Ptr>("m_Ptr")
        .Register();

// Global because the resolver is a plain function and cannot reach the fixture's members.
InstanceID g_MaterialBindingsErrorShaderID = 0;

// Looks only at the local ID and ignores the name: 17 gives the error shader, everything else
// gives 0.
InstanceID MaterialBindingsResolveResource(const char*, int64_t localID)
{
    return localID == 17 ? g_MaterialBindingsErrorShaderID : 0;
}

// The error shader as the built-in resource 17, and a two-pass shader.
class MaterialBindingsTest : public BindingsTest
{
protected:
    MaterialBindingsTest()
    {
        // Set up before the first shader is made.
        Prismark::InitializeGlobals();
        std::ifstream file(std::string(VORLA_SHADER_DATA_DIR) + "/Internal-ErrorShader.shader", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        errorShader = MakeShader(text.str());
        // Stored before the resolver is installed, so a lookup of resource 17 cannot see the ID of
        // an earlier test's shader.
        g_MaterialBindingsErrorShaderID = errorShader->GetInstanceID();
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        // Drops entries left by other tests. The order then matters: register first, sort the
        // entries, and mark the manager as initialized last.
        resources.Clear();
        resources.SetResolver(&MaterialBindingsResolveResource);
        resources.RegisterResource(17, "Internal-ErrorShader.shader", "Shader");
        resources.SortEntries();
        resources.MarkInitialized(true);
        shader = MakeShader("Shader \"Test/Bound\" { Properties { _Color (\"Tint\", Color) = (1, 1, 1, 1) }\n"
                            "SubShader { Pass { } Pass { } } }");
    }

    ~MaterialBindingsTest() override
    {
        // Materials go before the shaders they refer to, and the shared shader state is cleaned up
        // after both.
        for (Material* material : materials)
        {
            DeleteObjectNow(material);
        }
        for (Shader* made : shaders)
        {
            DeleteObjectNow(made);
        }
        Shader::CleanupPrismark();
        GetBuiltinResourceManager().Clear();
        // Takes the resolver out again, so later tests do not get the ID of a shader that has been
        // deleted.
        GetBuiltinResourceManager().SetResolver(nullptr);
    }

    Shader* MakeShader(const std::string& text)
    {
        auto* made = static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemShader));
        made->SetScript(EngineString(text.c_str()));
        // The list is what the destructor frees from, so shaders made inside a test need no
        // clean-up there.
        shaders.push_back(made);
        return made;
    }

    // A material made the way scripts make one.
    Obj NewMaterial()
    {
        Obj self = reinterpret_cast<Obj>(Managed::NewObject(s_ScriptMaterial));
        Icall<void(Obj, Obj)>("Material::Internal_CreateWithShader")(self, Wrap(shader));
        Material* material = static_cast<Material*>(ResolveLiveOrNull(self));
        // Not an ASSERT, since those return without a value and this function has to return the
        // object.
        EXPECT_NE(material, nullptr);
        materials.push_back(material);
        return self;
    }

    // Declared first, so it is built before the constructor body makes shaders and destroyed after
    // the destructor body has deleted them.
    ShaderTestBuilder::ShaderTestDevice device;
    Shader* errorShader = nullptr;
    Shader* shader = nullptr;
    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
};
} // namespace

TEST_F(MaterialBindingsTest, SetPassChecksTheIndexAndRecordsTheLastSetPass)
{
    Obj self = NewMaterial();
    ASSERT_EQ(Icall<int32_t(Obj)>("Material::get_passCount")(self), 2);
    // The two nearest invalid values around the valid range of 0 to 1.
    for (int32_t pass : {-1, 2})
    {
        SCOPED_TRACE(pass);
        device.ClearCallLog();
        // Starts as true so that only a real false from the call can satisfy the check.
        bool answer = true;
        const std::string reports =
            CaptureReports([&] { answer = Icall<bool(Obj, int32_t)>("Material::SetPass")(self, pass); });
        EXPECT_FALSE(answer);
        EXPECT_NE(reports.find("Trying to access pass " + std::to_string(pass) +
                               ", but material 'Test/Bound' subshader (0) has only 2 valid passes."),
                  std::string::npos)
            << reports;
        // The refusal has to come before any work reaches the device.
        EXPECT_TRUE(device.GetCallLog().empty());
    }
    // Emptied so that the values checked below can only come from the next call.
    GetLastSetPass() = LastSetPass{};
    const bool answer = Icall<bool(Obj, int32_t)>("Material::SetPass")(self, 1);
    EXPECT_EQ(GetLastSetPass().shaderInstanceID, shader->GetInstanceID());
    // The answer is not fixed to true; it has to agree with whether channels were recorded.
    EXPECT_EQ(answer, GetLastSetPass().channels != nullptr);
    EXPECT_FALSE(device.GetCallLog().empty());
}

// The pass index counts in the active subshader: here the second, since the first is too detailed.
TEST_F(MaterialBindingsTest, SetPassUsesTheActiveSubshader)
{
    struct LODLimit
    {
        // The initializer runs before the constructor body, so this holds the old limit, and the
        // destructor puts it back even when an ASSERT leaves the test early.
        const int32_t saved = Prismark::GetGlobalMaximumShaderLOD();

        LODLimit() { Prismark::SetGlobalMaximumShaderLOD(200); }

        ~LODLimit() { Prismark::SetGlobalMaximumShaderLOD(saved); }
    } limit;

    // With the limit at 200, the subshader of LOD 500 is passed over and the one of LOD 100 is
    // used. NewMaterial reads this member, so it is replaced before the material is made; the
    // earlier shader stays in the list and is still freed.
    shader = MakeShader("Shader \"Test/Detailed\" { SubShader { LOD 500 Pass { } }\n"
                        "SubShader { LOD 100 Pass { } Pass { } } }");
    Obj self = NewMaterial();
    // Two passes identify the second subshader, as the first has only one.
    ASSERT_EQ(Icall<int32_t(Obj)>("Material::get_passCount")(self), 2);
    GetLastSetPass() = LastSetPass{};
    device.ClearCallLog();
    // Index 1 exists only in the second subshader, so counting in the first would refuse it.
    const bool answer = Icall<bool(Obj, int32_t)>("Material::SetPass")(self, 1);
    EXPECT_TRUE(answer);
    EXPECT_NE(GetLastSetPass().channels, nullptr);
    EXPECT_EQ(GetLastSetPass().shaderInstanceID, shader->GetInstanceID());
    EXPECT_FALSE(device.GetCallLog().empty());
}

TEST_F(MaterialBindingsTest, PropertyCallsReachTheMaterial)
{
    Obj self = NewMaterial();
    FastPropertyName color("_Color");
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    Icall<void(Obj, int32_t, const ColorRGBAf*)>("Material::INTERNAL_CALL_SetColor")(self, color.index, &red);
    Material* material = static_cast<Material*>(ResolveLiveOrNull(self));
    // The shader's default tint is white, with green at 1, so a green of 0 shows that the colour
    // arrived.
    EXPECT_EQ(material->GetColor(color).g, 0.0f);
    // The shader does not declare _Extra, yet the value has to be stored and read back.
    Icall<void(Obj, int32_t, float)>("Material::SetFloat")(self, FastPropertyName("_Extra").index, 2.5f);
    EXPECT_EQ(Icall<float(Obj, int32_t)>("Material::GetFloat")(self, FastPropertyName("_Extra").index), 2.5f);
    EXPECT_TRUE(Icall<bool(Obj, int32_t)>("Material::HasProperty")(self, color.index));
    EXPECT_EQ(ResolveLiveOrNull(Icall<Obj(Obj)>("Material::get_shader")(self)), shader);

    Obj copy = reinterpret_cast<Obj>(Managed::NewObject(s_ScriptMaterial));
    Icall<void(Obj, Obj)>("Material::Internal_CreateWithMaterial")(copy, self);
    auto* copied = static_cast<Material*>(ResolveLiveOrNull(copy));
    ASSERT_NE(copied, nullptr);
    // Handed to the fixture for deletion, since this material was not made by NewMaterial.
    materials.push_back(copied);
    EXPECT_EQ(copied->GetShaderPPtr(), shader->GetInstanceID());
    // The text is the exception type followed by its message, which is empty here.
    EXPECT_EQ(RaisedBy([&] { Icall<float(Obj, int32_t)>("Material::GetFloat")(nullptr, 0); }),
              "NullReferenceException: ");
}

TEST_F(MaterialBindingsTest, PropertyBlocksLiveInTheirScriptObjectAndRefuseAMissingTexture)
{
    Obj block = reinterpret_cast<Obj>(Managed::NewObject(s_ScriptPropertyBlock));
    Icall<void(Obj)>("MaterialPropertyBlock::InitBlock")(block);
    auto* native = static_cast<MaterialPropertyBlock*>(*FirstFieldOf(block));
    ASSERT_NE(native, nullptr);
    // The id 3 plays no part in the outcome, because the null texture is refused before the name
    // is used.
    const std::string reports =
        CaptureReports([&] { Icall<void(Obj, int32_t, Obj)>("MaterialPropertyBlock::AddTexture")(block, 3, nullptr); });
    EXPECT_NE(reports.find("Invalid argument for AddTexture()"), std::string::npos) << reports;
    // The refused call must leave the block without any entry.
    EXPECT_TRUE(native->IsEmpty());
    Icall<void(Obj)>("MaterialPropertyBlock::DestroyBlock")(block);
    // The cleared field is what makes the repeated call below harmless.
    EXPECT_EQ(*FirstFieldOf(block), nullptr);
    // A second clean-up finds nothing to free.
    Icall<void(Obj)>("MaterialPropertyBlock::DestroyBlock")(block);
}
} // namespace BindingsTest
