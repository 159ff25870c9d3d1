/*
 * Converts triangle strips to triangle lists and builds strips from lists. Towards lists, one
 * template walks the overlapping index triples, and the append functions size their array
 * beforehand with a count that applies the same degenerate test. Towards strips, the adjacency of
 * the list is built first, then strips are grown greedily, starting with the triangles that have
 * the fewest neighbours. The used flags link those rounds: each finished strip marks its triangles
 * so that later strips cannot take them again. The finished strips are kept back to back and are
 * joined by repeated vertices at the end.
 */
#include "Runtime/Renderers/Mesh/TriangleStrips.h"

#include "Runtime/Renderers/Mesh/Stripifier.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// One body serves both the 16-bit and the 32-bit output. The strip 0 1 2 3 gives 0 1 2 and then 2
// 1 3. Nothing here checks the room in `out`.
template <class Output>
void WriteStripTriangles(const uint16_t* strip, uint32_t count, Output* out)
{
    // Adding to k instead of subtracting from the unsigned count keeps counts 0 and 1 from
    // wrapping round.
    for (uint32_t k = 0; k + 2 < count; ++k)
    {
        const uint16_t a = strip[k];
        const uint16_t b = strip[k + 1];
        const uint16_t c = strip[k + 2];
        // A skipped triple still advances k, so winding depends on the position in the strip and
        // not on how many triangles were written.
        if (a == b || b == c || a == c)
        {
            continue;
        }
        // Odd triangles swap their first two indices to keep the strip's winding.
        const bool odd = (k & 1) != 0;
        *out++ = Output(odd ? b : a);
        *out++ = Output(odd ? a : b);
        *out++ = Output(c);
    }
}

// Fills the vertex and face slots that a trial has not written.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Builds one strip after another from the adjacency and joins them.
class Stripifier
{
public:
    explicit Stripifier(const TriangleAdjacency& adjacency)
        : m_Triangles(adjacency.GetTriangles())
        , m_Used(m_Triangles.size(), 0)
    {
    }

    // Meant for one call per object, since the used flags and the collected strips are not reset.
    void Run(dynamic_array<uint32_t>& out);

private:
    // One candidate strip. Entry i of `faces` is the triangle made by vertices i to i + 2, and
    // `tags` is a private copy of the used flags, so a losing trial leaves no trace.
    struct Trial
    {
        std::vector<uint32_t> vertices;
        std::vector<uint32_t> faces;
        std::vector<uint8_t> tags;
        size_t length = 0;
        // Vertices placed by the forward run alone; its parity later decides whether the finished
        // strip has to be turned.
        size_t forwardLength = 0;
    };

    size_t Track(Trial& trial, uint32_t triangle, uint32_t a, uint32_t b, int parity, size_t position) const;
    void RunTrial(Trial& trial, uint32_t first, uint32_t a, uint32_t b) const;
    // Appends the best strip from the triangle; answers the triangles it covers.
    size_t AddBestStrip(uint32_t first);

    // Bound to the adjacency's triangles and not copied, so the adjacency must outlive this
    // object.
    const std::vector<TriangleAdjacency::Triangle>& m_Triangles;
    std::vector<uint8_t> m_Used;
    ChunkArray m_Lengths;
    ChunkArray m_Vertices;
};

// Walks from triangle to triangle across the edge made by the last two vertices, writing from
// `position` on. The result counts the vertices written, a and b included, so n vertices mean n -
// 2 triangles.
size_t Stripifier::Track(Trial& trial, uint32_t triangle, uint32_t a, uint32_t b, int parity, size_t position) const
{
    const size_t start = position;
    trial.vertices[position++] = a;
    trial.vertices[position++] = b;
    for (;;)
    {
        const TriangleAdjacency::Triangle& current = m_Triangles[triangle];
        uint32_t c = 0;
        if (!current.OppositeVertex(a, b, c) || position >= trial.vertices.size() || position - 2 >= trial.faces.size())
        {
            break;
        }
        trial.vertices[position] = c;
        trial.faces[position - 2] = triangle;
        ++position;
        // Tagged before the walk moves on, so a ring of triangles cannot be entered twice.
        trial.tags[triangle] = 1;
        const int edge = current.FindEdge(b, c);
        const uint32_t link = edge == TriangleAdjacency::kNotFound ? TriangleAdjacency::kNoLink : current.links[edge];
        if (link == TriangleAdjacency::kNoLink)
        {
            break;
        }
        const uint32_t next = link & TriangleAdjacency::kTriangleMask;
        if (next >= m_Triangles.size() || trial.tags[next] != 0)
        {
            break;
        }
        // Neighbours of equal winding run along their shared edge in opposite directions. At
        // parity 0 the current triangle is a, b, c and holds b to c, so the next must hold c to b;
        // at parity 1 it is the reverse. Without the test a neighbour of opposite winding would
        // come out flipped.
        const bool continues =
            parity == 0 ? m_Triangles[next].HasDirectedEdge(c, b) : m_Triangles[next].HasDirectedEdge(b, c);
        if (!continues)
        {
            break;
        }
        triangle = next;
        a = b;
        b = c;
        parity ^= 1;
    }
    return position - start;
}

