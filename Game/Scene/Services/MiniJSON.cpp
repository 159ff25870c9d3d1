/*
 * Converts between JSON text and trees of managed objects, and registers both directions as
 * managed classes. Reading is recursive descent: NextToken looks at the next unit, ParseByToken
 * picks the method for it, and ParseObject and ParseArray call back into that pair for their
 * contents. The reader position and the depth count are shared by these calls, so each method must
 * leave the position where its caller expects it. Writing walks the tree through SerializeValue,
 * which picks a form by the object's class and appends to one builder. Malformed text gives null
 * in some places and raises in others, as noted at the methods.
 */
#include "Game/Scene/Services/MiniJSON.h"

#include "Game/SpriteBatch/Records/GameImage.h"
#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Formatting.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "Platform/Managed/Reflection.h"
#include "Platform/Managed/StringOperations.h"

#include <charconv>
#include <cstring>
#include <string>

namespace Game::Scene::MiniJSON
{
namespace
{
using Managed::Class;
using Managed::Object;
using Managed::String;

using JsonObject = Managed::Dictionary<String*, Object*>;
using JsonArray = Managed::List<Object*>;

// Keeps the nesting count of one reader while a nested object or array is read.
class DepthGuard
{
public:
    // Counts this level on entry. A level that would pass kMaxDepth raises, which bounds the
    // recursion of ParseObject and ParseArray and so their use of the native stack.
    explicit DepthGuard(int32_t& depth)
        : m_Depth(depth)
    {
        if (++m_Depth > Parser::kMaxDepth)
        {
            // The destructor does not run for an object whose constructor did not finish, so the
            // count is taken back here before raising.
            --m_Depth;
            Managed::Raise(Managed::GetCorlib().format, "The JSON text nests objects and arrays too deeply.");
        }
    }

    ~DepthGuard() { --m_Depth; }

