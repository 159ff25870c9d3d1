/*
 * Turns managed call frames and exception chains into text, and rewrites finished trace text into
 * a shorter form, line by line. One shared function formats frames, and both the plain trace and
 * the exception text go through it, while PostprocessStacktrace works on text alone. The only
 * state is projectFolder, read again at each clean-up, so SetProjectFolder has to run before the
 * first text whose paths should be shortened. The marks and prefixes that steer both halves come
 * from ScriptTexts. The builder chain at the end makes the class visible to scripts.
 */
#include "ScriptAPI/Engine/StackTraceUtility.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Corlib.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/StackFrames.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

#include <string_view>

namespace VorlaEngine
{
Managed::String* StackTraceUtility::projectFolder = nullptr;

namespace
{
namespace T = ScriptTexts;

std::string FolderText()
{
    return StackTraceUtility::projectFolder ? Managed::ToUtf8(StackTraceUtility::projectFolder) : std::string();
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Text of nothing but white space ends with begin equal to end and gives an empty string. Removing
// '\r' here lets PostprocessStacktrace split at '\n' alone and still handle lines that end in
// both.
std::string Trimmed(std::string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsSpace(text[begin]))
    {
        ++begin;
    }
    while (end > begin && IsSpace(text[end - 1]))
    {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps the count, so a text shorter than the prefix compares unequal instead of
    // throwing.
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size test has to come first: the subtraction is unsigned and would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void RemoveAll(std::string& text, std::string_view removed)
{
    // An empty pattern is found at every position and erasing it removes nothing, so the loop
    // below would not end. An unset project folder arrives here as such a pattern.
    if (removed.empty())
    {
        return;
    }
    // The search resumes at the cut, so a match that only a removal creates across it stays:
    // taking "ab" out of "aabb" leaves "ab".
    for (size_t at = text.find(removed); at != std::string::npos; at = text.find(removed, at))
    {
        text.erase(at, removed.size());
    }
}

bool IsSystemType(std::string_view line)
{
    for (const char* prefix : T::kSystemTypePrefixes)
    {
        if (StartsWith(line, prefix))
        {
            return true;
        }
    }
    return false;
}

std::string TypeShortName(const Managed::Class* klass)
{
    return klass ? klass->name : std::string();
}
} // namespace

void StackTraceUtility::SetProjectFolder(Managed::String* folder)
{
    projectFolder = folder;
}

std::string StackTraceUtility::ExtractFormattedStackTrace(const std::vector<const Managed::Method*>& frames)
{
    std::string text;
    text.reserve(255);
    for (const Managed::Method* method : frames)
    {
        // Both pointers are read below for the names, so a frame lacking either one is skipped
        // without leaving a blank line.
        if (!method || !method->klass)
        {
            continue;
        }
        const Managed::Class* type = method->klass;
        if (!type->namespaze.empty())
        {
            text += type->namespaze;
            text += T::kNamespaceSeparator;
        }
        text += type->name;
        text += T::kMemberSeparator;
        text += method->name;
        text += T::kParameterListOpening;
        for (int32_t i = 0; i < method->GetParamCount(); ++i)
        {
            if (i > 0)
            {
                text += T::kParameterSeparator;
            }
            // Parameters show the class name without its namespace, unlike the declaring type
            // above. A null parameter class adds nothing, but its separator is still written.
            text += TypeShortName(method->GetParamClass(i));
        }
        text += T::kClosingText;
        // The runtime keeps no file information, so no frame gets a location part.
        text += T::kLineEnd;
    }
    return text;
}

Managed::String* StackTraceUtility::ExtractStackTrace()
{
    return Managed::NewString(ExtractFormattedStackTrace(Managed::GetManagedFrames(1)));
}

bool StackTraceUtility::IsSystemStacktraceType(Managed::Object* name)
{
    // The class has to match exactly, which is also what makes the cast below valid.
    if (!name || Managed::GetObjectClass(name) != Managed::GetCorlib().string)
    {
        Managed::RaiseNullReference();
    }
    return IsSystemType(Managed::ToUtf8(reinterpret_cast<Managed::String*>(name)));
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Managed::Object* exceptiono, Managed::String*& message,
                                                           Managed::String*& stackTrace)
{
    if (!exceptiono)
    {
        Managed::RaiseArgument(T::kNullExceptionMessage);
    }
    if (!Managed::IsInstanceOf(exceptiono, Managed::GetCorlib().exception))
    {
        Managed::RaiseArgument(T::kNonExceptionMessage);
    }
    std::string text;
    std::string trace;
    // Walks from the outermost exception inwards and puts each trace in front of those gathered so
    // far. For A wrapping B the result is B's trace, then the chain prefix with A's type and
    // message, then A's trace. The variable text is overwritten on each pass, so it ends up
    // describing B.
    for (const auto* e = static_cast<const Managed::ExceptionObject*>(exceptiono); e;
         e = static_cast<const Managed::ExceptionObject*>(e->m_InnerException))
    {
        const std::string own = e->m_StackTrace ? Managed::ToUtf8(e->m_StackTrace) : std::string();
        trace = trace.empty() ? own : own + T::kLineEnd + trace;
        text = TypeShortName(Managed::GetObjectClass(e));
        const std::string ownMessage = e->m_Message ? Managed::ToUtf8(e->m_Message) : std::string();
        // A message of white space counts as missing, yet one that is kept goes in untrimmed.
        if (!Trimmed(ownMessage).empty())
        {
            text += T::kMessageSeparator;
            text += ownMessage;
        }
        // The innermost exception gets no heading inside the trace, because its text is returned
        // as the message.
        if (e->m_InnerException)
        {
            trace = T::kChainPrefix + text + T::kLineEnd + trace;
        }
    }
    message = Managed::NewString(text);
    stackTrace = Managed::NewString(trace + T::kLineEnd + ExtractFormattedStackTrace(Managed::GetManagedFrames(1)));
}

Managed::String* StackTraceUtility::ExtractStringFromException(Managed::Object* exception)
{
    Managed::String* message = nullptr;
    Managed::String* stackTrace = nullptr;
    ExtractStringFromExceptionInternal(exception, message, stackTrace);
    return Managed::NewString(Managed::ToUtf8(message) + T::kLineEnd + Managed::ToUtf8(stackTrace));
}

Managed::String* StackTraceUtility::PostprocessStacktrace(Managed::String* oldString,
                                                          bool stripEngineInternalInformation)
{
    if (!oldString)
    {
        return Managed::NewString("");
    }
    const std::string old = Managed::ToUtf8(oldString);
    std::vector<std::string> pieces;
    // Text ending in '\n' yields an empty last piece, which the main loop drops again.
    for (size_t start = 0;;)
    {
        const size_t end = old.find('\n', start);
        pieces.push_back(Trimmed(std::string_view(old).substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos)
        {
            break;
        }
        start = end + 1;
    }
    const bool strip = stripEngineInternalInformation;
    const std::string folder = FolderText();
    std::string out;
    out.reserve(old.size());
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        std::string line = pieces[i];
        if (line.empty() || StartsWith(line, T::kSkipPrefix))
        {
            continue;
        }
        // Ends the whole output, not just this line: whatever follows the stop prefix is lost too.
        if (strip && StartsWith(line, T::kStopPrefix))
        {
            break;
        }
        // Of a run of system lines only the last survives, cut at the marker: in system, system,
        // user the first is skipped and the second is shortened. The final piece has no successor
        // to compare with, so this step leaves it alone.
        if (strip && i + 1 < pieces.size() && IsSystemType(line))
        {
            if (IsSystemType(pieces[i + 1]))
            {
                continue;
            }
            const size_t cut = line.find(T::kSystemCutMarker);
            if (cut != std::string::npos)
            {
                line.erase(cut);
            }
        }
        // Lines enclosed by the two marks go only when stripping, whereas the drop markers apply
        // in either mode.
        bool dropped = strip && StartsWith(line, T::kOpenMark) && EndsWith(line, T::kCloseMark);
        for (const char* marker : T::kDropMarkers)
        {
            dropped = dropped || line.find(marker) != std::string::npos;
        }
        if (dropped)
        {
            continue;
        }
        if (StartsWith(line, T::kFramePrefix))
        {
            // The count is a literal, so it has to change together with kFramePrefix.
            line.erase(0, 3);
        }
        const size_t region = line.find(T::kRegionMarker);
        if (region != std::string::npos)
        {
            // Searching from the region onwards ignores close marks earlier in the line. Without a
            // later one the region stays.
            const size_t close = line.find(T::kCloseMark, region);
            if (close != std::string::npos && close > region)
            {
                line.erase(region, close - region + std::string_view(T::kCloseMark).size());
            }
        }
        RemoveAll(line, T::kRemovedText);
        // Runs before backslashes are turned into slashes, so the folder matches only if it uses
        // the same separators as the incoming paths.
        RemoveAll(line, folder);
        for (char& c : line)
        {
            c = c == '\\' ? '/' : c;
        }
        // Only the last marker is rewritten: five characters give way to the location prefix, and
        // the closing text goes at the end of the line.
        const size_t location = line.rfind(T::kLocationMarker);
        if (location != std::string::npos)
        {
            line.erase(location, 5);
            line.insert(location, T::kLocationPrefix);
            line += T::kClosingText;
        }
        out += line;
        out += T::kLineEnd;
    }
    return Managed::NewString(out);
}

namespace
{
using S = StackTraceUtility;

void Construct(S*) {}

// projectFolder is registered by address, so scripts and the C++ code share one variable.
// ExtractFormattedStackTrace is left out because its vector parameter serves C++ callers.
Managed::Class* const s_StackTraceUtility =
    Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "StackTraceUtility")
        .StaticField<Managed::String*>("projectFolder", &S::projectFolder, Managed::kFieldPrivate)
        .Constructor<&Construct>()
        .Method<&S::SetProjectFolder>("SetProjectFolder")
        .Method<&S::ExtractStackTrace>("ExtractStackTrace")
        .Method<&S::IsSystemStacktraceType>("IsSystemStacktraceType", Managed::kMethodPrivate)
        .Method<&S::ExtractStringFromException>("ExtractStringFromException")
        .Method<&S::ExtractStringFromExceptionInternal>("ExtractStringFromExceptionInternal")
        .Method<&S::PostprocessStacktrace>("PostprocessStacktrace")
        .Register();
} // namespace
} // namespace VorlaEngine
