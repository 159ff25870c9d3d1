// The helpers other modules' internal calls share: the property id of a script string and the
// script-side collision of a physics report.
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Scripting/Bindings/CollisionConversion.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Shaders/Bindings/ShaderBindingSupport.h"
#include "Runtime/Shaders/Properties/FastPropertyName.h"

#include <gtest/gtest.h>

TEST(EngineHelperBindings, PropertyIDOfScriptStrings)
{
    EXPECT_EQ(ScriptingStringToPropertyID(nullptr), -1);
    const int32_t first = ScriptingStringToPropertyID(NewScriptingString("_HelperTint"));
    EXPECT_GE(first, 0);
    EXPECT_EQ(ScriptingStringToPropertyID(NewScriptingString("_HelperTint")), first);
    EXPECT_NE(ScriptingStringToPropertyID(NewScriptingString("_HelperOther")), first);
    EXPECT_GE(ScriptingStringToPropertyID(NewScriptingString("")), 0); // an empty name is interned too
}

// A string passed again is answered from the calling thread's kept names, which must follow the
// string's text (a collected string's address can come back with other characters) and the name
// table (ids are handed out anew after a clean-up).
TEST(EngineHelperBindings, AKeptPropertyIDFollowsTheStringsTextAndTheNameTable)
{
    ScriptingStringPtr name = NewScriptingString("_HelperKeptA");
    const int32_t first = ScriptingStringToPropertyID(name);
    ASSERT_EQ(ScriptingStringToPropertyID(name), first);

    // The same object with other text, as a reused address would hold.
    char16_t* chars = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(name) + kScriptingStringCharsOffset);
    chars[11] = u'B';
    const int32_t other = ScriptingStringToPropertyID(NewScriptingString("_HelperKeptB"));
    EXPECT_NE(other, first);
    EXPECT_EQ(ScriptingStringToPropertyID(name), other);

    // After a clean-up another name may take the old id first; the kept one must not answer.
    FastPropertyName::Cleanup();
    const int32_t taken = ScriptingStringToPropertyID(NewScriptingString("_HelperTakesAnId"));
    const int32_t fresh = ScriptingStringToPropertyID(name);
    EXPECT_NE(fresh, taken);
    EXPECT_EQ(fresh, ScriptingStringToPropertyID(NewScriptingString("_HelperKeptB")));
    EXPECT_STREQ(FastPropertyName::GetName(fresh), "_HelperKeptB");
}

TEST(EngineHelperBindings, CollisionIsNullWithoutTheScriptClasses)
{
    // The scripts of this environment define neither VorlaEngine.Collision nor ContactPoint.
    PhysicsContactNode node;
    PhysicsCollision collision;
    collision.contacts = &node;
    collision.contactCount = 5; // longer than the list: nothing may be read past it
    EXPECT_EQ(ConvertCollisionToScript(collision), nullptr);
}