    // A copy would run the destructor a second time and lower the count twice for one level.
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int32_t& m_Depth;
};

// Boxes a local value for ParseByToken and ParseNumber. Box gets only an address, so T must have
// exactly the layout of klass: bool for the boolean class, int64_t for int64.
template <class T>
Object* BoxValue(Class* klass, T value)
{
    Object* boxed = Managed::Box(klass, &value);
    if (boxed == nullptr)
    {
        Managed::Raise(Managed::GetCorlib().outOfMemory,
                       "Insufficient memory to continue the execution of the program.");
    }
    return boxed;
}

// The ASCII text of a word, or empty when a unit is not ASCII (no number then).
std::string AsciiOf(std::u16string_view word)
{
    std::string text;
    text.reserve(word.size());
    for (char16_t unit : word)
    {
        if (unit == 0 || unit > 0x7F)
        {
            // Both number parsers refuse empty text, so such a word ends up as zero in
            // ParseNumber.
            return {};
        }
        text += char(unit);
    }
    return text;
}

// The class library's 64-bit integer parse: an optional sign and decimal digits. Anything else, or a
// value out of range, gives nothing.
bool ParseInteger(std::string_view text, int64_t& value)
{
    // std::from_chars takes a leading minus but no plus, so the plus is removed by hand. The check
    // after it keeps "+-5" from passing as -5.
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
        {
            return false;
        }
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12x" stops at the x and is refused, although 12 was read.
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// The class library's double parse for texts with a decimal point: an optional sign, digits with the
// point and an optional exponent. A text that does not parse or leaves the range gives nothing.
bool ParseDouble(std::string_view text, double& value)
{
    if (!text.empty() && text.front() == '+')
    {
        text.remove_prefix(1);
    }
    // std::from_chars also understands words such as inf and nan; this test on the first character
    // turns them away when they carry no sign.
    if (text.empty() || !(text.front() == '-' || text.front() == '.' || (text.front() >= '0' && text.front() <= '9')))
    {
        return false;
    }
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    return error == std::errc() && end == text.data() + text.size();
}

// The value of four hexadecimal digits; any other unit raises System.FormatException, as the class
// library's base-16 conversion does.
char16_t HexCode(const char16_t digits[4])
{
    // Builds the code from the highest digit down. For "00e9" it runs 0, 0, 14, then 14 * 16 + 9 =
    // 233, which is U+00E9. Four digits cannot exceed 0xFFFF, so the cast loses nothing.
    uint32_t code = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        const char16_t unit = digits[i];
        uint32_t digit = 0;
        if (unit >= u'0' && unit <= u'9')
        {
            digit = unit - u'0';
        }
        else if (unit >= u'a' && unit <= u'f')
        {
            digit = unit - u'a' + 10;
        }
        else if (unit >= u'A' && unit <= u'F')
        {
            digit = unit - u'A' + 10;
        }
        else
        {
            Managed::Raise(Managed::GetCorlib().format, "Could not find any recognizable digits.");
        }
        code = code * 16 + digit;
    }
    return char16_t(code);
}

// The generic instance of `definition` the class is or derives from, or null.
const Class* InstanceOf(const Class* klass, const Class* definition)
{
    // Climbing the parents lets a class derived from a list or dictionary match too. The caller
    // gets the matching ancestor because that is the class whose genericArguments describe the
    // elements.
    for (; klass != nullptr; klass = klass->parent)
    {
        if (klass->genericClass == definition)
        {
            return klass;
        }
    }
    return nullptr;
}

// An element kept at `address` in storage of `klass`, as an object (value types boxed).
Object* StoredValue(Class* klass, void* address)
{
    // Value types lie in the slot itself, while for a reference type the slot holds a pointer to
    // the object. With a null klass the slot is read as a pointer.
    if (klass != nullptr && klass->valueType)
    {
        return Managed::Box(klass, address);
    }
    return *static_cast<Object**>(address);
}

// Gives a dictionary key as UTF-16 units. The narrow text passes through a managed string for the
// conversion, and the units are copied out so that the result owns them.
std::u16string TextOf(Object* value)
{
    const std::string text = Managed::ObjectToText(value);
    String* units = Managed::NewString(text);
    return std::u16string(Managed::StringView(units));
}

// Managed entry points of the facade and the reader's word-break test.
struct JsonTag : Object
{
};

struct ParserTag : Object
{
};

struct SerializerTag : Object
{
};

// Forwards to the reader's own test, so the registered method and NextWord cannot disagree about
// where a word ends.
bool IsWordBreakOfUnit(char16_t c)
{
    return Parser::IsWordBreak(c);
}

// These three registrations run as static initialisers. The tag types add no fields; they only
// give the builder a type for each class.
Class* const s_Json = Managed::ClassBuilder<JsonTag>(kGameImage, "MiniJSON", "Json")
                          .Method<&Json::Deserialize>("Deserialize")
                          .Method<&Json::Serialize>("Serialize")
                          .StaticClass()
                          .Register();

Class* const s_Parser = Managed::ClassBuilder<ParserTag>(kGameImage, "MiniJSON", "Parser")
                            .Method<&Parser::Parse>("Parse")
                            .Method<&IsWordBreakOfUnit>("IsWordBreak")
                            .Register();

Class* const s_Serializer = Managed::ClassBuilder<SerializerTag>(kGameImage, "MiniJSON", "Serializer")
                                .Method<&Serializer::Serialize>("Serialize")
                                .Register();
} // namespace

Object* Json::Deserialize(String* json)
{
    // Null text gives a null result here, whereas Parser::Parse raises for it.
    if (json == nullptr)
    {
        return nullptr;
    }
    return Parser::Parse(json);
}

String* Json::Serialize(Object* value)
{
    return Serializer::Serialize(value);
}

// Reads through jsonString at once, so it must not be null; Parse checks that before constructing.
Parser::Parser(String* jsonString)
    : m_Text(jsonString)
{
    json.units = jsonString->Chars();
    json.length = jsonString->m_Length;
}

// Clears the reader and the string together, since the reader's units were taken from that string.
void Parser::Dispose()
{
    json = StringReader{};
    m_Text = nullptr;
}

// Reads a single value and ignores what follows it: "1 2" gives 1.
Object* Parser::Parse(String* jsonString)
{
    if (jsonString == nullptr)
    {
        Managed::RaiseArgumentNull("s");
    }
    Parser parser(jsonString);
    return parser.ParseValue();
}

bool Parser::IsWordBreak(char16_t c)
{
    return Managed::IsStringWhiteSpace(c) || WORD_BREAK.find(c) != std::u16string_view::npos;
}

char16_t Parser::PeekChar()
{
    // The code is kept in 32 bits so that -1, the end of the text, stays distinct from the unit
    // 0xFFFF. At the end this raises, so callers that want to stop quietly must test json.Peek()
    // first.
    const int32_t code = json.Peek();
    if (code < 0)
    {
        Managed::Raise(Managed::FindClassInAnyImage("System", "OverflowException"),
                       "Value was either too large or too small for a character.");
    }
    return char16_t(code);
}

char16_t Parser::NextChar()
{
    const int32_t code = json.Read();
    if (code < 0)
    {
        Managed::Raise(Managed::FindClassInAnyImage("System", "OverflowException"),
                       "Value was either too large or too small for a character.");
    }
    return char16_t(code);
}

// Needs at least one unit left on entry, because PeekChar raises at the end: empty text raises,
// while text of blanks only ends normally through the break.
void Parser::EatWhitespace()
{
    while (Managed::IsStringWhiteSpace(PeekChar()))
    {
        json.Read();
        if (json.Peek() == -1)
        {
            break;
        }
    }
}

// Leaves the unit that ended the word unread, so it can become the next token. The result is empty
// if the first unit is already a word break.
std::u16string Parser::NextWord()
{
    std::u16string word;
    while (!IsWordBreak(PeekChar()))
    {
        word += NextChar();
        // Without this test, a word that ends the text, such as a lone "12", would raise at the
        // next PeekChar.
        if (json.Peek() == -1)
        {
            break;
        }
    }
    return word;
}

// Tells what comes next, and how much it consumes depends on the token. Closing brackets, commas
// and the words true, false and null are read here; opening brackets, quotes, colons and numbers
// stay unread for the method that handles them. NONE stands for both the end of the text and an
// unknown word.
TOKEN Parser::NextToken()
{
    EatWhitespace();
    if (json.Peek() == -1)
    {
        return TOKEN::NONE;
    }
    switch (PeekChar())
    {
        case u'{':
            return TOKEN::CURLY_OPEN;
        case u'}':
            json.Read();
            return TOKEN::CURLY_CLOSE;
        case u'[':
            return TOKEN::SQUARED_OPEN;
        case u']':
            json.Read();
            return TOKEN::SQUARED_CLOSE;
        case u',':
            json.Read();
            return TOKEN::COMMA;
        case u'"':
            return TOKEN::STRING;
        case u':':
            return TOKEN::COLON;
        case u'-':
        case u'0':
        case u'1':
        case u'2':
        case u'3':
        case u'4':
        case u'5':
        case u'6':
        case u'7':
        case u'8':
        case u'9':
            return TOKEN::NUMBER;
        default:
            break;
    }
    const std::u16string word = NextWord();
    if (word == u"false")
    {
        return TOKEN::FALSE;
    }
    if (word == u"true")
    {
        return TOKEN::TRUE;
    }
    if (word == u"null")
    {
        return TOKEN::NULL_;
    }
    return TOKEN::NONE;
}

Object* Parser::ParseValue()
{
    return ParseByToken(NextToken());
}

// Takes a token that NextToken has just returned, with the reader still where that call left it.
// Null is the result for the JSON null and for tokens that start no value, so callers cannot tell
// these apart.
Object* Parser::ParseByToken(TOKEN token)
{
    const Managed::CorlibClasses& c = Managed::GetCorlib();
    switch (token)
    {
        case TOKEN::STRING:
            return ParseString();
        case TOKEN::NUMBER:
            return ParseNumber();
        case TOKEN::CURLY_OPEN:
            return ParseObject();
        case TOKEN::SQUARED_OPEN:
            return ParseArray();
        case TOKEN::TRUE:
            return BoxValue(c.boolean, true);
        case TOKEN::FALSE:
            return BoxValue(c.boolean, false);
        default:
            return nullptr;
    }
}

Object* Parser::ParseObject()
{
    DepthGuard depth(m_Depth);
    JsonObject* table = Managed::NewDictionary<String*, Object*>();
    // Steps over the opening brace, which NextToken left unread.
    json.Read();
    while (true)
    {
        switch (NextToken())
        {
            case TOKEN::NONE:
                // The entries read so far are dropped with the table: a broken object is null, not
                // partly filled.
                return nullptr;
            case TOKEN::COMMA:
                // Continues the while loop. Commas are just passed over, so a run of them or one
                // before the closing brace changes nothing.
                continue;
            case TOKEN::CURLY_CLOSE:
                return table;
            default:
                break;
        }
        String* name = ParseString();
        if (NextToken() != TOKEN::COLON)
        {
            return nullptr;
        }
        // NextToken reports a colon without consuming it, so it is skipped here before the value.
        json.Read();
        Object* value = ParseValue();
        table->Set(name, value);
    }
}

Object* Parser::ParseArray()
{
    DepthGuard depth(m_Depth);
    JsonArray* array = Managed::NewList<Object*>();
    json.Read();
    while (true)
    {
        const TOKEN token = NextToken();
        switch (token)
        {
            case TOKEN::NONE:
                return nullptr;
            case TOKEN::COMMA:
                continue;
            case TOKEN::SQUARED_CLOSE:
                return array;
            case TOKEN::COLON:
                // No token would consume it, so the array ends here as a broken value and reading goes
                // on after the colon.
                json.Read();
                return nullptr;
            default:
                // The token is handed on instead of calling ParseValue: for true, false or null
                // the word has already been consumed, and asking again would return the token
                // after it.
                array->Add(ParseByToken(token));
        }
    }
}

// Reads from the opening quote through the closing one. Text that ends first also ends the string,
// so an unclosed "ab gives ab.
String* Parser::ParseString()
{
    std::u16string text;
    json.Read();
    while (json.Peek() != -1)
    {
        const char16_t c = NextChar();
        if (c == u'"')
        {
            break;
        }
        if (c != u'\\')
        {
            text += c;
            continue;
        }
        // A backslash as the last unit is dropped; without this test NextChar would raise.
        if (json.Peek() == -1)
        {
            break;
        }
        const char16_t escaped = NextChar();
        switch (escaped)
        {
            case u'"':
            case u'\\':
            case u'/':
                text += escaped;
                break;
            case u'b':
                text += u'\b';
                break;
            case u'f':
                text += u'\f';
                break;
            case u'n':
                text += u'\n';
                break;
            case u'r':
                text += u'\r';
                break;
            case u't':
                text += u'\t';
                break;
            case u'u':
            {
                // Each escape yields one UTF-16 unit, so a character beyond U+FFFF arrives as two
                // escapes whose units simply follow each other. Text that ends within the four
                // digits raises in NextChar.
                char16_t digits[4];
                for (char16_t& digit : digits)
                {
                    digit = NextChar();
                }
                text += HexCode(digits);
                break;
            }
            // An unknown escape loses both the backslash and its letter, and reading goes on after
            // them.
            default:
                break;
        }
    }
    return Managed::NewString(text);
}

Object* Parser::ParseNumber()
{
    const Managed::CorlibClasses& c = Managed::GetCorlib();
    const std::u16string word = NextWord();
    const std::string text = AsciiOf(word);
    // The decimal point alone decides the type: "5" becomes a boxed int64 and "5.0" a boxed
    // double. The search uses the original word, because text is empty if a unit was not ASCII.
    if (word.find(u'.') == std::u16string::npos)
    {
        int64_t value = 0;
        if (!ParseInteger(text, value))
        {
            // Text that is refused still gives a number, not null: 9223372036854775808 is one past
            // the int64 limit and becomes 0.
            value = 0;
        }
        return BoxValue(c.int64, value);
    }
    double value = 0.0;
    if (!ParseDouble(text, value))
    {
        value = 0.0;
    }
    return BoxValue(c.doubleClass, value);
}

String* Serializer::Serialize(Object* value)
{
    Serializer serializer;
    serializer.SerializeValue(value);
    return Managed::NewString(serializer.builder);
}

// Writes one value of whatever kind, calling itself through SerializeArray and SerializeObject for
// nested ones. Null must be handled first, since every later test needs the object's class.
void Serializer::SerializeValue(Object* value)
{
    const Managed::CorlibClasses& c = Managed::GetCorlib();
    if (value == nullptr)
    {
        builder += u"null";
        return;
    }
    Class* klass = Managed::GetObjectClass(value);
    if (klass == c.string)
    {
        SerializeString(Managed::StringView(reinterpret_cast<String*>(value)));
    }
    else if (klass == c.boolean)
    {
        // Written as a bare word; SerializeOther has no boolean case and would put it in quotes.
        builder += *static_cast<bool*>(Managed::Unbox(value)) ? u"true" : u"false";
    }
    else if (klass->rank > 0 || InstanceOf(klass, c.list) != nullptr)
    {
        SerializeArray(value);
    }
    else if (InstanceOf(klass, c.dictionary) != nullptr)
    {
        SerializeObject(value);
    }
    else if (klass == c.charClass)
    {
        // A single character is written as a string of length one, by way of a view on the boxed
        // unit.
        SerializeString(std::u16string_view(static_cast<char16_t*>(Managed::Unbox(value)), 1));
    }
    else
    {
        SerializeOther(value);
    }
}

// Expects an object that SerializeValue has matched as a dictionary, so instance is not null. The
// key and value classes tell StoredValue how to read the raw slots.
void Serializer::SerializeObject(Object* dictionary)
{
    const Class* instance = InstanceOf(Managed::GetObjectClass(dictionary), Managed::GetCorlib().dictionary);
    Class* keyClass = instance->genericArguments.size() == 2 ? instance->genericArguments[0] : nullptr;
    Class* valueClass = instance->genericArguments.size() == 2 ? instance->genericArguments[1] : nullptr;
    auto* table = reinterpret_cast<Managed::DictionaryObject*>(dictionary);
    builder += u'{';
    bool first = true;
    int32_t position = 0;
    void* key = nullptr;
    void* value = nullptr;
    // Entries come out in the order DictionaryNext gives them; the names are not sorted.
    while (Managed::DictionaryNext(table, position, key, value))
    {
        if (!first)
        {
            builder += u',';
        }
        first = false;
        // JSON names must be strings, so a key of another type is turned into text and quoted: the
        // integer key 7 becomes "7".
        SerializeString(TextOf(StoredValue(keyClass, key)));
        builder += u':';
        SerializeValue(StoredValue(valueClass, value));
    }
    builder += u'}';
}

// Reduces an array or a list to its items, a count and an element class, so that one loop writes
// both.
void Serializer::SerializeArray(Object* list)
{
    Class* klass = Managed::GetObjectClass(list);
    Managed::Array* items = nullptr;
    int32_t count = 0;
    Class* elementClass = nullptr;
    if (klass->rank > 0)
    {
        items = reinterpret_cast<Managed::Array*>(list);
        count = Managed::GetArrayLength(items);
        elementClass = klass->elementClass;
    }
    else
    {
        const Class* instance = InstanceOf(klass, Managed::GetCorlib().list);
        auto* view = reinterpret_cast<Managed::ListObject*>(list);
        items = view->m_Items;
        // The list's own size counts, not the length of its storage, which may have spare slots:
        // three values in storage for four write three. A list without storage is written as [].
        count = items != nullptr ? view->m_Size : 0;
        elementClass = instance->genericArguments.empty() ? nullptr : instance->genericArguments[0];
    }
    // The element stride comes from the class of the storage array, for lists as well.
    const int32_t elementSize = items != nullptr ? Managed::GetElementSize(Managed::GetObjectClass(items)) : 0;
    builder += u'[';
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
        {
            builder += u',';
        }
        SerializeValue(StoredValue(elementClass, Managed::GetArrayElementAddress(items, i, elementSize)));
    }
    builder += u']';
}

