/*
 * Checks a lenient JSON reader and a compact writer over managed objects. The reading tests turn a
 * text into a parsed tree and the tree into a short picture string, so one table can hold values,
 * nulls and exception names alike. That table runs twice, once under the current locale and once
 * under one with a decimal comma. The writing tests box native values, serialize them and compare
 * the text. The last test finds both methods by reflection and calls them through the runtime's
 * invoke, where an exception comes back as an object.
 */
#include "Game/Scene/Services/MiniJSON.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/StringOperations.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using Game::Scene::MiniJSON::Json;
using Managed::Object;
using Managed::String;

// A compact picture of a parsed value that keeps the kinds apart: integers bare, doubles with a "d",
// strings quoted, members in the table's order.
std::string Describe(Object* value)
{
    const Managed::CorlibClasses& c = Managed::GetCorlib();
    if (value == nullptr)
    {
        return "null";
    }
    Managed::Class* klass = Managed::GetObjectClass(value);
    if (klass == c.string)
    {
        return "\"" + Managed::ToUtf8(reinterpret_cast<String*>(value)) + "\"";
    }
    if (klass == c.int64)
    {
        return std::to_string(*static_cast<int64_t*>(Managed::Unbox(value)));
    }
    if (klass == c.doubleClass)
    {
        // "%g" keeps six significant digits, so even "-1.79769e+308" with its "d" fits well within
        // 32 bytes. A double of 1.5 gives "1.5d", which cannot be mistaken for an integer.
        char text[32];
        std::snprintf(text, sizeof(text), "%gd", *static_cast<double*>(Managed::Unbox(value)));
        // snprintf takes its decimal sign from the process locale. Turning a comma back into a
        // point lets the same expected strings serve under the decimal-comma locale.
        for (char* p = text; *p != 0; ++p)
        {
            *p = *p == ',' ? '.' : *p;
        }
        return text;
    }
    if (klass == c.boolean)
    {
        return *static_cast<bool*>(Managed::Unbox(value)) ? "true" : "false";
    }
    if (klass->genericClass == c.list)
    {
        auto* list = reinterpret_cast<Managed::List<Object*>*>(value);
        std::string text = "[";
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            text += (i > 0 ? "," : "") + Describe((*list)[i]);
        }
        return text + "]";
    }
    if (klass->genericClass == c.dictionary)
    {
        auto* table = reinterpret_cast<Managed::Dictionary<String*, Object*>*>(value);
        std::string text = "{";
        // The text starts as a lone "{", so a length above 1 means a member has already been
        // written and a comma is due.
        table->ForEach([&](String* key, Object* member)
                       { text += (text.size() > 1 ? "," : "") + Managed::ToUtf8(key) + ":" + Describe(member); });
        return text + "}";
    }
    // An unforeseen kind becomes "?" and its class name, so the failed comparison shows what came
    // back.
    return "?" + klass->name;
}

// The picture of what the text reads as, or "!" and the exception's class name.
std::string ReadAs(const std::string& text)
{
    try
    {
        return Describe(Json::Deserialize(Managed::NewString(text)));
    }
    catch (const Managed::ManagedException& exception)
    {
        return "!" + Managed::GetObjectClass(exception.GetObject())->name;
    }
}

// Nested(2) gives "[[]]". The depth counts the arrays, the empty innermost one included.
std::string Nested(int32_t depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// DeepObject(2) gives {"a":{"a":1}}, which tests the depth limit through objects instead of
// arrays.
std::string DeepObject(int32_t depth)
{
    std::string text;
    for (int32_t i = 0; i < depth; ++i)
    {
        text += R"({"a":)";
    }
    return text + "1" + std::string(size_t(depth), '}');
}

// Switches the process to a locale with a decimal comma for its lifetime, where one is installed
// (the test locale folder the engine API's tests build, or the system's).
class DecimalCommaLocale
{
public:
    DecimalCommaLocale()
    {
        // The old value is copied because the pointer from getenv may not survive the setenv
        // below. The flag keeps an unset variable apart from one set to an empty text, so the
        // destructor can restore either state.
        if (const char* old = std::getenv("LOCPATH"))
        {
            m_OldPath = old;
            m_HadPath = true;
        }
        if (const char* folder = std::getenv("VORLA_TEST_LOCALE_FOLDER"))
        {
            // This has to come before setlocale, which reads LOCPATH when it looks for the
            // locale's files.
            setenv("LOCPATH", folder, 1);
        }
        // setlocale returns null and leaves the locale as it was when the name is not installed.
        // Active() then tells the test to skip.
        m_Active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }

    ~DecimalCommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        if (m_HadPath)
        {
            setenv("LOCPATH", m_OldPath.c_str(), 1);
        }
        else
        {
            unsetenv("LOCPATH");
        }
    }

    bool Active() const { return m_Active; }

private:
    std::string m_OldPath;
    bool m_HadPath = false;
    bool m_Active = false;
};