void Stripifier::RunTrial(Trial& trial, uint32_t first, uint32_t a, uint32_t b) const
{
    const size_t count = m_Triangles.size();
    trial.vertices.assign(count + 5, kNone);
    trial.faces.assign(count + 2, kNone);
    trial.tags = m_Used;
    const size_t forward = Track(trial, first, a, b, 0, 0);
    // Turn the forward run around and extend it backwards from the first triangle.
    std::reverse(trial.vertices.begin(), trial.vertices.begin() + forward);
    std::reverse(trial.faces.begin(), trial.faces.begin() + (forward - 2));
    // The reversed run ends with the first triangle, whose three vertices are written again in
    // place. A forward run 0 1 2 3 4 becomes 4 3 2 1 0, and the walk restarts at position 2 with 2
    // and 1, finds 0 and goes on across that edge. It works although the first triangle is tagged,
    // because only the triangles moved into are tested.
    const size_t back = Track(trial, first, trial.vertices[forward - 3], trial.vertices[forward - 2], 1, forward - 3);
    // With 5 forward and 4 backward vertices the length is 6: four triangles, the first one
    // counted once.
    trial.length = forward - 3 + back;
    trial.forwardLength = forward;
}

size_t Stripifier::AddBestStrip(uint32_t first)
{
    const uint32_t* v = m_Triangles[first].vertices;
    // The three edges in the triangle's own direction, which makes parity 0 right for each forward
    // run.
    const uint32_t starts[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
    Trial trials[3];
    size_t best = 0;
    for (size_t t = 0; t < 3; ++t)
    {
        RunTrial(trials[t], first, starts[t][0], starts[t][1]);
        // A tie keeps the earlier starting edge.
        if (trials[t].length > trials[best].length)
        {
            best = t;
        }
    }
    Trial& winner = trials[best];
    const size_t length = winner.length;
    const size_t covered = length - 2;
    for (size_t f = 0; f < covered; ++f)
    {
        if (winner.faces[f] != kNone)
        {
            m_Used[winner.faces[f]] = 1;
        }
    }

    std::vector<uint32_t> strip(winner.vertices.begin(), winner.vertices.begin() + length);
    // A strip that starts on an odd triangle is turned to keep the input's winding.
    const size_t forward = winner.forwardLength;
    if ((forward & 1) != 0)
    {
        // With one or two triangles, swapping the middle vertices flips them all without adding a
        // vertex.
        if (length == 3 || length == 4)
        {
            std::swap(strip[1], strip[2]);
        }
        else
        {
            std::reverse(strip.begin(), strip.end());
            // Reversal flips the winding only when the length is odd; with an even length each
            // triangle also changes parity, which cancels the flip. Here `forward` is odd, so an
            // odd difference means an even length, and doubling the first vertex shifts every
            // triangle by one.
            if (((length - forward) & 1) != 0)
            {
                strip.insert(strip.begin(), strip.front());
            }
        }
    }
    for (uint32_t vertex : strip)
    {
        m_Vertices.Append(vertex);
    }
    // This length includes a doubled first vertex, while the returned count covers triangles only.
    m_Lengths.Append(uint32_t(strip.size()));
    return covered;
}

void Stripifier::Run(dynamic_array<uint32_t>& out)
{
    const size_t count = m_Triangles.size();
    // Triangles with fewer neighbours start strips first.
    std::vector<uint32_t> neighbours(count);
    for (size_t t = 0; t < count; ++t)
    {
        const uint32_t* links = m_Triangles[t].links;
        neighbours[t] =
            uint32_t(std::count_if(links, links + 3, [](uint32_t l) { return l != TriangleAdjacency::kNoLink; }));
    }
    RadixSorter sorter;
    const uint32_t* order = sorter.Sort(neighbours.data(), count, true).GetRanks();

    size_t done = 0;
    size_t cursor = 0;
    while (done < count)
    {
        // The cursor never has to go back, because used flags are set and not cleared.
        while (cursor < count && m_Used[order[cursor]] != 0)
        {
            ++cursor;
        }
        if (cursor == count)
        {
            break;
        }
        done += AddBestStrip(order[cursor]);
    }

    const size_t stripCount = m_Lengths.GetCount();
    const uint32_t* lengths = m_Lengths.Collapse();
    const uint32_t* vertices = m_Vertices.Collapse();

    // One strip: each next strip is joined by the last vertex before it and its own first, plus one
    // more when the joined strip's length was odd, so that its triangles keep their winding.
    std::vector<uint32_t> joined;
    const uint32_t* previous = nullptr;
    for (size_t i = 0; i < stripCount; ++i)
    {
        const uint32_t* own = vertices;
        size_t ownLength = lengths[i];
        vertices += lengths[i];
        if (i > 0)
        {
            // Joining 0 1 2 and 5 6 7 gives 0 1 2 2 5 5 5 6 7, so the second strip starts at the
            // even position 6.
            const bool odd = (joined.size() & 1) != 0;
            joined.push_back(previous[lengths[i - 1] - 1]);
            joined.push_back(own[0]);
            if (odd)
            {
                // A strip that already begins with a doubled vertex gives one up instead, which
                // shifts the parity just as well and saves two indices.
                if (ownLength > 1 && own[0] == own[1])
                {
                    ++own;
                    --ownLength;
                }
                else
                {
                    joined.push_back(own[0]);
                }
            }
        }
        // Taken from `vertices` because `own` may have moved on by one.
        previous = vertices - lengths[i];
        joined.insert(joined.end(), own, own + ownLength);
    }
    out.clear();
    out.reserve(joined.size());
    out.assign(joined.data(), joined.data() + joined.size());
}
} // namespace

