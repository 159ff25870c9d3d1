/*
 * Sizes and places nested groups in four steps whose order matters: CalcWidth, SetHorizontal,
 * CalcHeight, SetVertical. The Calc steps work upward, asking children first and combining their
 * ranges into the group's own; the Set steps work downward, dividing the granted room among the
 * children. Heights wait for widths because wrapped text needs its final width. The child totals,
 * stretch counts and margin that a Calc step leaves behind are the input of the matching Set step.
 * A scroll group wraps the same steps so that its content can be larger than the visible
 * rectangle. Apart from sizing, GetNext hands the entries back in the order they were added.
 */
#include "ScriptAPI/Engine/GUI/GUILayoutGroup.h"

#include "Platform/Managed/ClassBuilder.h"
#include "Platform/Managed/Collections.h"
#include "Platform/Managed/Invocation.h"
#include "Platform/Managed/Objects.h"
#include "ScriptAPI/Engine/EngineImage.h"
#include "ScriptAPI/Engine/GUI/Event.h"
#include "ScriptAPI/Engine/GUI/GUILayoutUtility.h"
#include "ScriptAPI/Engine/GUI/GUIScriptChecks.h"
#include "ScriptAPI/Engine/GUI/GUIStyle.h"
#include "ScriptAPI/Engine/Mathf.h"
#include "ScriptAPI/Engine/ScriptTexts.h"

#include <algorithm>
#include <cstdio>