struct ReadCase
{
    std::string text;
    std::string value;
};

// Neighbouring rows show where the outcome turns. "[1" runs out of text inside the number and
// throws, while "[1 " ends after a blank and gives null. "1e3" has no point and gives the integer
// 0, while "-0.25e2" has one and gives the double -25. The expected text for Nested(512) stands
// for its innermost levels alone.
const ReadCase kReadCases[] = {
    {R"({"a":1,"a":2})", "{a:2}"},
    {"[1,,2,]", "[1,2]"},
    {"[1 2]", "[1,2]"},
    {R"({"a":1 "b":2})", "{a:1,b:2}"},
    {R"({"a" 1})", "null"},
    {R"({"a":{"b"},"c":1})", "{a:null,c:1}"},
    // The broken member's value is read on as the next member's name, which breaks the outer object.
    {R"({"a":{"b" 1},"c":1})", "null"},
    {R"(["abc)", "!OverflowException"},
    {R"("abc)", "\"abc\""},
    {R"("a\qb")", "\"ab\""},
    {R"("\u0041\n\/\"")", "\"A\n/\"\""},
    {R"("\u00e9")", "\"\xc3\xa9\""},
    {R"("\u00)", "!OverflowException"},
    {R"("\u00zz")", "!FormatException"},
    {"12", "12"},
    {"-7", "-7"},
    {"1.5", "1.5d"},
    {"-0.25e2", "-25d"},
    {"1e3", "0"},
    {"-", "0"},
    {"1.5.5", "0d"},
    {"99999999999999999999", "0"},
    {"9223372036854775807", "9223372036854775807"},
    {"[true,false,null]", "[true,false,null]"},
    {"TRUE", "null"},
    {"{} trailing words", "{}"},
    {"", "!OverflowException"},
    {"   ", "null"},
    {"[1", "!OverflowException"},
    {"[1 ", "null"},
    {"{", "!OverflowException"},
    {"{ ", "null"},
    {"[1:2]", "null"},
    {R"({"a":[1:2],"b":3})", "null"},
    {"\u00a0[\u20281]", "[1]"},
    {Nested(512), "[[[]]]"},
    {Nested(513), "!FormatException"},
    {std::string(600, '['), "!FormatException"},
    {DeepObject(600), "!FormatException"},
};

void ExpectReadCases()
{
    for (const ReadCase& c : kReadCases)
    {
        // Some inputs are hundreds of brackets long, so the trace shows at most 40 bytes of them.
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string value = ReadAs(c.text);
        // The full picture is 512 opening and 512 closing brackets, 1024 in all. Offset 509 is the
        // third from last opening bracket, so six characters from there span the middle: "[[[]]]".
        if (c.text == Nested(512) && value.size() > 6)
        {
            // The deep array reads whole; only its innermost levels are compared.
            EXPECT_EQ(value.substr(509, 6), "[[[]]]");
            EXPECT_EQ(value.size(), 1024u);
            continue;
        }
        EXPECT_EQ(value, c.value);
    }
}
} // namespace

TEST(MiniJSON, TheReaderIsLenientAndFailsOnlyWhereTheTextEndsOrNestsTooDeep)
{
    ExpectReadCases();
    EXPECT_EQ(Json::Deserialize(nullptr), nullptr);
}

TEST(MiniJSON, NumbersReadTheSameUnderADecimalCommaLocale)
{
    DecimalCommaLocale locale;
    if (!locale.Active())
    {
        GTEST_SKIP() << "no decimal-comma locale installed";
    }
    // Proves that the C library really formats with a comma now. Without this check the table
    // could pass without having tested the locale at all.
    char probe[8];
    std::snprintf(probe, sizeof(probe), "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5");
    ExpectReadCases();
    EXPECT_EQ(Managed::ToUtf8(Json::Serialize(Json::Deserialize(Managed::NewString("[0.1,2.5]")))), "[0.1,2.5]");
}

namespace
{
enum class Weather : int32_t
{
    Sunny,
    Rainy,
};

// The class registration below takes the addresses of these elements for its literal fields, so
// they need static storage.
Weather s_Weathers[] = {Weather::Sunny, Weather::Rainy};

Managed::Class* const s_Weather =
    Managed::ClassBuilder<Weather>("MiniJSONTests.dll", "MiniJSONTests", "Weather")
        .Kind(Managed::kTypeValueType)
        .StaticField<Weather>("Sunny", &s_Weathers[0], Managed::kFieldPublic | Managed::kFieldLiteral)
        .StaticField<Weather>("Rainy", &s_Weathers[1], Managed::kFieldPublic | Managed::kFieldLiteral)
        .Register();

// Box reads the value through a bare pointer and nothing here compares T with klass. Callers
// therefore cast to the exact width, as in int64_t(1) for c.int64.
template <class T>
Object* Boxed(Managed::Class* klass, T value)
{
    return Managed::Box(klass, &value);
}

std::string Written(Object* value)
{
    return Managed::ToUtf8(Json::Serialize(value));
}
} // namespace

