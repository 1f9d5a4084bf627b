#pragma once

// Signed distances to simple shapes (negative inside), and the pixel
// coverage that follows from them. Shapes drawn this way get a one-pixel
// soft edge at any size, which keeps the small icon sizes clean.
namespace artwork {

float Coverage(float signedDistance);
float SmoothStep(float edge0, float edge1, float x);

float CircleDistance(float px, float py, float cx, float cy, float radius);
float EllipseDistance(float px, float py, float cx, float cy, float rx, float ry);
// A box from (x0, y0) to (x1, y1) with its corners rounded by `radius`.
float RoundBoxDistance(float px, float py, float x0, float y0, float x1, float y1, float radius);
// A stroke of half-width `halfWidth` from (ax, ay) to (bx, by), round ends.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by, float halfWidth);
// A diamond (a square turned by 45 degrees) with the given half-diagonal.
float DiamondDistance(float px, float py, float cx, float cy, float halfDiagonal);

// Deterministic value noise in 0..1 and its fractal sum, for stone and metal.
float ValueNoise(float x, float y, unsigned seed);
float FractalNoise(float x, float y, int octaves, unsigned seed);
// A hash of a pixel position in 0..1, for fine grain.
float Grain(int x, int y, unsigned seed);

}  // namespace artwork
