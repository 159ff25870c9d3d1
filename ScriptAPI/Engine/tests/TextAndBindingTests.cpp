// The value types' texts through the class library's formatting, the internal calls they resolve
// and the engine classes the scripting manager finds at start-up.
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Formatting.h"
#include "Platform/Managed/Invocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptAPI/Engine/Bounds.h"
#include "ScriptAPI/Engine/Color.h"
#include "ScriptAPI/Engine/MathInternalCalls.h"
#include "ScriptAPI/Engine/Matrix4x4.h"
#include "ScriptAPI/Engine/Rect.h"
#include "ScriptAPI/Engine/VorlaString.h"
#include "ScriptAPI/Engine/tests/EngineAPITestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string>

namespace EngineAPITest
{
namespace
{
using namespace VorlaEngine;

// Checks the exact texts that numbers and engine value types give, then what start-up has
// registered for the scripting side. Format and Boxed turn native values into managed arguments,
// so composite formatting is entered through VorlaString::Format as a script would enter it.
// Results and exceptions come back as native strings through Text and RaisedBy and are compared
// there. The EngineClasses tests read state made at start-up instead: the report of missing
// classes, the class records and the scripting manager's common classes.
Managed::String* Format(const char* format, std::initializer_list<Managed::Object*> values)
{
    // The array takes its length from the list, so an empty list gives a zero-length array rather
    // than a null one.
    auto* args = reinterpret_cast<Managed::ArrayOf<Managed::Object*>*>(
        Managed::NewArray(Managed::GetCorlib().object, static_cast<int32_t>(values.size())));
    int32_t i = 0;
    for (Managed::Object* value : values)
    {
        (*args)[i++] = value;
    }
    return VorlaString::Format(Managed::NewString(format), args);
}

template <class T>
Managed::Object* Boxed(T value)
{
    return Managed::Box(Managed::ClassOf<T>(), &value);
}

TEST(SingleFormatting, StandardFormats)
{
    struct Case
    {
        float value;
        const char* format;
        const char* text;
    };

    // General format keeps seven significant digits, so 1/3 gives 0.3333333, and a value that
    // rounds to zero loses its minus sign. The "R" row starts from 16777217, which is 2^24 + 1 and
    // has no float of its own: the literal is already 16777216, and "R" prints its eight digits
    // where seven would shorten it.
    const Case cases[] = {
        {0.1f, "", "0.1"},
        {1.0f / 3.0f, "", "0.3333333"},
        {1e10f, "", "1E+10"},
        {1.5e-5f, "G", "1.5E-05"},
        {123456789.0f, "G", "1.234568E+08"},
        {-0.0f, "", "0"},
        {2.5f, "F", "2.50"},
        {-0.001f, "F2", "0.00"},
        // Seven significant digits first, then the format's rounding, halves away from zero.
        {1234567.5f, "N1", "1,234,568.0"},
        {-1234.5f, "n0", "-1,235"},
        {2.25f, "F1", "2.3"},
        {1234.5f, "E3", "1.235E+003"},
        {0.00012f, "e2", "1.20e-004"},
        {0.1f, "R", "0.1"},
        {16777217.0f, "R", "16777216"},
        {3.14159274f, "G3", "3.14"},
        {std::numeric_limits<float>::quiet_NaN(), "F2", "NaN"},
        {-std::numeric_limits<float>::infinity(), "", "-Infinity"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " as \"" << c.format << "\"");
        EXPECT_EQ(Managed::FormatSingle(c.value, c.format), c.text);
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message open.
    EXPECT_EQ(RaisedBy([] { Managed::FormatSingle(1.0f, "0.00"); }).rfind("System.FormatException: ", 0), 0u);
    // SingleEquals differs from the == operator here: two NaNs are equal.
    EXPECT_TRUE(
        Managed::SingleEquals(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(Managed::SingleEquals(0.0f, -0.0f));
    // The literal rounds to the next float above 1, so equality has no tolerance, not even for one
    // step.
    EXPECT_FALSE(Managed::SingleEquals(1.0f, 1.0000001f));
}

TEST(CompositeFormatting, ItemsEscapesAndErrors)
{
    // A positive width pads on the left and a negative one on the right, and one argument may be
    // used by several items.
    EXPECT_EQ(Text(Format("{0} and {1:F1} {{x}} [{2,4}] [{2,-4}]",
                          {Managed::NewString("text"), Boxed(2.25f), Boxed(int32_t{7})})),
              "text and 2.3 {x} [   7] [7   ]");
    // A null argument gives empty text, not an error. X4 pads 255, which is FF, to four digits.
    EXPECT_EQ(Text(Format("{0}|{1}|{2:X4}", {nullptr, Boxed(true), Boxed(int32_t{255})})), "|True|00FF");
    EXPECT_EQ(Text(Format("{0}", {Boxed(Vector3(1, 2, 3))})), "(1.00, 2.00, 3.00)");
    // The text after the colon reaches the vector's own formatting and is applied to its
    // components, replacing the default two decimals.
    EXPECT_EQ(Text(Format("{0:F0}", {Boxed(Vector3(1, 2, 3))})), "(1, 2, 3)");
    // Three malformed strings: an index past the single argument, an item without its end, and a
    // lone closing brace.
    EXPECT_EQ(RaisedBy([] { Format("{1}", {Boxed(1.0f)}); }).rfind("System.FormatException: ", 0), 0u);
    EXPECT_EQ(RaisedBy([] { Format("{0", {Boxed(1.0f)}); }).rfind("System.FormatException: ", 0), 0u);
    EXPECT_EQ(RaisedBy([] { Format("}", {}); }).rfind("System.FormatException: ", 0), 0u);
    // Both arguments are null, so this pins the exception's type and not which argument is blamed.
    EXPECT_EQ(RaisedBy([] { VorlaString::Format(nullptr, nullptr); }).rfind("System.ArgumentNullException", 0), 0u);
}

TEST(ValueTypeText, EachTypeFormatsItsComponents)
{
    EXPECT_EQ(Text(Vector2(1.5f, -2).ToString()), "(1.50, -2.00)");
    EXPECT_EQ(Text(Vector3(0.125f, 2, 3).ToString()), "(0.13, 2.00, 3.00)");
    EXPECT_EQ(Text(Vector3(0.125f, 2, 3).ToString(Managed::NewString("F3"))), "(0.125, 2.000, 3.000)");
    // The two types are compared with each other: equal components must give equal text.
    EXPECT_EQ(Text(Vector4(1, 2, 3, 4).ToString()), Text(Quaternion(1, 2, 3, 4).ToString()));
    EXPECT_EQ(Text(Rect(1, 2, 3, 4).ToString()), "(x:1.00, y:2.00, width:3.00, height:4.00)");
    // The constructor takes a full size but the text shows extents, half of it: (2, 4, 6) prints
    // as (1, 2, 3).
    EXPECT_EQ(Text(Bounds(Vector3(), Vector3(2, 4, 6)).ToString()),
              "Center: (0.00, 0.00, 0.00), Extents: (1.00, 2.00, 3.00)");
    EXPECT_EQ(Text(Bounds(Vector3(), Vector3(2, 4, 6)).ToString(Managed::NewString("F0"))),
              "Center: (0, 0, 0), Extents: (1, 2, 3)");
    // The direction prints at unit length, so (0, 0, 3) becomes (0, 0, 1).
    EXPECT_EQ(Text(Ray(Vector3(), Vector3(0, 0, 3)).ToString()), "Origin: (0.00, 0.00, 0.00), Dir: (0.00, 0.00, 1.00)");
    EXPECT_EQ(Text(Color::gray().ToString()), "RGBA(0.500, 0.500, 0.500, 1.000)");
    EXPECT_EQ(Text(Color32(1, 2, 3, 255).ToString()), "RGBA(1, 2, 3, 255)");
    const std::string matrix = Text(Matrix4x4::identity().ToString());
    EXPECT_EQ(matrix.substr(0, matrix.find('\n')), "1.00000\t0.00000\t0.00000\t0.00000");
    // Columns are split by tabs and each row ends in a newline, the last one included.
    const std::string shortMatrix = Text(Matrix4x4::Scale(Vector3(2, 3, 4)).ToString(Managed::NewString("F0")));
    EXPECT_EQ(shortMatrix, "2\t0\t0\t0\n0\t3\t0\t0\n0\t0\t4\t0\n0\t0\t0\t1\n");
}

TEST(ValueTypeText, DecimalMarkIgnoresTheProcessLocale)
{
    // The locale comes from the test's fixture; without it the machine has no comma locale to try.
    // LOCPATH is put back afterwards: later locale set-ups in this process (the scripting runtime
    // takes the environment's locale) must not search the test's folder.
    struct LocalePathRestore
    {
        LocalePathRestore()
        {
            // The old value is copied into a string because a later setenv may invalidate the
            // pointer getenv returns. hadOld keeps an unset variable apart from one set to empty
            // text.
            const char* old = std::getenv("LOCPATH");
            hadOld = old != nullptr;
            oldValue = hadOld ? old : "";
        }

        ~LocalePathRestore()
        {
            if (hadOld)
            {
                setenv("LOCPATH", oldValue.c_str(), 1);
            }
            else
            {
                unsetenv("LOCPATH");
            }
        }

        bool hadOld = false;
        std::string oldValue;
    } restoreLocalePath;

    const char* folder = std::getenv("VORLA_TEST_LOCALE_FOLDER");
    if (folder)
    {
        setenv("LOCPATH", folder, 1);
    }
    // A failed setlocale leaves the locale as it was, so the skip has only LOCPATH to restore,
    // which the destructor does on this return too.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
    {
        GTEST_SKIP() << "no locale with a decimal comma";
    }
    char probe[16];
    // Proves that the comma locale is really in force; otherwise the checks on the engine's texts
    // would pass without testing anything.
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    const std::string seen = probe;
    const std::string text = Text(Vector3(1.5f, 0, 0).ToString());
    const std::string general = Managed::FormatSingle(0.25f, "");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(seen, "1,5");
    EXPECT_EQ(text, "(1.50, 0.00, 0.00)");
    EXPECT_EQ(general, "0.25");
}

TEST(MathInternalCalls, EverySignatureResolvesToARegisteredCall)
{
    for (const char* signature : MathInternalCalls::kAll)
    {
        SCOPED_TRACE(signature);
        EXPECT_NE(Managed::ResolveInternalCall(signature), nullptr);
    }
}

TEST(EngineClasses, StartUpFindsTheMathTypesInTheEngineImage)
{
    for (const char* name :
         {"Vector2", "Vector3", "Vector4", "Rect", "Quaternion", "Matrix4x4", "Bounds", "Color", "Color32"})
    {
        SCOPED_TRACE(name);
        // Missing members are named in one report, each followed by ", " or the line's end.
        const std::string missing = std::string("[VorlaEngine.dll]VorlaEngine.") + name;
        // The ending matters because "Color" is also the start of "Color32": a bare search would
        // blame Color for a missing Color32.
        EXPECT_EQ(CommonClassesReport().find(missing + ", "), std::string::npos);
        EXPECT_EQ(CommonClassesReport().find(missing + "\n"), std::string::npos);
        Managed::Class* klass = Managed::FindClass(Managed::FindImage("VorlaEngine.dll"), "VorlaEngine", name);
        ASSERT_NE(klass, nullptr);
        EXPECT_TRUE(klass->valueType);
    }
    // Fields in declared order at the engine record's offsets (value data starts after the header).
    Managed::Class* matrix = Managed::ClassOf<Matrix4x4>();
    ASSERT_EQ(matrix->fields.size(), 16u);
    // Elements are stored column by column, so m12 (row 1, column 2) is at 2 * 4 + 1 = 9, and nine
    // floats before it make 36 bytes.
    EXPECT_EQ(matrix->fields[9]->name, "m12");
    EXPECT_EQ(matrix->fields[9]->offset, 16 + 36);
    EXPECT_EQ(Managed::ClassOf<Color32>()->valueSize, 4);
}
} // namespace
} // namespace EngineAPITest

TEST(EngineClasses, StartUpFindsEveryRequiredClassAndMethod)
{
    // A missing method is reported with its class's text at the end, so it trips the check for the
    // class as well as its own.
    for (const char* missing :
         {"[VorlaEngine.dll]VorlaEngine.Display", "[VorlaEngine.dll]VorlaEngine.Rendering.SphericalHarmonicsL2",
          "RecreateDisplayList in [VorlaEngine.dll]VorlaEngine.Display",
          "FireDisplaysUpdated in [VorlaEngine.dll]VorlaEngine.Display", "[VorlaEngine.dll]VorlaEngine.Resolution"})
    {
        SCOPED_TRACE(missing);
        EXPECT_EQ(EngineAPITest::CommonClassesReport().find(std::string(missing) + ", "), std::string::npos);
        EXPECT_EQ(EngineAPITest::CommonClassesReport().find(std::string(missing) + "\n"), std::string::npos);
    }
    EXPECT_EQ(EngineAPITest::CommonClassesReport().find("Unable to find "), std::string::npos)
        << "every required class and method is found: " << EngineAPITest::CommonClassesReport();
    // The optional image-effect marks are found among the common classes.
    EXPECT_NE(GetScriptingManager().GetCommonClasses().imageEffectOpaque, nullptr);
    EXPECT_NE(GetScriptingManager().GetCommonClasses().imageEffectTransformsToLDR, nullptr);
}
