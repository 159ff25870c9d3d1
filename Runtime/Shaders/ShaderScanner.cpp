/*
 * Splits a shader text into tokens, one for each ScanShaderToken call, with all progress held in
 * the single g_Scanner. ScannerBeginText copies the text into a private buffer; ScanOne then
 * measures the rules at the current position, takes the longest match and skips spaces, comments
 * and line breaks. Names, strings and bracketed texts are allocated from the allocator given to
 * SetShaderTokenAllocator and go back through FreeShaderTokenText. A failed scan looks like end of
 * input to the reader, so ShaderScannerFailed must be asked afterwards. ScannerEndText frees the
 * buffer.
 */
#include "Runtime/Shaders/ShaderScanner.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/StackAllocator.h"
#include "Runtime/Core/Utilities/FormatString.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ParserErrors.h"
#include "Runtime/Shaders/ShaderGlobals.h"
#include "Runtime/Shaders/ShaderScannerWords.h"

#include <strings.h>

#include <climits>
#include <cstring>

namespace
{
// Texts past this size are refused like a buffer that cannot be had: positions and the line
// counter stay within int.
constexpr size_t kMaxScannerText = size_t(INT_MAX) - 2;
// A #line directive keeps at most this many digits; further digits are read and dropped.
constexpr int kMaxLineDigits = 255;

// The buffer is owned from ScannerBeginText until ScannerEndText, while the allocator is borrowed
// and untouched by both. The line, the lexical state and the failed flag outlive ScannerEndText,
// so they can still be read after the buffer is gone.
struct ScannerState
{
    char* buffer = nullptr; // the text and two NUL bytes
    size_t length = 0;      // the text's length: the end of input
    size_t position = 0;
    int line = 1;
    ShaderLexState state = SC_MAIN;
    bool ended = false;
    bool failed = false;
    // The member to read depends on the last token: `integer` for words, `number` for TOK_NUMBER,
    // `text` for TOK_ID, TOK_STRING and TOK_BRACKETED.
    ShaderTokenValue value{};
    StackAllocator* allocator = nullptr;
};

ScannerState g_Scanner;

void CountLine()
{
    // A #LINE directive can set the counter to INT_MAX, and incrementing that would overflow a
    // signed int.
    if (g_Scanner.line < INT_MAX)
    {
        ++g_Scanner.line;
    }
}

// Ends the input: every later call answers 0.
int EndOfInput()
{
    g_Scanner.ended = true;
    g_Scanner.position = g_Scanner.length;
    return 0;
}

// A failure that the grammar cannot see in the tokens: the message goes to the list unprefixed.
int FailScan(const char* message)
{
    // Without an error list the message is lost, but the scan still fails.
    if (Prismark::ParserErrors* errors = Prismark::GetParseGlobals().errors)
    {
        errors->Add(message, g_Scanner.line, false, false);
    }
    g_Scanner.failed = true;
    return EndOfInput();
}

// A token text that cannot be had ends the scan like the grammar's full stacks.
int FailTokenText()
{
    ReportParseError("memory exhausted", Prismark::ParserMessageKind::Stop);
    g_Scanner.failed = true;
    return EndOfInput();
}

// The byte at `offset` from the current position, or -1 at the end of input.
int Peek(size_t offset)
{
    const size_t at = g_Scanner.position + offset;
    // The cast keeps bytes of 0x80 and above positive, so they cannot be mistaken for the -1 of
    // the end. A NUL byte inside the text answers 0, not -1.
    return at < g_Scanner.length ? static_cast<unsigned char>(g_Scanner.buffer[at]) : -1;
}

bool IsLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsIdentifierStart(int c)
{
    // Counting '#' as a name character lets a directive be measured as an identifier, which
    // DirectiveOf then compares.
    return IsLetter(c) || c == '_' || c == '#';
}

bool IsIdentifierPart(int c)
{
    return IsIdentifierStart(c) || IsDigit(c);
}

// Like the other Match functions, this only measures: it returns the matched length, or 0 for no
// match, and leaves the position for ScanOne to advance. The end of input is no name character, so
// the loop stops there.
size_t MatchIdentifier()
{
    if (!IsIdentifierStart(Peek(0)))
    {
        return 0;
    }
    size_t length = 1;
    while (IsIdentifierPart(Peek(length)))
    {
        ++length;
    }
    return length;
}

// `[`, a name start, then name characters or space . , ( ), then `]`.
size_t MatchBracketed()
{
    if (Peek(0) != '[' || !IsIdentifierStart(Peek(1)))
    {
        return 0;
    }
    size_t length = 2;
    for (;;)
    {
        const int c = Peek(length);
        if (c == ']')
        {
            return length + 1;
        }
        // A line break or the end of input also lands here, so a bracketed text stays on one line.
        // `[Off]` matches with length 5, while `[0]` gives 0 because a digit cannot start the
        // name.
        if (!IsIdentifierPart(c) && c != ' ' && c != '.' && c != ',' && c != '(' && c != ')')
        {
            return 0;
        }
        ++length;
    }
}

// -?digits(.digits*)? or -?.digits+
size_t MatchNumber()
{
    // For `-1.5` the sign and one digit make length 2, then the point and one fraction digit make
    // 4. `5.` gives 2, while `-` and `-.` give 0. Exponents are not part of a number: `1e5`
    // matches only the `1`.
    size_t length = Peek(0) == '-' ? 1 : 0;
    size_t digits = 0;
    while (IsDigit(Peek(length + digits)))
    {
        ++digits;
    }
    length += digits;
    if (Peek(length) != '.')
    {
        return digits > 0 ? length : 0;
    }
    size_t fraction = 0;
    while (IsDigit(Peek(length + 1 + fraction)))
    {
        ++fraction;
    }
    if (digits == 0 && fraction == 0)
    {
        return 0;
    }
    return length + 1 + fraction;
}

enum DirectiveKind
{
    kNoDirective,
    kLineDirective,
    kWarningDirective,
    kErrorDirective,
};

DirectiveKind DirectiveOf(size_t identifierLength)
{
    const char* at = g_Scanner.buffer + g_Scanner.position;
    // The exact length is required as well as the letters, so `#LINES` stays an ordinary
    // identifier. Case is ignored.
    if (identifierLength == 5 && strncasecmp(at, "#LINE", 5) == 0)
    {
        return kLineDirective;
    }
    if (identifierLength == 8 && strncasecmp(at, "#WARNING", 8) == 0)
    {
        return kWarningDirective;
    }
    if (identifierLength == 6 && strncasecmp(at, "#ERROR", 6) == 0)
    {
        return kErrorDirective;
    }
    return kNoDirective;
}

// A double quote, anything but a double quote, a double quote; unterminated is no match.
size_t MatchString()
{
    if (Peek(0) != '"')
    {
        return 0;
    }
    // The quote seen above proves that the position is below the length, so the remaining size
    // cannot wrap around.
    const void* close =
        std::memchr(g_Scanner.buffer + g_Scanner.position + 1, '"', g_Scanner.length - g_Scanner.position - 1);
    // The length includes both quotes: `"ab"` gives 4.
    return close != nullptr ? static_cast<const char*>(close) - (g_Scanner.buffer + g_Scanner.position) + 1 : 0;
}

size_t MatchSpaces()
{
    size_t length = 0;
    while (Peek(length) == ' ' || Peek(length) == '\t')
    {
        ++length;
    }
    return length;
}

size_t MatchLineComment()
{
    if (Peek(0) != '/' || Peek(1) != '/')
    {
        return 0;
    }
    size_t length = 2;
    // The line break is not part of the comment, so the line break rule still sees and counts it.
    for (int c = Peek(length); c != -1 && c != '\r' && c != '\n'; c = Peek(length))
    {
        ++length;
    }
    return length;
}

// CR LF and LF CR are one break each.
size_t MatchLineBreak()
{
    const int c = Peek(0);
    if (c != '\r' && c != '\n')
    {
        return 0;
    }
    const int next = Peek(1);
    // Two equal characters are two breaks: LF LF gives 1 here and the second LF is matched by the
    // next scan.
    return (next == '\r' || next == '\n') && next != c ? 2 : 1;
}

// Copies `length` bytes at `offset` into a NUL-terminated token text; false when none can be had.
bool MakeTokenText(size_t offset, size_t length)
{
    // Without an allocator, tokens that carry text fail, whereas words and numbers still scan.
    if (g_Scanner.allocator == nullptr)
    {
        return false;
    }
    char* text = static_cast<char*>(g_Scanner.allocator->Allocate(length + 1, 16));
    if (text == nullptr)
    {
        return false;
    }
    std::memcpy(text, g_Scanner.buffer + offset, length);
    text[length] = '\0';
    // The text now belongs to whoever takes the token, until FreeShaderTokenText gives it back.
    g_Scanner.value.text = text;
    return true;
}

// The characters after #LINE: spaces and tabs skipped, digits collected, the first other character
// consumed; the counter saturates rather than overflowing on long digit runs.
int ReadLineDirective()
{
    long long value = 0;
    int digits = 0;
    for (;;)
    {
        const int c = Peek(0);
        // A NUL byte ends the directive just as the end of the text does.
        if (c == -1 || c == 0)
        {
            ReportParseError("EOF in #LINE directive");
            return EndOfInput();
        }
        ++g_Scanner.position;
        if (c == ' ' || c == '\t')
        {
            continue;
        }
        if (!IsDigit(c))
        {
            break;
        }
        if (digits < kMaxLineDigits)
        {
            ++digits;
            value = value * 10 + (c - '0');
            // Clamping after each digit keeps the value small enough that the next multiplication
            // by ten fits a long long.
            if (value > INT_MAX)
            {
                value = INT_MAX;
            }
        }
    }
    // Without any digits the line becomes 0.
    g_Scanner.line = static_cast<int>(value);
    return -1;
}

// #ERROR and #WARNING: the rest of the line, unchanged, is the message; the line break stays.
int ReadMessageDirective(bool warning)
{
    while (Peek(0) == ' ' || Peek(0) == '\t')
    {
        ++g_Scanner.position;
    }
    const size_t start = g_Scanner.position;
    for (;;)
    {
        const int c = Peek(0);
        // A line break directly after the directive means an empty message, which is reported as
        // unterminated and ends the input.
        if (c == -1 || c == 0 || ((c == '\r' || c == '\n') && g_Scanner.position == start))
        {
            ReportParseError(warning ? "#warning not terminated" : "#error not terminated");
            return EndOfInput();
        }
        if (c == '\r' || c == '\n')
        {
            break;
        }
        ++g_Scanner.position;
    }
    if (Prismark::ParserErrors* errors = Prismark::GetParseGlobals().errors)
    {
        // The message is a slice of the buffer without its own terminator, so it is copied before
        // being passed as a C string.
        EngineString message(g_Scanner.buffer + start, g_Scanner.position - start);
        errors->Add(message.c_str(), g_Scanner.line, warning, false, Prismark::ParserMessageKind::Directive);
    }
    return -1;
}

// Nested /* */ comments; the opening "/*" is already consumed.
int ReadBlockComment()
{
    int depth = 1;
    while (depth > 0)
    {
        const int c = Peek(0);
        if (c == -1 || c == 0)
        {
            ReportParseError("Block comment not closed (EOF in comment)");
            return EndOfInput();
        }
        ++g_Scanner.position;
        if (c == '/' && Peek(0) == '*')
        {
            ++g_Scanner.position;
            ++depth;
        }
        else if (c == '*')
        {
            while (Peek(0) == '*')
            {
                ++g_Scanner.position;
            }
            if (Peek(0) == '/')
            {
                ++g_Scanner.position;
                --depth;
            }
        }
        else if (c == '\n')
        {
            CountLine();
        }
        else if (c == '\r')
        {
            CountLine();
            // The LF of a CR LF pair is consumed here so that the pair counts as one line.
            if (Peek(0) == '\n')
            {
                ++g_Scanner.position;
            }
        }
    }
    return -1;
}

// The common rules in priority order; an earlier rule keeps a tie.
enum CommonRule
{
    // The values up to kRuleBlockComment index the `lengths` array in ScanOne, so both must keep
    // the same order. kRuleCharacter has no entry there and is the fallback.
    kRuleWord,
    kRuleBracketed,
    kRuleNumber,
    kRuleDirective,
    kRuleIdentifier,
    kRuleString,
    kRuleSpaces,
    kRuleLineComment,
    kRuleLineBreak,
    kRuleBlockComment,
    kRuleCharacter,
};

// SC_COLORMATERIAL knows only its two words; everything else, line breaks included, is skipped
// without counting.
int ScanColorMaterialToken()
{
    while (g_Scanner.position < g_Scanner.length)
    {
        const ShaderWord* word = nullptr;
        ShaderWord scratch{};
        const size_t length = MatchShaderWord(SC_COLORMATERIAL, g_Scanner.buffer + g_Scanner.position,
                                              g_Scanner.length - g_Scanner.position, word, scratch);
        if (length > 0)
        {
            g_Scanner.position += length;
            // Unlike ScanOne, this takes the next state without testing for a negative value, so
            // the words of this state must name one.
            g_Scanner.state = static_cast<ShaderLexState>(word->nextState);
            g_Scanner.value.integer = word->value;
            return word->token;
        }
        // One byte is dropped and the words are tried again at the next, so a word is found
        // wherever it begins.
        ++g_Scanner.position;
    }
    return EndOfInput();
}

// One token, or -1 for skipped input.
int ScanOne()
{
    if (g_Scanner.state == SC_COLORMATERIAL)
    {
        return ScanColorMaterialToken();
    }
    const size_t available = g_Scanner.length - g_Scanner.position;
    CommonRule rule = kRuleCharacter;
    size_t best = 1;
    const ShaderWord* word = nullptr;
    ShaderWord scratch{};
    const size_t wordLength =
        MatchShaderWord(g_Scanner.state, g_Scanner.buffer + g_Scanner.position, available, word, scratch);
    const size_t identifier = MatchIdentifier();
    const DirectiveKind directive = DirectiveOf(identifier);
    // The entries are in CommonRule order. A directive has the same length as its identifier and
    // wins by standing before it.
    const size_t lengths[] = {
        wordLength,       MatchBracketed(),
        MatchNumber(),    directive != kNoDirective ? identifier : 0,
        identifier,       MatchString(),
        MatchSpaces(),    MatchLineComment(),
        MatchLineBreak(), Peek(0) == '/' && Peek(1) == '*' ? size_t(2) : size_t(0),
    };
    size_t longest = 0;
    for (size_t i = 0; i < std::size(lengths); ++i)
    {
        // The strict comparison gives a tie to the earlier rule: a word as long as the identifier
        // wins, but a word matching only 4 characters of a 7-character name loses to the name.
        if (lengths[i] > longest)
        {
            longest = lengths[i];
            rule = static_cast<CommonRule>(i);
        }
    }
    if (longest > 0)
    {
        best = longest;
    }
    const size_t start = g_Scanner.position;
    switch (rule)
    {
        case kRuleWord:
            g_Scanner.position += best;
            // A negative next state leaves the current one in force.
            if (word->nextState >= 0)
            {
                g_Scanner.state = static_cast<ShaderLexState>(word->nextState);
            }
            g_Scanner.value.integer = word->value;
            return word->token;
        case kRuleBracketed:
            g_Scanner.position += best;
            // The brackets are dropped: `[Off]` has length 5 and yields the 3 bytes after the
            // first.
            return MakeTokenText(start + 1, best - 2) ? TOK_BRACKETED : FailTokenText();
        case kRuleNumber:
            // The buffer is NUL-terminated and the conversion reads exactly the number's pattern.
            g_Scanner.value.number = SimpleStringToFloat(g_Scanner.buffer + start);
            g_Scanner.position += best;
            return TOK_NUMBER;
        case kRuleDirective:
            g_Scanner.position += best;
            if (directive == kLineDirective)
            {
                return ReadLineDirective();
            }
            return ReadMessageDirective(directive == kWarningDirective);
        case kRuleIdentifier:
            g_Scanner.position += best;
            return MakeTokenText(start, best) ? TOK_ID : FailTokenText();
        case kRuleString:
            // Strings may span lines. Their line feeds are counted before the token is returned,
            // so the line reported with it is that of the closing quote.
            for (size_t i = start + 1; i + 1 < start + best; ++i)
            {
                if (g_Scanner.buffer[i] == '\n')
                {
                    CountLine();
                }
            }
            g_Scanner.position += best;
            // An empty string has length 2 and yields a text of zero bytes, which is still
            // allocated and must be given back.
            return MakeTokenText(start + 1, best - 2) ? TOK_STRING : FailTokenText();
        case kRuleSpaces:
        case kRuleLineComment:
            g_Scanner.position += best;
            return -1;
        case kRuleLineBreak:
            g_Scanner.position += best;
            CountLine();
            return -1;
        case kRuleBlockComment:
            g_Scanner.position += best;
            return ReadBlockComment();
        case kRuleCharacter:
            g_Scanner.position += 1;
            // As an unsigned value the byte cannot become -1, which would mean skipped input.
            return static_cast<unsigned char>(g_Scanner.buffer[start]);
    }
    return FailScan("fatal flex scanner internal error--no action found");
}
} // namespace

