/*
 * Supplies signed-distance functions for shapes, a conversion from distance to anti-aliased
 * coverage, and hash-based noise. Distances are negative inside a shape and measured roughly in
 * pixels, so Coverage turns them into a one-pixel soft edge. The noise functions derive every
 * value from integer coordinates and a seed.
 */
#include "tools/artwork/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace artwork {

namespace {

uint32_t Hash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Keeps the low 24 bits, which a float holds exactly, and maps them onto 0..1.
float Unit(uint32_t h) { return (h & 0xFFFFFFu) / static_cast<float>(0xFFFFFF); }

}  // namespace

// A pixel centre on the edge gets 0.5; half a pixel inside or deeper gets 1.
float Coverage(float signedDistance) { return std::clamp(0.5f - signedDistance, 0.0f, 1.0f); }

float SmoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float CircleDistance(float px, float py, float cx, float cy, float radius)
{
    return std::hypot(px - cx, py - cy) - radius;
}

float EllipseDistance(float px, float py, float cx, float cy, float rx, float ry)
{
    // Scaled distance, good enough for the soft edge of a flat ellipse.
    const float dx = (px - cx) / rx;
    const float dy = (py - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

float RoundBoxDistance(float px, float py, float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) * 0.5f;
    const float cy = (y0 + y1) * 0.5f;
    // q is how far the point lies beyond the box shrunk by the radius. For a 10 by 10 box with
    // radius 2, the centre gives q = -3 and a distance of -5.
    const float qx = std::fabs(px - cx) - ((x1 - x0) * 0.5f - radius);
    const float qy = std::fabs(py - cy) - ((y1 - y0) * 0.5f - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by, float halfWidth)
{
    const float abx = bx - ax;
    const float aby = by - ay;
    const float lengthSquared = abx * abx + aby * aby;
    float t = 0.0f;
    // A zero-length segment turns into a disc of halfWidth around a.
    if (lengthSquared > 0.0f) t = std::clamp(((px - ax) * abx + (py - ay) * aby) / lengthSquared, 0.0f, 1.0f);
    return std::hypot(px - (ax + abx * t), py - (ay + aby * t)) - halfWidth;
}

float DiamondDistance(float px, float py, float cx, float cy, float halfDiagonal)
{
    // Scaling the city-block distance by 1/sqrt(2) gives the true distance to the diamond's sloped
    // edges.
    return (std::fabs(px - cx) + std::fabs(py - cy) - halfDiagonal) * 0.70710678f;
}

float ValueNoise(float x, float y, unsigned seed)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = SmoothStep(0.0f, 1.0f, x - fx);
    const float ty = SmoothStep(0.0f, 1.0f, y - fy);
    const float a = Unit(Hash(ix, iy, seed));
    const float b = Unit(Hash(ix + 1, iy, seed));
    const float c = Unit(Hash(ix, iy + 1, seed));
    const float d = Unit(Hash(ix + 1, iy + 1, seed));
    // Bilinear blend of the four corner hashes with smoothstep weights, so the result stays in
    // 0..1 and is smooth across cell borders.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float FractalNoise(float x, float y, int octaves, unsigned seed)
{
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave has its own seed and about double the frequency at half the weight; dividing
        // by the total weight keeps the result in 0..1.
        sum += ValueNoise(x, y, seed + i * 101u) * weight;
        total += weight;
        x *= 2.03f;
        y *= 2.03f;
        weight *= 0.5f;
    }
    return sum / total;
}

// One independent value per pixel; the seed offset keeps it from matching ValueNoise's lattice at
// the same seed.
float Grain(int x, int y, unsigned seed) { return Unit(Hash(x, y, seed + 7919u)); }

}  // namespace artwork
