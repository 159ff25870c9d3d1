#pragma once

#include "Platform/Managed/ManagedTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

// The game's small JSON reader and writer (script namespace MiniJSON). The reader turns a text into
// a tree of dictionaries from string to value, lists, strings, 64-bit integers, doubles and bools in
// one forward pass; it is lenient: commas are optional and a broken nested value becomes null while
// reading goes on. Numbers never depend on the process locale.
namespace Game::Scene::MiniJSON
{
class Json
{
public:
    // Null for a null text; otherwise the first value of the text. A text that ends where a token is
    // expected, an empty text, a broken "\u" escape and nesting deeper than kMaxDepth raise a
    // managed exception to the caller.
    static Managed::Object* Deserialize(Managed::String* json);
    static Managed::String* Serialize(Managed::Object* value);
};

// The reader's token kinds.
enum class TOKEN : int32_t
{
    NONE,
    CURLY_OPEN,
    CURLY_CLOSE,
    SQUARED_OPEN,
    SQUARED_CLOSE,
    COLON,
    COMMA,
    STRING,
    NUMBER,
    TRUE,
    FALSE,
    // The JSON literal null ("NULL" itself is the C library's macro).
    NULL_,
};

class Parser
{
public:
    // Objects and arrays nested deeper than this fail instead of exhausting the stack.
    static constexpr int32_t kMaxDepth = 512;
    // The characters besides white space that end a word.
    static constexpr std::u16string_view WORD_BREAK = u",:]}\"";

    // Reads one value of the text; the text after it is not looked at.
    static Managed::Object* Parse(Managed::String* jsonString);
    static bool IsWordBreak(char16_t c);

    ~Parser() { Dispose(); }

    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    void Dispose();

private:
    // A reader over the text: the next unit's code, or -1 at the end.
    struct StringReader
    {
        const char16_t* units = nullptr;
        int32_t length = 0;
        int32_t position = 0;

        int32_t Peek() const { return position < length ? units[position] : -1; }

        int32_t Read() { return position < length ? units[position++] : -1; }
    };

    explicit Parser(Managed::String* jsonString);

    Managed::Object* ParseValue();
    Managed::Object* ParseByToken(TOKEN token);
    Managed::Object* ParseObject();
    Managed::Object* ParseArray();
    Managed::String* ParseString();
    Managed::Object* ParseNumber();
    void EatWhitespace();
    // The reader's next unit; the end of the text raises System.OverflowException.
    char16_t PeekChar();
    char16_t NextChar();
    std::u16string NextWord();
    TOKEN NextToken();

    // Holds the text reachable for the collector while the reader runs over its units.
    Managed::String* m_Text = nullptr;
    StringReader json;
    int32_t m_Depth = 0;
};

class Serializer
{
public:
    static Managed::String* Serialize(Managed::Object* value);

private:
    void SerializeValue(Managed::Object* value);
    void SerializeObject(Managed::Object* dictionary);
    void SerializeArray(Managed::Object* list);
    void SerializeString(std::u16string_view text);
    void SerializeOther(Managed::Object* value);

    std::u16string builder;
};
} // namespace Game::Scene::MiniJSON