namespace VorlaEngine
{
using GUIChecks::Checked;
using GUIChecks::CurrentEvent;

namespace
{
// Stretch factors come from options unchecked; their sums wrap as the script side's integers do.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the sum is made in unsigned: 2147483647 plus 1 gives
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Goes through the virtual get_margin, so for a nested group this is the margin its own Calc step
// may have just rewritten. Callers must therefore run the child's Calc method first.
RectOffset& Margin(GUILayoutEntry& entry)
{
    RectOffset* margin = entry.get_margin();
    if (margin == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return *margin;
}

// The lower bound is tested first, so it wins when it lies above the upper one.
} // namespace

// The placeholder child sizes and stretch counts of 100 last until a Calc step runs with at least
// one entry; an empty group returns early there and keeps them.
void GUILayoutGroup::Construct(GUILayoutGroup* self)
{
    self->entries = Managed::NewList<GUILayoutEntry*>();
    self->isVertical = true;
    self->resetCoords = false;
    self->spacing = 0.0f;
    self->windowID = -1;
    self->cursor = 0;
    self->stretchableCountX = 100;
    self->stretchableCountY = 100;
    self->userSpecifiedWidth = false;
    self->userSpecifiedHeight = false;
    self->childMinWidth = 100.0f;
    self->childMaxWidth = 100.0f;
    self->childMinHeight = 100.0f;
    self->childMaxHeight = 100.0f;
    // The margin object exists before the entry part applies the style, which copies into it.
    auto* margin = reinterpret_cast<RectOffset*>(Managed::NewObject(Managed::ClassOf<RectOffset>()));
    RectOffset::Construct(margin);
    self->m_Margin = margin;
    // The zero range leaves the maximum unset, which lets CalcWidth and CalcHeight derive it from
    // the children and sum up the stretch factors.
    GUILayoutEntry::Construct(self, 0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
}

GUILayoutGroup* GUILayoutGroup::New()
{
    auto* group = reinterpret_cast<GUILayoutGroup*>(Managed::NewObject(Managed::ClassOf<GUILayoutGroup>()));
    Construct(group);
    return group;
}

void GUILayoutGroup::Add(GUILayoutEntry* entry)
{
    entries->Add(entry);
}

// Each call uses up one entry, so callers must ask for no more entries than were added, in the
// same order. After three Add calls a fourth GetNext raises an argument error that reports the
// cursor, the count and the current event's raw type, or -1 without an event.
GUILayoutEntry* GUILayoutGroup::GetNext()
{
    if (cursor < entries->Count())
    {
        return (*entries)[cursor++];
    }
    Event* current = Event::get_current();
    const int32_t rawType = current != nullptr ? static_cast<int32_t>(current->get_rawType()) : -1;
    char message[320];
    std::snprintf(message, sizeof(message), ScriptTexts::kGUILayoutGetNextFormat, cursor, entries->Count(), rawType);
    Managed::RaiseArgument(message);
}

// Turns a null list element into the script's null-reference error, so the layout loops can work
// with plain references.
GUILayoutEntry& GUILayoutGroup::Child(int32_t index)
{
    GUILayoutEntry* child = (*entries)[index];
    if (child == nullptr)
    {
        Managed::RaiseNullReference();
    }
    return *child;
}

// Spaces are recognised by the identity of their style object, not by a type. The null test
// matters while no space style exists: without it, an entry with no style would compare equal and
// pass for a space.
bool GUILayoutGroup::IsSpace(GUILayoutEntry& entry) const
{
    return GUILayoutUtility::s_SpaceStyle != nullptr && entry.m_Style == GUILayoutUtility::s_SpaceStyle;
}

// Copies the four margin values into the group's own object instead of sharing the style's.
// CalcWidth and CalcHeight may overwrite that margin with values from the children, and the style,
// which other entries can share, must not change with it.
void GUILayoutGroup::ApplyStyleSettings(GUIStyle* style)
{
    // Runs first because it raises on a null style, which the next line would otherwise
    // dereference.
    GUILayoutEntry::ApplyStyleSettings(style);
    RectOffset* margin = style->get_margin();
    m_Margin->set_left(margin->get_left());
    m_Margin->set_right(margin->get_right());
    m_Margin->set_top(margin->get_top());
    m_Margin->set_bottom(margin->get_bottom());
}

void GUILayoutGroup::ApplyOptions(GUILayoutOptions* options)
{
    if (options == nullptr)
    {
        return;
    }
    // The base pass has already raised on any null element, so the loop below reads the type
    // without testing again.
    GUILayoutEntry::ApplyOptions(options);
    for (int32_t i = 0; i < Managed::GetArrayLength(options); ++i)
    {
        GUILayoutOption* option = (*options)[i];
        switch (option->type)
        {
            case GUILayoutOption::Type::fixedWidth:
            case GUILayoutOption::Type::minWidth:
            case GUILayoutOption::Type::maxWidth:
                userSpecifiedHeight = true;
                break;
            case GUILayoutOption::Type::fixedHeight:
            case GUILayoutOption::Type::minHeight:
            case GUILayoutOption::Type::maxHeight:
                userSpecifiedWidth = true;
                break;
            case GUILayoutOption::Type::spacing:
                // Spacing is read as a boxed integer; a boxed float here raises the invalid-cast
                // error.
                spacing = static_cast<float>(option->IntValue());
                break;
            default:
                break;
        }
    }
}

// A vertical group is as wide as its widest child, a horizontal one as wide as its children in a
// row. The result goes into the child totals, which SetHorizontal needs later, and into the
// group's own range, which the parent reads.
void GUILayoutGroup::CalcWidth()
{
    GUIStyle& style = Checked(m_Style);
    const int32_t count = entries->Count();
    if (count == 0)
    {
        // With no children the group shrinks to its style's horizontal padding, and any range
        // given by options is replaced.
        maxWidth = minWidth = static_cast<float>(style.get_padding()->get_horizontal());
        return;
    }
    // The totals are built up in the loops, so they must restart at zero each time; the scroll
    // group can run a calculation more than once.
    childMinWidth = 0.0f;
    childMaxWidth = 0.0f;
    stretchableCountX = 0;
    int32_t firstMargin = 0;
    int32_t lastMargin = 0;
    bool first = true;
    if (isVertical)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry& child = Child(i);
            child.CalcWidth();
            RectOffset& margin = Margin(child);
            // A space in a vertical group takes up height, so it has no say in the width or the
            // side margins.
            if (!IsSpace(child))
            {
                // The smallest left and right margins are the part that all non-space children
                // share. With children 100 and 80 wide and side margins of 4 and 10, the widths
                // with margins are 108 and 100, and the shared margins are 4 and 4.
                firstMargin = first ? margin.get_left() : std::min(margin.get_left(), firstMargin);
                lastMargin = first ? margin.get_right() : std::min(margin.get_right(), lastMargin);
                const float horizontal = static_cast<float>(margin.get_horizontal());
                childMinWidth = std::max(child.minWidth + horizontal, childMinWidth);
                childMaxWidth = std::max(child.maxWidth + horizontal, childMaxWidth);
                first = false;
            }
            stretchableCountX = WrappingAdd(stretchableCountX, child.stretchWidth);
        }
        // The shared margins come off again because they are counted below as padding or handed to
        // the group's margin. In the example, 108 less 8 leaves 100.
        childMinWidth -= static_cast<float>(firstMargin) + static_cast<float>(lastMargin);
        childMaxWidth -= static_cast<float>(firstMargin) + static_cast<float>(lastMargin);
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry& child = Child(i);
            child.CalcWidth();
            RectOffset& margin = Margin(child);
            // A space adds its bare size, without spacing or margins. It also leaves lastMargin
            // and first untouched, so the next control collapses its margin with the control
            // before the space.
            if (IsSpace(child))
            {
                childMinWidth += child.minWidth;
                childMaxWidth += child.maxWidth;
            }
            else
            {
                // Neighbouring margins overlap instead of adding up: a right margin of 4 next to a
                // left margin of 6 gives a gap of 6, not 10. The first control gets no gap because
                // its outer margin is handled after the loop.
                const int32_t gap = first ? 0 : std::max(lastMargin, margin.get_left());
                childMinWidth += child.minWidth + spacing + static_cast<float>(gap);
                childMaxWidth += child.maxWidth + spacing + static_cast<float>(gap);
                lastMargin = margin.get_right();
                first = false;
            }
            stretchableCountX = WrappingAdd(stretchableCountX, child.stretchWidth);
        }
        // Each control added one spacing, which is one more than the gaps between them. Three
        // controls with a spacing of 5 add 15, and 10 remains.
        childMinWidth -= spacing;
        childMaxWidth -= spacing;
        firstMargin = Margin(Child(0)).get_left();
    }
    float leftPad = 0.0f;
    float rightPad = 0.0f;
    // A group with a look of its own absorbs the outer margins into its padding, the larger of the
    // two counting on each side: padding 6 and margin 4 give 6. A group without one adds no
    // padding and passes the margins outward through m_Margin, so the parent can collapse them
    // with its neighbours.
    if (m_Style != GUIStyle::get_none() || userSpecifiedWidth)
    {
        RectOffset* padding = style.get_padding();
        leftPad = static_cast<float>(std::max(padding->get_left(), firstMargin));
        rightPad = static_cast<float>(std::max(padding->get_right(), lastMargin));
    }
    else
    {
        m_Margin->set_left(firstMargin);
        m_Margin->set_right(lastMargin);
    }
    // A minimum from the options can be raised by the content but not lowered: 50 with content
    // needing 80 becomes 80, while 120 stays 120.
    minWidth = std::max(minWidth, childMinWidth + leftPad + rightPad);
    // A maximum of 0 means nobody set one, so the children's total is used and their stretch
    // factors carry over to this group. A given maximum stops the group from stretching.
    if (maxWidth == 0.0f)
    {
        stretchWidth = WrappingAdd(stretchWidth, WrappingAdd(stretchableCountX, style.get_stretchWidth() ? 1 : 0));
        maxWidth = childMaxWidth + leftPad + rightPad;
    }
    else
    {
        stretchWidth = 0;
    }
    // The minimum wins when the two cross, so a given maximum of 60 with content needing 80 ends
    // as 80.
    maxWidth = std::max(maxWidth, minWidth);
    // A fixed width in the style is applied last and overrides both the options and the content.
    if (style.get_fixedWidth() != 0.0f)
    {
        maxWidth = minWidth = style.get_fixedWidth();
        stretchWidth = 0;
    }
}

