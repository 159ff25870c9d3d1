/*
 * Accumulates light into per-channel coefficients and evaluates them for a surface normal. The
 * stored values already contain the basis constants, their signs and the cosine-lobe factors, so
 * evaluation is a plain polynomial in the normal. Adding light and blending are linear and can run
 * in any order. The gamma conversion is a cubic, so converting a sum differs from summing
 * converted probes. It alone needs the triple-product table, which turns multiplication of two
 * lighting functions into sums over their coefficients.
 */
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCount = SphericalHarmonicsL2::kCoefficientCount;

// Basis constant with its sign times the cosine-lobe convolution of the band.
constexpr float kFactors[kCount] = {0.2820948f,  -0.325735f, 0.325735f,   -0.325735f, 0.2731371f,
                                    -0.2731371f, 0.0788479f, -0.2731371f, 0.1365685f};
// 16 pi / 17: a unit light evaluates to exactly 1 in its own direction.
constexpr float kDirectionalNormalization = 2.956793f;

// The nine real basis functions in coefficient order.
void EvaluateBasis(double x, double y, double z, double out[kCount])
{
    // The direction must have unit length: the z * z - 1/3 form of entry 6 relies on x * x + y * y
    // + z * z being 1.
    out[0] = 0.28209479177387814;
    out[1] = -0.48860251190291992 * y;
    out[2] = 0.48860251190291992 * z;
    out[3] = -0.48860251190291992 * x;
    out[4] = 1.0925484305920792 * x * y;
    out[5] = -1.0925484305920792 * y * z;
    out[6] = 0.94617469575755997 * (z * z - 1.0 / 3.0);
    out[7] = -1.0925484305920792 * x * z;
    out[8] = 0.54627421529603959 * (x * x - y * y);
}

// Triple-product integrals of the basis over the sphere, the projection of a product of two band
// 0-2 functions back onto bands 0-2. The integrands are polynomials of degree at most 6, which a
// 4-point Gauss-Legendre rule in z times an 8-point uniform rule in the azimuth integrates exactly.
struct ProductTable
{
    // g[i][j][k] is the weight with which coefficients i and j of two factors feed coefficient k
    // of their product. For two constants, g[0][0][0] is 0.2820948.
    float g[kCount][kCount][kCount];

    ProductTable()
    {
        const double nodes[4] = {-0.86113631159405258, -0.33998104358485626, 0.33998104358485626, 0.86113631159405258};
        const double weights[4] = {0.34785484513745386, 0.65214515486254614, 0.65214515486254614, 0.34785484513745386};
        double sum[kCount][kCount][kCount] = {};
        constexpr int kAzimuths = 8;
        const double pi = 3.14159265358979323846;
        for (int a = 0; a < 4; ++a)
        {
            const double z = nodes[a];
            // Radius of the circle at height z, which keeps the sample on the unit sphere as
            // EvaluateBasis requires.
            const double r = std::sqrt(1.0 - z * z);
            for (int p = 0; p < kAzimuths; ++p)
            {
                const double phi = 2.0 * pi * (p + 0.5) / kAzimuths;
                double y[kCount];
                EvaluateBasis(r * std::cos(phi), r * std::sin(phi), z, y);
                // The four node weights sum to 2 and the eight azimuth steps to 2 pi, so the 32
                // samples together weigh 4 pi, the area of the sphere.
                const double w = weights[a] * (2.0 * pi / kAzimuths);
                for (int i = 0; i < kCount; ++i)
                {
                    for (int j = 0; j < kCount; ++j)
                    {
                        for (int k = 0; k < kCount; ++k)
                        {
                            sum[i][j][k] += w * y[i] * y[j] * y[k];
                        }
                    }
                }
            }
        }
        for (int i = 0; i < kCount; ++i)
        {
            for (int j = 0; j < kCount; ++j)
            {
                for (int k = 0; k < kCount; ++k)
                {
                    // Clear the quadrature's rounding noise on the structurally zero entries.
                    g[i][j][k] = std::fabs(sum[i][j][k]) < 1e-12 ? 0.0f : static_cast<float>(sum[i][j][k]);
                }
            }
        }
    }
};

const ProductTable& GetProductTable()
{
    // Built on the first call and shared afterwards; C++ guarantees that concurrent first calls
    // initialise it once.
    static const ProductTable table;
    return table;
}

// Parts of the product above band 2 are dropped. `out` must not overlap `a` or `b`, because it is
// written while both are still being read.
void Product(const float a[kCount], const float b[kCount], float out[kCount])
{
    const ProductTable& table = GetProductTable();
    for (int k = 0; k < kCount; ++k)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCount; ++i)
        {
            for (int j = 0; j < kCount; ++j)
            {
                sum += table.g[i][j][k] * a[i] * b[j];
            }
        }
        out[k] = sum;
    }
}
} // namespace

