#pragma once

#include "Runtime/Core/Containers/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace Prismark
{
// Where a message came from. Kept beside the text because a user's "#error" line can say anything,
// including the parser's own stop messages; callers that need to know whether the parse stopped
// ask the kind, never the text. Not part of the ordering.
enum class ParserMessageKind : uint8_t
{
    Builder = 0,   // the tree and shader builders, the driver, the scanner's plain failures
    Stop = 1,      // the grammar or scanner gave up: a syntax error or exhausted stacks or memory
    Scanner = 2,   // a malformed directive or comment found by the scanner
    Directive = 3, // the text of a user's "#error" or "#warning" line
};

// One parse or build message. `category`, `file` and `index` are never filled by the shader front
// end (empty and -1) but take part in the ordering.
struct ParserError
{
    EngineString message;
    EngineString category;
    EngineString file;
    int32_t index = -1;
    int32_t line = -1; // -1: no line
    uint8_t warning = 0;
    uint8_t keep = 0; // 1: survives the start of the next parse
    ParserMessageKind kind = ParserMessageKind::Builder;
};

// The ordered messages of a parse, owned by its caller. Records equal in every ordering key are one
// entry.
class ParserErrors
{
public:
    // Errors before warnings; then file, line, index and message text, byte by byte.
    static bool Less(const ParserError& a, const ParserError& b);

    // Adding a record equal to one present changes nothing.
    void Add(const char* message, int line, bool warning, bool keep,
             ParserMessageKind kind = ParserMessageKind::Builder);
    // How many records say the parse stopped.
    size_t CountStops() const;
    // Drops every record that is not kept.
    void ClearTransient();
    bool HasErrors() const;

    size_t size() const { return m_Errors.size(); }

    bool empty() const { return m_Errors.empty(); }

    void clear() { m_Errors.clear(); }

    using Set = std::set<ParserError, bool (*)(const ParserError&, const ParserError&)>;

    Set::const_iterator begin() const { return m_Errors.begin(); }

    Set::const_iterator end() const { return m_Errors.end(); }

private:
    Set m_Errors{&ParserErrors::Less};
};
} // namespace Prismark