// The counterpart of CalcWidth with the axes swapped: here the vertical group sums and the
// horizontal one takes the tallest. It must follow SetHorizontal, because word-wrapped children
// measure their height from the width they were given.
void GUILayoutGroup::CalcHeight()
{
    GUIStyle& style = Checked(m_Style);
    const int32_t count = entries->Count();
    if (count == 0)
    {
        maxHeight = minHeight = static_cast<float>(style.get_padding()->get_vertical());
        return;
    }
    childMinHeight = 0.0f;
    childMaxHeight = 0.0f;
    stretchableCountY = 0;
    int32_t firstMargin = 0;
    int32_t lastMargin = 0;
    bool first = true;
    if (isVertical)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry& child = Child(i);
            child.CalcHeight();
            RectOffset& margin = Margin(child);
            if (IsSpace(child))
            {
                childMinHeight += child.minHeight;
                childMaxHeight += child.maxHeight;
            }
            else
            {
                // The same collapsing as for widths: a bottom margin of 4 above a top margin of 6
                // leaves 6 between the two controls.
                const int32_t gap = first ? 0 : std::max(lastMargin, margin.get_top());
                childMinHeight += child.minHeight + spacing + static_cast<float>(gap);
                childMaxHeight += child.maxHeight + spacing + static_cast<float>(gap);
                lastMargin = margin.get_bottom();
                first = false;
            }
            stretchableCountY = WrappingAdd(stretchableCountY, child.stretchHeight);
        }
        childMinHeight -= spacing;
        childMaxHeight -= spacing;
        firstMargin = Margin(Child(0)).get_top();
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry& child = Child(i);
            child.CalcHeight();
            RectOffset& margin = Margin(child);
            if (!IsSpace(child))
            {
                firstMargin = first ? margin.get_top() : std::min(margin.get_top(), firstMargin);
                lastMargin = first ? margin.get_bottom() : std::min(margin.get_bottom(), lastMargin);
                // Unlike the vertical branch of CalcWidth, the children are compared without their
                // margins, so nothing is taken off after the loop. The smallest top and bottom
                // margins are still collected for the padding step.
                childMinHeight = std::max(child.minHeight, childMinHeight);
                childMaxHeight = std::max(child.maxHeight, childMaxHeight);
                first = false;
            }
            stretchableCountY = WrappingAdd(stretchableCountY, child.stretchHeight);
        }
    }
    float topPad = 0.0f;
    float bottomPad = 0.0f;
    // Chooses between padding and passed-on margins as CalcWidth does, here for top and bottom.
    // SetVertical makes the matching choice when it places the children.
    if (m_Style != GUIStyle::get_none() || userSpecifiedHeight)
    {
        RectOffset* padding = style.get_padding();
        topPad = static_cast<float>(std::max(padding->get_top(), firstMargin));
        bottomPad = static_cast<float>(std::max(padding->get_bottom(), lastMargin));
    }
    else
    {
        m_Margin->set_top(firstMargin);
        m_Margin->set_bottom(lastMargin);
    }
    minHeight = std::max(minHeight, childMinHeight + topPad + bottomPad);
    if (maxHeight == 0.0f)
    {
        stretchHeight = WrappingAdd(stretchHeight, WrappingAdd(stretchableCountY, style.get_stretchHeight() ? 1 : 0));
        maxHeight = childMaxHeight + topPad + bottomPad;
    }
    else
    {
        stretchHeight = 0;
    }
    maxHeight = std::max(maxHeight, minHeight);
    if (style.get_fixedHeight() != 0.0f)
    {
        maxHeight = minHeight = style.get_fixedHeight();
        stretchHeight = 0;
    }
}