bool ScannerBeginText(const char* text, size_t length)
{
    // Frees the buffer of a text that was not ended. It also sets the ended flag, so the resets
    // must follow it.
    ScannerEndText();
    g_Scanner.line = 1;
    g_Scanner.state = SC_MAIN;
    g_Scanner.position = 0;
    g_Scanner.length = 0;
    g_Scanner.ended = false;
    g_Scanner.failed = false;
    g_Scanner.value.integer = 0;
    // The limit is tested first, so adding the two terminators cannot overflow.
    char* buffer = length <= kMaxScannerText
                       ? static_cast<char*>(MemAllocLabelledWithOptions(
                             length + 2, 16, kMemShader, kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__))
                       : nullptr;
    if (buffer == nullptr)
    {
        FailScan("out of dynamic memory in yy_scan_bytes()");
        return false;
    }
    // An empty text may come with a null pointer, which memcpy must not receive.
    if (length > 0)
    {
        std::memcpy(buffer, text, length);
    }
    buffer[length] = '\0';
    buffer[length + 1] = '\0';
    g_Scanner.buffer = buffer;
    g_Scanner.length = length;
    return true;
}

// Repeats ScanOne until it gives something other than skipped input. A directive or comment cut
// off by the end also arrives here as 0, and after the end each further call returns 0 again.
int ScanShaderToken()
{
    while (!g_Scanner.ended && g_Scanner.position < g_Scanner.length)
    {
        const int token = ScanOne();
        if (token >= 0)
        {
            return token;
        }
    }
    return EndOfInput();
}