// Writes the text in quotes using printable ASCII only, so the output does not depend on how it is
// later encoded.
void Serializer::SerializeString(std::u16string_view text)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    builder += u'"';
    for (char16_t c : text)
    {
        switch (c)
        {
            case u'"':
                builder += u"\\\"";
                break;
            case u'\\':
                builder += u"\\\\";
                break;
            case u'\b':
                builder += u"\\b";
                break;
            case u'\f':
                builder += u"\\f";
                break;
            case u'\n':
                builder += u"\\n";
                break;
            case u'\r':
                builder += u"\\r";
                break;
            case u'\t':
                builder += u"\\t";
                break;
            default:
                // Units outside 32 to 126 become four hex digits, highest first: 0x00E9 gives the
                // digits 0, 0, e, 9. A surrogate pair becomes two such escapes, which ParseString
                // joins again by appending both units.
                if (c >= 32 && c <= 126)
                {
                    builder += c;
                }
                else
                {
                    builder += u"\\u";
                    builder += kHex[(c >> 12) & 0xF];
                    builder += kHex[(c >> 8) & 0xF];
                    builder += kHex[(c >> 4) & 0xF];
                    builder += kHex[c & 0xF];
                }
        }
    }
    builder += u'"';
}

// Writes numbers bare and anything else as quoted text. The class tests are exact, so an enum does
// not match its underlying integer class and is written as text.
void Serializer::SerializeOther(Object* value)
{
    const Managed::CorlibClasses& c = Managed::GetCorlib();
    Class* klass = Managed::GetObjectClass(value);
    const void* data = Managed::Unbox(value);
    std::string number;
    if (klass == c.single)
    {
        // "R" is the class library's round-trip format, meant to keep enough digits for the same
        // value to be read back.
        number = Managed::FormatSingle(*static_cast<const float*>(data), "R");
    }
    else if (klass == c.doubleClass)
    {
        number = Managed::FormatDouble(*static_cast<const double*>(data), "R");
    }
    else if (klass == c.int32)
    {
        number = std::to_string(*static_cast<const int32_t*>(data));
    }
    else if (klass == c.uint32)
    {
        number = std::to_string(*static_cast<const uint32_t*>(data));
    }
    else if (klass == c.int64)
    {
        number = std::to_string(*static_cast<const int64_t*>(data));
    }
    else if (klass == c.uint64)
    {
        number = std::to_string(*static_cast<const uint64_t*>(data));
    }
    else if (klass == c.sbyte)
    {
        // std::to_string promotes the small integer types to int, so 65 is written as 65 and not
        // as the letter A.
        number = std::to_string(*static_cast<const int8_t*>(data));
    }
    else if (klass == c.byte)
    {
        number = std::to_string(*static_cast<const uint8_t*>(data));
    }
    else if (klass == c.int16)
    {
        number = std::to_string(*static_cast<const int16_t*>(data));
    }
    else if (klass == c.uint16)
    {
        number = std::to_string(*static_cast<const uint16_t*>(data));
    }
    else
    {
        SerializeString(TextOf(value));
        return;
    }
    // The number is plain ASCII, so widening it char by char to UTF-16 keeps it intact.
    builder.append(number.begin(), number.end());
}
} // namespace Game::Scene::MiniJSON