// Expects CalcWidth to have run on this group, since it divides the width using the child totals,
// stretch count and margin stored there.
void GUILayoutGroup::SetHorizontal(float x, float width)
{
    GUILayoutEntry::SetHorizontal(x, width);
    GUIStyle& style = Checked(m_Style);
    const bool styled = m_Style != GUIStyle::get_none();
    const int32_t count = entries->Count();
    // With resetCoords the children are placed from 0, relative to the group, while the group's
    // own rectangle keeps the real x.
    float x0 = resetCoords ? 0.0f : x;
    if (isVertical)
    {
        RectOffset* padding = styled ? style.get_padding() : nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry& child = Child(i);
            RectOffset& margin = Margin(child);
            float childX = 0.0f;
            float childWidth = 0.0f;
            if (styled)
            {
                // Each side keeps the larger of margin and padding. For a width of 200, padding of
                // 6 and margins of 4, the child starts 6 in and has 188 available.
                const float left = static_cast<float>(std::max(margin.get_left(), padding->get_left()));
                const float right = static_cast<float>(std::max(margin.get_right(), padding->get_right()));
                childX = x0 + left;
                childWidth = width - right - left;
            }
            else
            {
                // Undoes the margin that CalcWidth passed outward, then takes off the child's own.
                // For x 0, width 100, group margins of 4 and child margins of 10, the base runs
                // from -4 over 108, so the child starts at 6 with 88 available.
                const float baseX = x0 - static_cast<float>(m_Margin->get_left());
                const float baseWidth = width + static_cast<float>(m_Margin->get_horizontal());
                childX = baseX + static_cast<float>(margin.get_left());
                childWidth = baseWidth - static_cast<float>(margin.get_horizontal());
            }
            // A stretching child takes the full width even beyond its maximum; others are held
            // within their range and stay at the left edge.
            child.SetHorizontal(childX, child.stretchWidth != 0
                                            ? childWidth
                                            : Mathf::Clamp(childWidth, child.minWidth, child.maxWidth));
        }
        return;
    }
    if (styled)
    {
        RectOffset* padding = style.get_padding();
        int32_t leftPad = padding->get_left();
        int32_t rightPad = padding->get_right();
        // The empty case gets this far, unlike in SetVertical, so the guard keeps Child from being
        // asked for an index that does not exist.
        if (count > 0)
        {
            leftPad = std::max(leftPad, Margin(Child(0)).get_left());
            rightPad = std::max(rightPad, Margin(Child(count - 1)).get_right());
        }
        x0 += static_cast<float>(leftPad);
        width -= static_cast<float>(rightPad) + static_cast<float>(leftPad);
    }
    width -= spacing * static_cast<float>(count - 1);
    // A fraction of 0 gives the children their minimum widths and 1 their maximum. With totals of
    // 100 and 300 and a width of 200 it is 0.5, so each child lands halfway through its own range.
    // Equal totals are handled apart to avoid dividing by zero.
    const float t = childMinWidth == childMaxWidth
                        ? 0.0f
                        : Mathf::Clamp01((width - childMinWidth) / (childMaxWidth - childMinWidth));
    float extra = 0.0f;
    // Room beyond the children's maximum is split per stretch unit: a width of 400 against 300
    // with two units gives 50 each. The count must be at least 1, since it can be zero or, after
    // wrapping, negative.
    if (width > childMaxWidth && stretchableCountX >= 1)
    {
        extra = (width - childMaxWidth) / static_cast<float>(stretchableCountX);
    }
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry& child = Child(i);
        float w = Mathf::Lerp(child.minWidth, child.maxWidth, t);
        // Must use the same margin rules as the horizontal loop in CalcWidth, or the children
        // would not fill the width that was planned for them.
        if (!IsSpace(child))
        {
            RectOffset& margin = Margin(child);
            const int32_t left = first ? 0 : margin.get_left();
            x0 += static_cast<float>(std::max(lastMargin, left));
            lastMargin = margin.get_right();
            first = false;
        }
        w += extra * static_cast<float>(child.stretchWidth);
        // Only the values handed to the child are rounded; x0 keeps its fraction. Three children
        // of 33.4 start at 0, 33 and 67, whereas adding up rounded widths would put the third at
        // 66.
        child.SetHorizontal(Mathf::Round(x0), Mathf::Round(w));
        x0 += w + spacing;
    }
}