void ScannerEndText()
{
    if (g_Scanner.buffer != nullptr)
    {
        MemFreeLabelled(g_Scanner.buffer, kMemShader);
    }
    // Clearing the pointer makes a second call harmless, including the one at the start of
    // ScannerBeginText.
    g_Scanner.buffer = nullptr;
    g_Scanner.length = 0;
    g_Scanner.position = 0;
    g_Scanner.ended = true;
}

// Only lists the message: it neither ends the scan nor sets the failed flag, which callers here do
// themselves where needed. The line is the scanner's current one, which may lie past the token
// that caused the error.
void ReportParseError(const char* message, Prismark::ParserMessageKind kind)
{
    if (Prismark::ParserErrors* errors = Prismark::GetParseGlobals().errors)
    {
        errors->Add(FormatString("Parse error: %s", message).c_str(), g_Scanner.line, false, false, kind);
    }
}

const ShaderTokenValue& GetShaderTokenValue()
{
    // This refers to the live state, so the next token can overwrite it; a value needed longer
    // must be copied first.
    return g_Scanner.value;
}

int GetShaderScannerLine()
{
    return g_Scanner.line;
}

ShaderLexState GetShaderScannerState()
{
    return g_Scanner.state;
}

bool ShaderScannerFailed()
{
    // Stays set until the next ScannerBeginText.
    return g_Scanner.failed;
}

void SetShaderTokenAllocator(StackAllocator* allocator)
{
    // Must be set before scanning and outlive the texts taken from it. Null detaches it.
    g_Scanner.allocator = allocator;
}

StackAllocator* GetShaderTokenAllocator()
{
    return g_Scanner.allocator;
}

void FreeShaderTokenText(char* text)
{
    // Once the allocator is detached this does nothing, so texts must be given back before that.
    if (text != nullptr && g_Scanner.allocator != nullptr)
    {
        g_Scanner.allocator->Deallocate(text);
    }
}