void SphericalHarmonicsL2::Clear()
{
    std::fill(sh, sh + kCoefficientCount * kChannelCount, 0.0f);
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kCoefficientCount * kChannelCount; ++i)
    {
        sh[i] += other.sh[i];
    }
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kCoefficientCount * kChannelCount; ++i)
    {
        sh[i] += other.sh[i] * weight;
    }
}

void SphericalHarmonicsL2::SetFromL1(const SphericalHarmonicsL1& l1)
{
    // Only coefficients 0-3 are assigned below, so the band 2 entries have to be zeroed first.
    Clear();
    for (int c = 0; c < kChannelCount; ++c)
    {
        // The source order is constant, x, y, z while the target order is constant, y, z, x, hence
        // the crossed indices.
        Get(c, 0) = l1.sh[c][0];
        Get(c, 3) = l1.sh[c][1];
        Get(c, 1) = l1.sh[c][2];
        Get(c, 2) = l1.sh[c][3];
    }
}

void SphericalHarmonicsL2::AddWeightedL1(const SphericalHarmonicsL1& l1, float weight)
{
    // Starts uninitialised; SetFromL1 clears it before filling it in.
    SphericalHarmonicsL2 temporary;
    temporary.SetFromL1(l1);
    AddWeighted(temporary, weight);
}

void SphericalHarmonicsL2::AddAmbientLight(const ColorRGBAf& color)
{
    // Coefficient 0 is multiplied by 1 in Evaluate, so the colour is added unchanged for every
    // normal. Alpha is not used.
    Get(0, 0) += color.r;
    Get(1, 0) += color.g;
    Get(2, 0) += color.b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, const ColorRGBAf& color)
{
    const float x = d.x, y = d.y, z = d.z;
    // The negative signs here meet the same signs in kFactors and cancel. A white unit light along
    // +z adds 4/17 to sh0, 8/17 to sh2 and 2.5/17 to sh6; Evaluate then gives 4/17 + 8/17 + 2 *
    // 2.5/17 = 1 facing the light and 1/17 facing away.
    const float basis[kCount] = {0.2820948f,
                                 -0.48860252f * y,
                                 0.48860252f * z,
                                 -0.48860252f * x,
                                 1.0925485f * x * y,
                                 -1.0925485f * y * z,
                                 0.3153916f * (3.0f * z * z - 1.0f),
                                 -1.0925485f * x * z,
                                 0.54627424f * (x * x - y * y)};
    const float channels[kChannelCount] = {color.r, color.g, color.b};
    for (int c = 0; c < kChannelCount; ++c)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Get(c, i) += channels[c] * kDirectionalNormalization * basis[i] * kFactors[i];
        }
    }
}

void SphericalHarmonicsL2::LinearToGammaSpace()
{
    constexpr float kBand0Scale = 0.2820948f;
    constexpr float kHigherScale = 0.3382043f; // 17 / (16 pi)
    for (int c = 0; c < kChannelCount; ++c)
    {
        float f[kCount];
        for (int i = 0; i < kCount; ++i)
        {
            // Takes the basis constants and lobe factors out again. For bands 1 and 2 the scale
            // also cancels kDirectionalNormalization, so a unit directional light comes back as
            // its bare basis values.
            f[i] = (Get(c, i) / kFactors[i]) * (i == 0 ? kBand0Scale : kHigherScale);
        }
        float f2[kCount];
        float f3[kCount];
        // Square first, then cube from the square; each step is cut back to nine coefficients, so
        // f3 is an approximation of the true cube.
        Product(f, f, f2);
        Product(f2, f, f3);
        for (int i = 0; i < kCount; ++i)
        {
            // For plain numbers this cubic maps 0 to 0, 0.5 to about 0.73 and 1 to about 1, close
            // to a 1/2.2 power. The next line undoes the scaling applied on the way in.
            const float g = 0.754545f * f3[i] + 2.3f * f[i] - 2.05455f * f2[i];
            Get(c, i) = g * kFactors[i] / (i == 0 ? kBand0Scale : kHigherScale);
        }
    }
}

Vector3f SphericalHarmonicsL2::Evaluate(const Vector3f& n) const
{
    // The order must match the coefficient order. Results are not clamped: a single white unit
    // light gives about -0.037 where the cosine to the light is -8/15.
    const float terms[kCount] = {
        1.0f, n.y, n.z, n.x, n.x * n.y, n.y * n.z, 3.0f * n.z * n.z - 1.0f, n.x * n.z, n.x * n.x - n.y * n.y};
    Vector3f result;
    for (int c = 0; c < kChannelCount; ++c)
    {
        float sum = 0.0f;
        for (int i = 0; i < kCount; ++i)
        {
            sum += Get(c, i) * terms[i];
        }
        result[c] = sum;
    }
    return result;
}