// The counterpart of SetHorizontal, relying on what CalcHeight stored. An empty group returns
// right after its own rectangle is set, so the code below may ask for the first and last child.
void GUILayoutGroup::SetVertical(float y, float height)
{
    GUILayoutEntry::SetVertical(y, height);
    const int32_t count = entries->Count();
    if (count == 0)
    {
        return;
    }
    GUIStyle& style = Checked(m_Style);
    const bool styled = m_Style != GUIStyle::get_none();
    float y0 = resetCoords ? 0.0f : y;
    if (!isVertical)
    {
        RectOffset* padding = styled ? style.get_padding() : nullptr;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry& child = Child(i);
            RectOffset& margin = Margin(child);
            float childY = 0.0f;
            float childHeight = 0.0f;
            if (styled)
            {
                const float top = static_cast<float>(std::max(margin.get_top(), padding->get_top()));
                const float bottom = static_cast<float>(std::max(margin.get_bottom(), padding->get_bottom()));
                childY = y0 + top;
                childHeight = height - bottom - top;
            }
            else
            {
                // The group's outward margin is added back before the child's own is taken off, so
                // children with larger margins than the shared one sit further in.
                childY = y0 - static_cast<float>(m_Margin->get_top()) + static_cast<float>(margin.get_top());
                childHeight =
                    height + static_cast<float>(m_Margin->get_vertical()) - static_cast<float>(margin.get_vertical());
            }
            // A child that does not stretch is held within its height range and stays at the top
            // of the row.
            child.SetVertical(childY, child.stretchHeight != 0
                                          ? childHeight
                                          : Mathf::Clamp(childHeight, child.minHeight, child.maxHeight));
        }
        return;
    }
    if (styled)
    {
        RectOffset* padding = style.get_padding();
        const int32_t topPad = std::max(padding->get_top(), Margin(Child(0)).get_top());
        const int32_t bottomPad = std::max(padding->get_bottom(), Margin(Child(count - 1)).get_bottom());
        y0 += static_cast<float>(topPad);
        height -= static_cast<float>(bottomPad) + static_cast<float>(topPad);
    }
    height -= spacing * static_cast<float>(count - 1);
    // When the room is below the children's total minimum, the fraction is held at 0 and they keep
    // their minimum heights. A height of 90 for children needing 120 therefore runs 30 past the
    // end of the group.
    const float t = childMinHeight == childMaxHeight
                        ? 0.0f
                        : Mathf::Clamp01((height - childMinHeight) / (childMaxHeight - childMinHeight));
    float extra = 0.0f;
    if (height > childMaxHeight && stretchableCountY >= 1)
    {
        extra = (height - childMaxHeight) / static_cast<float>(stretchableCountY);
    }
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry& child = Child(i);
        float h = Mathf::Lerp(child.minHeight, child.maxHeight, t);
        if (!IsSpace(child))
        {
            RectOffset& margin = Margin(child);
            const int32_t top = first ? 0 : margin.get_top();
            y0 += static_cast<float>(std::max(lastMargin, top));
            lastMargin = margin.get_bottom();
            first = false;
        }
        // Weighted by the child's own factor, so a factor of 0 gets nothing from the spare height
        // and 2 gets twice as much as 1.
        h += extra * static_cast<float>(child.stretchHeight);
        // As with widths, rounding applies to the child alone, so errors do not build up down the
        // column.
        child.SetVertical(Mathf::Round(y0), Mathf::Round(h));
        y0 += h + spacing;
    }
}

