#pragma once
// A linear RGBA colour, each channel 0..1 (straight alpha). White and opaque unless told
// otherwise. An aggregate, so Color{r, g, b, a} and Color{.a = 0.5f} both work.

#include <cstdint>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    // 0xRRGGBBAA, the way colours are usually written down ("#ff8800ff").
    static constexpr Color FromRgba32(std::uint32_t rgba) {
        return {Channel((rgba >> 24) & 0xff), Channel((rgba >> 16) & 0xff), Channel((rgba >> 8) & 0xff),
                Channel(rgba & 0xff)};
    }
    // Channels in 0..255; out-of-range values are clamped.
    static constexpr Color FromBytes(int r, int g, int b, int a = 255) {
        return {Channel(r), Channel(g), Channel(b), Channel(a)};
    }

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr bool operator==(const Color&) const = default;

    static constexpr float Channel(std::int64_t byte) {
        return static_cast<float>(byte < 0 ? 0 : (byte > 255 ? 255 : byte)) / 255.0f;
    }
};

// t is not clamped.
constexpr Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace engine