uint32_t CountStripTriangles(const uint16_t* strip, uint32_t count)
{
    uint32_t triangles = 0;
    for (uint32_t k = 0; k + 2 < count; ++k)
    {
        const uint16_t a = strip[k];
        const uint16_t b = strip[k + 1];
        const uint16_t c = strip[k + 2];
        // Must stay the same test as in the writer, or the appended arrays would be sized wrongly.
        triangles += (a != b && b != c && a != c) ? 1 : 0;
    }
    return triangles;
}

void StripToTriangleList(const uint16_t* strip, uint32_t count, uint16_t* out)
{
    WriteStripTriangles(strip, count, out);
}

void StripToTriangleList32(const uint16_t* strip, uint32_t count, int32_t* out)
{
    WriteStripTriangles(strip, count, out);
}

// The strip must not lie inside `out`, whose storage can move when it grows.
void AppendStripAsTriangles(const uint16_t* strip, uint32_t count, dynamic_array<uint16_t>& out)
{
    const size_t start = out.size();
    out.resize_uninitialized(start + size_t(CountStripTriangles(strip, count)) * 3);
    StripToTriangleList(strip, count, out.data() + start);
}

void AppendStripAsTriangles32(const uint16_t* strip, uint32_t count, dynamic_array<int32_t>& out)
{
    const size_t start = out.size();
    out.resize_uninitialized(start + size_t(CountStripTriangles(strip, count)) * 3);
    StripToTriangleList32(strip, count, out.data() + start);
}

bool Stripify(const uint32_t* indices, uint32_t count, dynamic_array<uint32_t>& out)
{
    out.clear();
    if (count == 0)
    {
        return false;
    }
    const size_t triangleCount = count / 3;
    TriangleAdjacency adjacency;
    if (!adjacency.Build(indices, triangleCount))
    {
        return false;
    }
    Stripifier(adjacency).Run(out);
    return true;
}