// Writes the group's own line, then one block per child. The child's virtual ToString lets nested
// groups repeat the same steps, each reading the static indent raised by 4 around the loop. The
// childMinHeight figure is printed with six decimals, such as 20.000000.
std::string GUILayoutGroup::TreeText()
{
    std::string text = EntryText() + " | " + std::to_string(childMinHeight) + " {\n";
    indent += 4;
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        GUILayoutEntry* child = (*entries)[i];
        text += child != nullptr ? Managed::ToUtf8(child->ToString()) : ScriptTexts::kGUILayoutNoStyleText;
        text += "\n";
    }
    indent -= 4;
    // Runs after the indent is back at the group's own level, so the closing text lines up with
    // the group's first line.
    for (int32_t i = 0; i < indent; ++i)
    {
        text += ScriptTexts::kGUILayoutIndentPiece;
    }
    return text + ScriptTexts::kGUILayoutGroupEndText;
}

Managed::String* GUILayoutGroup::ToString()
{
    return Managed::NewString(TreeText());
}

// Both scrollbar styles start as null and must be set before a layout in which a bar takes up
// room, because the sizing code raises on a missing one.
void GUIScrollGroup::Construct(GUIScrollGroup* self)
{
    self->calcMinWidth = self->calcMaxWidth = 0.0f;
    self->calcMinHeight = self->calcMaxHeight = 0.0f;
    self->clientWidth = self->clientHeight = 0.0f;
    self->needsHorizontalScrollbar = false;
    self->needsVerticalScrollbar = false;
    self->horizontalScrollbar = nullptr;
    self->verticalScrollbar = nullptr;
    self->allowHorizontalScroll = true;
    self->allowVerticalScroll = true;
    GUILayoutGroup::Construct(self);
}

// Finds out how wide the content wants to be, keeps that in calcMinWidth and calcMaxWidth, then
// reports a much smaller minimum so that a parent can make the group narrower than its content.
void GUIScrollGroup::CalcWidth()
{
    const float givenMin = minWidth;
    const float givenMax = maxWidth;
    if (allowHorizontalScroll)
    {
        // The limits given by options are set aside so that GUILayoutGroup::CalcWidth works from
        // the content alone; a maximum of 0 makes it take the children's total.
        minWidth = 0.0f;
        maxWidth = 0.0f;
    }
    GUILayoutGroup::CalcWidth();
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (allowHorizontalScroll)
    {
        // Content needing 500 reports a minimum of 32, while content needing 20 keeps 20. A
        // minimum from the options, applied next, replaces either.
        if (minWidth > 32.0f)
        {
            minWidth = 32.0f;
        }
        if (givenMin != 0.0f)
        {
            minWidth = givenMin;
        }
        // A given maximum again limits the group as a whole and ends its stretching, while
        // calcMaxWidth still describes the content.
        if (givenMax != 0.0f)
        {
            maxWidth = givenMax;
            stretchWidth = 0;
        }
    }
}

