// The helpers other modules' internal calls share: the property id of a script string and the
// script-side collision of a physics report.
#include "Runtime/Modules/PhysicsCollision.h"
#include "Runtime/Scripting/Bindings/CollisionConversion.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Shaders/Bindings/ShaderBindingSupport.h"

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

TEST(EngineHelperBindings, CollisionIsNullWithoutTheScriptClasses)
{
    // The scripts of this environment define neither VorlaEngine.Collision nor ContactPoint.
    PhysicsContactNode node;
    PhysicsCollision collision;
    collision.contacts = &node;
    collision.contactCount = 5; // longer than the list: nothing may be read past it
    EXPECT_EQ(ConvertCollisionToScript(collision), nullptr);
}