TEST(MiniJSON, TheWriterWritesCompactJsonForEveryValueKind)
{
    const Managed::CorlibClasses& c = Managed::GetCorlib();
    auto* table = Managed::NewDictionary<String*, Object*>();
    auto* list = Managed::NewList<Object*>();
    list->Add(Boxed(c.boolean, true));
    list->Add(Managed::NewString("a\tb"));
    table->Add(Managed::NewString("x"), Boxed(c.int64, int64_t(1)));
    table->Add(Managed::NewString("y"), list);
    EXPECT_EQ(Written(table), R"({"x":1,"y":[true,"a\tb"]})");

    struct Case
    {
        Object* value;
        const char* text;
    };

    auto* ints = Managed::NewList<int32_t>();
    ints->Add(-3);
    ints->Add(4);
    auto* bytes = reinterpret_cast<Managed::ArrayOf<uint8_t>*>(Managed::NewArray(c.byte, 2));
    (*bytes)[0] = 7;
    (*bytes)[1] = 255;
    auto* numbered = Managed::NewDictionary<int32_t, float>();
    numbered->Add(2, 0.5f);
    const Case cases[] = {
        {nullptr, "null"},
        {Boxed(c.boolean, false), "false"},
        {Boxed(c.charClass, u'q'), R"("q")"},
        {Boxed(c.charClass, char16_t(0x1F)), R"("\u001f")"},
        {Managed::NewString("\"\\/\b\f\n\r\xc3\xa9\x7f"), R"("\"\\/\b\f\n\r\u00e9\u007f")"},
        {Boxed(c.int32, -12), "-12"},
        {Boxed(c.uint64, uint64_t(18446744073709551615ull)), "18446744073709551615"},
        {Boxed(c.sbyte, int8_t(-128)), "-128"},
        {Boxed(c.uint16, uint16_t(65535)), "65535"},
        {Boxed(c.single, 0.1f), "0.1"},
        {Boxed(c.doubleClass, 0.1), "0.1"},
        {Boxed(c.doubleClass, 1e300), "1E+300"},
        {Boxed(s_Weather, Weather::Rainy), R"("Rainy")"},
        {Boxed(s_Weather, Weather(7)), R"("7")"},
        {ints, "[-3,4]"},
        {bytes, "[7,255]"},
        {numbered, R"({"2":0.5})"},
        {Managed::NewDictionary<String*, Object*>(), "{}"},
    };
    for (const Case& one : cases)
    {
        SCOPED_TRACE(one.text);
        EXPECT_EQ(Written(one.value), one.text);
    }

    // The exact comparison is intended: the written digits must read back to the very same double.
    Object* back = Json::Deserialize(Json::Serialize(Boxed(c.doubleClass, 0.1)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*static_cast<double*>(Managed::Unbox(back)), 0.1);
}

TEST(MiniJSON, TheScriptFacadeReachesTheReaderAndWriter)
{
    Managed::Class* json = Managed::FindClassInAnyImage("MiniJSON", "Json");
    ASSERT_NE(json, nullptr);
    const Managed::Method* deserialize = nullptr;
    const Managed::Method* serialize = nullptr;
    // Keeps the last method found under each name, so the lookup relies on neither name being
    // overloaded.
    for (const Managed::Method* method : json->methods)
    {
        deserialize = method->name == "Deserialize" ? method : deserialize;
        serialize = method->name == "Serialize" ? method : serialize;
    }
    ASSERT_NE(deserialize, nullptr);
    ASSERT_NE(serialize, nullptr);
    Object* exception = nullptr;
    // Invoke takes its arguments as an array of pointers, and a reference argument is the object
    // pointer itself. The target is null because both methods are static.
    void* text[] = {Managed::NewString(R"({"k":[1,2.5,"v"]})")};
    Object* tree = Managed::Invoke(deserialize, nullptr, text, 1, &exception);
    ASSERT_EQ(exception, nullptr);
    void* value[] = {tree};
    Object* written = Managed::Invoke(serialize, nullptr, value, 1, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(Managed::ToUtf8(reinterpret_cast<String*>(written)), R"({"k":[1,2.5,"v"]})");

    void* empty[] = {Managed::NewString("")};
    // The direct call reports this input as a C++ exception. Through Invoke the same failure
    // arrives in the out parameter, so it is checked as an object.
    Managed::Invoke(deserialize, nullptr, empty, 1, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(Managed::GetObjectClass(exception)->name, "OverflowException");
}
