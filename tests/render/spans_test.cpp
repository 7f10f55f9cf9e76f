// The inner loops: exact pixel counts, row wrapping with the 8-bit row and carried
// fraction, packed flat coordinates, masked and translucent columns.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "render/spans.h"

namespace {

// Column texel y is y + 1; the shading map adds 100.
struct ColumnBench {
    std::array<std::uint8_t, 64> texels{};
    alignas(256) std::array<std::uint8_t, 256> shade{};
    // Four bytes by 200 rows, all zero. The bench's texels shade to 101 to 164, so a zero byte is
    // one that was not written.
    std::vector<std::uint8_t> screen;

    ColumnBench() : screen(4 * 200, 0) {
        for (int i = 0; i < 64; ++i) texels[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
        for (int i = 0; i < 256; ++i) shade[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i + 100) & 0xFF);
    }

    // Pixel i lands at index 1 + 4 i, which leaves a free byte before it and two after it to
    // reveal stray writes. Up to 200 pixels fit. The result points into this bench, so the bench
    // must outlive the draw.
    ColumnDraw Column(Fixed v, Fixed vStep, std::uint16_t count) {
        ColumnDraw d{};
        d.source = texels.data();
        d.shade = shade.data();
        d.dest = screen.data() + 1;
        d.v = v;
        d.vStep = vStep;
        d.stride = 4;
        d.count = count;
        d.mask = 63;
        return d;
    }
};

// The loop as the engine defines it: an 8-bit row and a 16-bit fraction with carry.
std::vector<std::uint8_t> ReferenceRows(Fixed v, Fixed vStep, int count, std::uint8_t mask) {
    // The mask applies to the very first row too. A negative v works through its two's complement
    // bits: -1 gives row 63 with mask 63, and fraction 0xFFFF.
    std::uint8_t r = static_cast<std::uint8_t>((v >> 16) & 0xFF) & mask;
    std::uint16_t f = static_cast<std::uint16_t>(v & 0xFFFF);
    // A backward step becomes a large 8-bit row plus a positive fraction: -0x8000 splits into 255
    // and 0x8000. From row 5.0 the rows are then 5, 4, 4, 3, 3.
    std::uint8_t s = static_cast<std::uint8_t>((vStep >> 16) & 0xFF);
    std::uint16_t g = static_cast<std::uint16_t>(vStep & 0xFFFF);
    std::vector<std::uint8_t> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back(r);
        std::uint32_t sum = std::uint32_t{f} + g;
        f = static_cast<std::uint16_t>(sum);
        // The bit above the 16-bit fraction is the carry, 0 or 1. Cutting the row to 8 bits does
        // no harm, because the row count, mask + 1, divides 256.
        r = static_cast<std::uint8_t>((r + s + (sum >> 16)) & mask);
    }
    return rows;
}

}  // namespace

TEST(DrawColumn, DrawsExactlyCountPixels) {
    // The counts cover nothing, a single pixel, both sides of the 64-texel height, and 128, which
    // at half a row per pixel passes through the picture once.
    for (std::uint16_t count : {0, 1, 63, 64, 65, 128}) {
        ColumnBench b;
        DrawColumn(b.Column(0, 0x8000, count));
        int written = 0;
        for (std::size_t i = 0; i < b.screen.size(); ++i) {
            if (b.screen[i] == 0) continue;
            ++written;
            EXPECT_EQ(i % 4, 1u) << "count " << count;
        }
        EXPECT_EQ(written, count);
    }
}

TEST(DrawColumn, FollowsTheCarriedFractionRowArithmetic) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        ColumnBench b;
        Fixed v = static_cast<Fixed>(random());
        // Steps run from -20 to just under 280 rows per pixel, so some exceed 255 and test that
        // only the low 8 bits of the whole part count.
        Fixed vStep = static_cast<Fixed>(random() % (300 << 16)) - (20 << 16);
        DrawColumn(b.Column(v, vStep, 150));
        std::vector<std::uint8_t> rows = ReferenceRows(v, vStep, 150, 63);
        for (int i = 0; i < 150; ++i)
            ASSERT_EQ(b.screen[static_cast<std::size_t>(1 + 4 * i)],
                      static_cast<std::uint8_t>(rows[static_cast<std::size_t>(i)] + 101))
                << "v " << v << " step " << vStep << " pixel " << i;
    }
}