// Lays the children out at the content's minimum width when the visible part is narrower, and at
// the visible width otherwise. The choice is left in needsHorizontalScrollbar, which CalcHeight
// and SetVertical read afterwards.
void GUIScrollGroup::SetHorizontal(float x, float width)
{
    float clientSpace = width;
    if (needsVerticalScrollbar)
    {
        GUIStyle& bar = Checked(verticalScrollbar);
        // The vertical bar costs its fixed width plus its left margin: 200 wide with a bar of 15
        // and a margin of 1 leaves 184.
        clientSpace = width - bar.get_fixedWidth() - static_cast<float>(bar.get_margin()->get_left());
    }
    if (allowHorizontalScroll && clientSpace < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GUILayoutGroup::SetHorizontal(x, calcMinWidth);
        // The base call stored the content width in the rectangle, so the visible width is put
        // back. clientWidth keeps the width that the children were laid out in.
        rect.set_width(width);
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GUILayoutGroup::SetHorizontal(x, clientSpace);
    // Here too the base call stored the narrower client space, and the rectangle must cover the
    // bar as well.
    rect.set_width(width);
    clientWidth = clientSpace;
}

// Works like CalcWidth for the other axis, but must come after SetHorizontal has decided on the
// horizontal bar, since that bar takes up height.
void GUIScrollGroup::CalcHeight()
{
    const float givenMin = minHeight;
    const float givenMax = maxHeight;
    if (allowVerticalScroll)
    {
        minHeight = 0.0f;
        maxHeight = 0.0f;
    }
    GUILayoutGroup::CalcHeight();
    // Recorded before the bar's room is added, so these describe the content alone. SetVertical
    // compares them with a height from which the bar has already been taken off.
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    if (needsHorizontalScrollbar)
    {
        GUIStyle& bar = Checked(horizontalScrollbar);
        const float room = bar.get_fixedHeight() + static_cast<float>(bar.get_margin()->get_top());
        minHeight += room;
        maxHeight += room;
    }
    if (allowVerticalScroll)
    {
        if (minHeight > 32.0f)
        {
            minHeight = 32.0f;
        }
        if (givenMin != 0.0f)
        {
            minHeight = givenMin;
        }
        if (givenMax != 0.0f)
        {
            maxHeight = givenMax;
            stretchHeight = 0;
        }
    }
}

// Besides mirroring SetHorizontal, this may have to redo the widths, because a vertical bar takes
// width from content that was already laid out without it.
void GUIScrollGroup::SetVertical(float y, float height)
{
    float clientSpace = height;
    if (needsHorizontalScrollbar)
    {
        GUIStyle& bar = Checked(horizontalScrollbar);
        clientSpace = height - (bar.get_fixedHeight() + static_cast<float>(bar.get_margin()->get_top()));
    }
    if (allowVerticalScroll && clientSpace < calcMinHeight)
    {
        // Making room for the vertical bar narrows the content, and narrower text can wrap into
        // more lines, so both SetHorizontal and CalcHeight run again. This may change
        // calcMinHeight, which is why it is read after this block.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            GUIStyle& bar = Checked(verticalScrollbar);
            // The width is kept at or above the content's minimum so that the second SetHorizontal
            // does not itself call for a horizontal bar. With 200 visible, a bar of 15 and a
            // margin of 1, a minimum of 150 gives 184 and a minimum of 190 gives 190.
            clientWidth = std::max(
                rect.width() - bar.get_fixedWidth() - static_cast<float>(bar.get_margin()->get_left()), calcMinWidth);
            // SetHorizontal writes the narrower client width into the rectangle, so the full width
            // is saved here and restored after the heights are done.
            const float width = rect.width();
            SetHorizontal(rect.x(), clientWidth);
            CalcHeight();
            rect.set_width(width);
        }
        // The content's range is in place just for the base call. Afterwards the group returns to
        // the range it reports to its parent.
        const float keptMin = minHeight;
        const float keptMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutGroup::SetVertical(y, calcMinHeight);
        minHeight = keptMin;
        maxHeight = keptMax;
        // The rectangle shows the visible height, while clientHeight holds the full content height
        // that the children were placed in.
        rect.set_height(height);
        clientHeight = calcMinHeight;
        return;
    }
    // When the content fits, the content's range stays in place after the call, unlike in the
    // scrolling branch above.
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    GUILayoutGroup::SetVertical(y, clientSpace);
    rect.set_height(height);
    clientHeight = clientSpace;
}

namespace
{
using G = GUILayoutGroup;
constexpr uint32_t kVirtual = Managed::kMethodPublic | Managed::kMethodVirtual;

// Family access is the managed runtime's term for protected, so those fields are open to derived
// script classes such as GUIScrollGroup, while the cursor and the margin object stay private to
// the group.
Managed::Class* const s_GUILayoutGroup =
    Managed::ClassBuilder<G>(kEngineImage, "VorlaEngine", "GUILayoutGroup")
        .Parent<GUILayoutEntry>()
        .Field<&G::entries>("entries")
        .Field<&G::isVertical>("isVertical")
        .Field<&G::resetCoords>("resetCoords")
        .Field<&G::spacing>("spacing")
        .Field<&G::windowID>("windowID")
        .Field<&G::cursor>("cursor", Managed::kFieldPrivate)
        .Field<&G::stretchableCountX>("stretchableCountX", Managed::kFieldFamily)
        .Field<&G::stretchableCountY>("stretchableCountY", Managed::kFieldFamily)
        .Field<&G::userSpecifiedWidth>("userSpecifiedWidth", Managed::kFieldFamily)
        .Field<&G::userSpecifiedHeight>("userSpecifiedHeight", Managed::kFieldFamily)
        .Field<&G::childMinWidth>("childMinWidth", Managed::kFieldFamily)
        .Field<&G::childMaxWidth>("childMaxWidth", Managed::kFieldFamily)
        .Field<&G::childMinHeight>("childMinHeight", Managed::kFieldFamily)
        .Field<&G::childMaxHeight>("childMaxHeight", Managed::kFieldFamily)
        .Field<&G::m_Margin>("m_Margin", Managed::kFieldPrivate)
        .Constructor<&G::Construct>()
        .Method<&G::Add>("Add")
        .Method<&G::GetNext>("GetNext")
        .Method<&G::ResetCursor>("ResetCursor")
        .Method<&G::ToString>("ToString", kVirtual)
        .Method<&G::get_margin>("get_margin", kVirtual)
        .Method<&G::CalcWidth>("CalcWidth", kVirtual)
        .Method<&G::CalcHeight>("CalcHeight", kVirtual)
        .Method<&G::SetHorizontal>("SetHorizontal", kVirtual)
        .Method<&G::SetVertical>("SetVertical", kVirtual)
        .Method<&G::ApplyStyleSettings>("ApplyStyleSettings", kVirtual)
        .Method<&G::ApplyOptions>("ApplyOptions", kVirtual)
        .Register();

using S = GUIScrollGroup;

// Follows s_GUILayoutGroup so that the parent class is registered first. The four sizing methods
// are listed again because this class overrides them; the others come from the parent.
Managed::Class* const s_GUIScrollGroup = Managed::ClassBuilder<S>(kEngineImage, "VorlaEngine", "GUIScrollGroup")
                                             .Parent<GUILayoutGroup>()
                                             .Field<&S::calcMinWidth>("calcMinWidth")
                                             .Field<&S::calcMaxWidth>("calcMaxWidth")
                                             .Field<&S::calcMinHeight>("calcMinHeight")
                                             .Field<&S::calcMaxHeight>("calcMaxHeight")
                                             .Field<&S::clientWidth>("clientWidth")
                                             .Field<&S::clientHeight>("clientHeight")
                                             .Field<&S::allowHorizontalScroll>("allowHorizontalScroll")
                                             .Field<&S::allowVerticalScroll>("allowVerticalScroll")
                                             .Field<&S::needsHorizontalScrollbar>("needsHorizontalScrollbar")
                                             .Field<&S::needsVerticalScrollbar>("needsVerticalScrollbar")
                                             .Field<&S::horizontalScrollbar>("horizontalScrollbar")
                                             .Field<&S::verticalScrollbar>("verticalScrollbar")
                                             .Constructor<&S::Construct>()
                                             .Method<&S::CalcWidth>("CalcWidth", kVirtual)
                                             .Method<&S::CalcHeight>("CalcHeight", kVirtual)
                                             .Method<&S::SetHorizontal>("SetHorizontal", kVirtual)
                                             .Method<&S::SetVertical>("SetVertical", kVirtual)
                                             .Register();
} // namespace
} // namespace VorlaEngine