TEST(DrawColumn, RowBeyondThePictureWrapsFromTheFirstPixel) {
    ColumnBench b;
    // Row 69 masked by 63 is row 5, whose texel 6 shades to 106. The second pixel lies one stride
    // of 4 further on, at index 5.
    DrawColumn(b.Column((64 + 5) << 16, 1 << 16, 2));
    EXPECT_EQ(b.screen[1], 5 + 1 + 100);
    EXPECT_EQ(b.screen[5], 6 + 1 + 100);
}

TEST(MaskedColumns, TransparentTexelsLeaveThePixelAndTranslucentOnesBlend) {
    std::array<std::uint8_t, 4> texels{0, 9, 0, 9};
    std::array<std::uint8_t, 256> shade{};
    // Colour 0 maps to 1 here, so a loop that tested the shaded colour instead of the texel would
    // overwrite the transparent pixels.
    for (int i = 0; i < 256; ++i) shade[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    std::vector<std::uint8_t> mix(65536);
    for (int s = 0; s < 256; ++s)
        for (int d = 0; d < 256; ++d) mix[static_cast<std::size_t>(s * 256 + d)] = static_cast<std::uint8_t>(s ^ d);

    std::array<std::uint8_t, 4> screen{50, 50, 50, 50};
    // The values follow the field order of ColumnDraw: source, shade, dest, v, vStep, stride,
    // count, mask, and a last field left at 0.
    ColumnDraw d{texels.data(), shade.data(), screen.data(), 0, 1 << 16, 1, 4, 3, 0};
    DrawMaskedColumn(d);
    EXPECT_EQ(screen, (std::array<std::uint8_t, 4>{50, 10, 50, 10}));

    screen = {50, 50, 50, 50};
    // The translucent loop takes the mix table in the place of the shading map. Texel 9 over pixel
    // 50 gives 9 ^ 50 = 59, with no shading beforehand.
    d.shade = mix.data();
    DrawTranslucentColumn(d);
    EXPECT_EQ(screen, (std::array<std::uint8_t, 4>{50, 9 ^ 50, 50, 9 ^ 50}));
}

// The whole-column loop settles pixels eight at a time from the column's opacity; it
// must leave every pixel as the plain masked loop does, for every kind of column, row
// mask, step (zero, near, far, backwards) and length.
TEST(MaskedColumns, WholeColumnLoopDrawsWhatThePlainLoopDraws) {
    std::mt19937 random(7);
    std::array<std::uint8_t, 256> shade{};
    for (int i = 0; i < 256; ++i) shade[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
    const int kinds = 5;  // opaque, transparent, bars, random, one opaque row
    const std::array<std::uint16_t, 6> masks{7, 15, 31, 63, 127, 255};
    // In rows per pixel these are 0, 1/8, just over 1/2, 1, about 1.55, 3.07 and 9.64, then about
    // -0.35 and nearly -32768.
    const std::array<Fixed, 9> steps{0, 0x2000, 0x8045, 0x10000, 0x18be2, 0x310a4, 0x9a3c1, -0x5a3c, -0x7fffffff};
    for (int kind = 0; kind < kinds; ++kind)
        for (std::uint16_t mask : masks) {
            // A mask of 7 needs 8 texels and one of 255 needs 256, so each row the mask lets
            // through exists.
            std::vector<std::uint8_t> column(mask + 1u);
            for (std::size_t r = 0; r < column.size(); ++r) {
                // Drawn from 1 to 255, because a texel of 0 would turn an opaque row into a
                // transparent one.
                const std::uint8_t texel = static_cast<std::uint8_t>(1 + random() % 255);
                const bool opaque = kind == 0 || (kind == 2 && r % 16 < 3) || (kind == 3 && random() % 3 != 0) ||
                                    (kind == 4 && r == column.size() / 2);
                column[r] = opaque ? texel : 0;
            }
            for (Fixed step : steps)
                for (std::uint16_t count : {0, 5, 15, 16, 17, 64, 199}) {
                    ColumnDraw d{};
                    d.source = column.data();
                    d.shade = shade.data();
                    // The start is drawn once per case and shared by both loops, which must begin
                    // at the same row and fraction to be comparable.
                    d.v = static_cast<Fixed>(random());
                    d.vStep = step;
                    d.stride = 3;
                    d.count = count;
                    d.mask = mask;
                    // Both screens start filled with 9 and are compared whole, so a write beside
                    // the column or past its end shows up as well. The longest column ends at
                    // index 1 + 3 * 198 = 595 of 600.
                    std::vector<std::uint8_t> plain(3 * 200, 9), whole(3 * 200, 9);
                    d.dest = plain.data() + 1;
                    DrawMaskedColumn(d);
                    d.dest = whole.data() + 1;
                    DrawMaskedWholeColumn(d);
                    ASSERT_EQ(whole, plain)
                        << "kind " << kind << ", mask " << mask << ", step " << step << ", count " << count;
                }
        }
}

TEST(PackedCoordinates, SelectRowByUAndColumnByV) {
    // k = 6: U = 5.5, V = 70.25 selects column 70 mod 64 = 6, row 5.
    std::uint32_t p = PackTextureCoordinates(5 * 65536 + 32768, 70 * 65536 + 16384, 6);
    // The column is the high part of the index: 6 * 64 + 5 = 389. With shift 0 the picture is a
    // single texel, so only index 0 remains.
    EXPECT_EQ(PackedTexelIndex(p, 6), 6u * 64 + 5);
    EXPECT_EQ(PackedTexelIndex(p, 0), 0u);
}

TEST(DrawSpan, StartColumnStartsWhereThatManyStepsLead) {
    std::vector<std::uint8_t> texture(64 * 64);
    for (std::size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<std::uint8_t>(i * 7 + i / 64);
    std::array<std::uint8_t, 256> shade{};
    for (int i = 0; i < 256; ++i) shade[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    SpanDraw span{};
    span.texture = texture.data();
    span.shade = shade.data();
    span.shift = 6;
    // The start has a negative V and both coordinates have fractions, so the wrap and the carried
    // low bits are tested together.
    span.packedStart = PackTextureCoordinates(3 * 65536 + 1234, -40 * 65536 + 999, 6);
    span.packedStep = PackTextureCoordinates(20000, -13000, 6);

    std::vector<std::uint8_t> whole(100), tail(60);
    span.dest = whole.data();
    span.count = 100;
    DrawSpan(span);
    // dest already points at the first pixel to draw; startColumn moves only the texture
    // coordinates. The 60 pixels therefore fill tail from index 0 and must equal pixels 40 to 99
    // of the whole span.
    span.dest = tail.data();
    span.startColumn = 40;
    span.count = 60;
    DrawSpan(span);
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.begin() + 40));
}

TEST(DrawSpan, SixtyFourTexelFlatRepeatsEverySixtyFourUnits) {
    std::vector<std::uint8_t> texture(64 * 64);
    for (std::size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<std::uint8_t>(i % 251);
    std::array<std::uint8_t, 256> shade{};
    for (int i = 0; i < 256; ++i) shade[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // Reads one texel by drawing a span of a single pixel into a local byte, with a zero step and
    // an identity map, so the result is the raw texel.
    auto texelAt = [&](Fixed u, Fixed v) {
        std::uint8_t out = 0;
        SpanDraw span{texture.data(), shade.data(), &out, PackTextureCoordinates(u, v, 6), 0, 0, 1, 6, nullptr};
        DrawSpan(span);
        return out;
    };
    // Shifting V down by 64 makes it negative: 40 becomes -24, which must wrap back to column 40.
    // For U = 17 and V = 5 the index is 5 * 64 + 17 = 337.
    for (Fixed u : {0, 17 << 16, 63 << 16})
        for (Fixed v : {0, 5 << 16, 40 << 16}) {
            EXPECT_EQ(texelAt(u, v), texelAt(u + (64 << 16), v));
            EXPECT_EQ(texelAt(u, v), texelAt(u, v - (64 << 16)));
            EXPECT_EQ(texelAt(u, v), texture[static_cast<std::size_t>((v >> 16) * 64 + (u >> 16))]);
        }
}
