// Degenerate and hostile inputs: tiny and very long previews in every pixel
// order and stride, geometry that does not describe a buffer, and parameter
// items at their limits. Each run must end with a defined result code,
// leave the preview as it was, and hand out only windows inside the preview;
// the sanitizer build checks that nothing outside the buffers is touched.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "CFAR.h"
#include "GridFixture.h"
#include "AnalysisRecords.h"

using namespace typical_test;

namespace {

bool Defined(FAR_RESULT r) { return r == 0 || r == 2 || r == 3 || r == 5 || r == 6 || r == 8; }

void Attach(CFAR &far, Preview &p) {
    far.m_FilmData.lWidth = p.width;
    far.m_FilmData.lHeight = p.height;
    far.m_FilmData.lBytesPerRow = p.stride;
    far.m_FilmData.lResolution = p.dpi;
    far.m_FilmData.wPixelLayout = p.layout;
    far.m_pImage = p.data.data();
    far.m_wFilmKind = FILM_KIND_POSITIVE;
}

// Runs the driver's and the query's paths and checks what they hand out.
void RunAll(Preview &p, long model) {
    const std::vector<uint8_t> before = p.data;
    CFAR far(model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
    Attach(far, p);
    FAR_RESULT r = far.DoTypicalFAR(false);
    EXPECT_TRUE(Defined(r)) << r;
    ASSERT_GE(far.m_lStripCount, 0);
    for (long i = 0; i < far.m_lStripCount; ++i) {
        const LOCATION_DATA &w = far.m_pStripList[i];
        EXPECT_GE(w.lLeft, 0);
        EXPECT_GE(w.lTop, 0);
        EXPECT_GE(w.lWidth, 0);
        EXPECT_GE(w.lHeight, 0);
        EXPECT_LE(w.lLeft + w.lWidth, p.width);
        EXPECT_LE(w.lTop + w.lHeight, p.height);
    }
    CFAR query(model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, -1);
    PREVIEW_DATA q{};
    q.pImage = p.data.data();
    q.lWidth = p.width;
    q.lHeight = p.height;
    q.lBytesPerLine = p.stride;
    q.lResolution = p.dpi;
    q.wPixelOrder = p.layout;
    IPC_HolderId holder = IPC_HOLDER_RECOGNISE;
    r = query.GetBrownieHolderID2(&q, &holder);
    EXPECT_TRUE(Defined(r)) << r;
    EXPECT_GE(holder, IPC_HOLDER_RECOGNISE);
    EXPECT_LE(holder, IPC_HOLDER_4X5_INCH);
    EXPECT_EQ(p.data, before);
}

// Bright noise over the whole preview, seeded.
void Noise(Preview &p, unsigned seed, int percent) {
    std::mt19937 random(seed);
    for (long y = 0; y < p.height; ++y)
        for (long x = 0; x < p.width; ++x)
            if (static_cast<int>(random() % 100) < percent) p.Pixel(x, y, 255);
}

TEST(Sweep, TinyAndLongPreviewsInEveryOrder) {
    PutGridItems();
    PutGridItems(5);
    const long sizes[][2] = {{1, 1}, {1, 3}, {3, 1}, {2, 2}, {7, 5}, {1, 20000}, {20000, 1}, {40, 3000}, {400, 300}};
    for (auto [w, h] : sizes)
        for (uint16_t order : {0, 1, 2})
            for (long padding : {0, 3})
                for (long model : {148L, 99L, 82L}) {
                    SCOPED_TRACE(::testing::Message() << w << "x" << h << " order " << order << " padding " << padding
                                                      << " model " << model);
                    Preview p(w, h, order, padding);
                    if (w >= 400 && h >= 300) {
                        Preview drawn = GridPreview();
                        for (long y = 0; y < h; ++y)
                            for (long x = 0; x < w; ++x)
                                p.Pixel(x, y, drawn.data[static_cast<size_t>(y * drawn.stride + x * 3 + 1)]);
                    }
                    Noise(p, static_cast<unsigned>(w * 7 + h), 20);
                    RunAll(p, model);
                }
}

struct GeometryCase {
    const char *name;
    long width, height, stride, dpi;
    bool image;
    FAR_RESULT result;  // 0xFFFF: any defined code
};

void PrintTo(const GeometryCase &c, std::ostream *os) { *os << c.name; }

const GeometryCase kGeometry[] = {
    {"no pixels", 200, 140, 600, 100, false, 2},
    {"zero width", 0, 140, 600, 100, true, 5},
    {"negative height", 200, -3, 600, 100, true, 5},
    {"rows shorter than their pixels", 200, 140, 599, 100, true, 5},
    {"negative stride", 200, 140, -600, 100, true, 5},
    {"side beyond any preview", 1L << 29, 1, 3L << 29, 100, true, 5},
    {"zero dpi", 200, 140, 600, 0, true, 0xFFFF},
    {"negative dpi", 200, 140, 600, -100, true, 0xFFFF},
    {"huge dpi", 200, 140, 600, 1000000000000L, true, 0xFFFF},
};

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, RefusedOrAnsweredWithoutReadingOutside) {
    const GeometryCase &c = GetParam();
    PutGridItems();
    Preview p(200, 140);
    DrawMarks(p, {0, 1, 4});
    for (long model : {148L, 99L, 82L}) {
        CFAR far(model, IPC_HOLDER_RECOGNISE, IPC_FILMSIZE_NONE, 0);
        Attach(far, p);
        far.m_FilmData.lWidth = c.width;
        far.m_FilmData.lHeight = c.height;
        far.m_FilmData.lBytesPerRow = c.stride;
        far.m_FilmData.lResolution = c.dpi;
        if (!c.image) far.m_pImage = nullptr;
        FAR_RESULT r = far.DoTypicalFAR(false);
        if (c.result == 0xFFFF)
            EXPECT_TRUE(Defined(r)) << r;
        else
            EXPECT_EQ(r, c.result) << model;
    }
}

INSTANTIATE_TEST_SUITE_P(Previews, Geometry, ::testing::ValuesIn(kGeometry));

struct ItemCase {
    long sub, item, index;  // category 3 throughout
    double value;           // put as a double, or as a long when isLong
    bool isLong;
};

void PrintTo(const ItemCase &c, std::ostream *os) {
    *os << c.sub << "/" << c.item << "[" << c.index << "] = " << c.value;
}

const double kHuge = 1e300, kNaN = std::nan("");
const double kLongMax = 9.3e18, kLongMin = -9.3e18;  // put as LONG_MAX, LONG_MIN

const ItemCase kItems[] = {
    {3, 3008, 0, -kHuge, false}, {3, 3010, 0, kHuge, false},    {3, 3009, 0, kNaN, false},
    {3, 3011, 0, -5, false},     {3, 3001, 0, 0, false},        {3, 3001, 0, -5, false},
    {3, 3002, 0, kHuge, false},  {3, 3003, 0, kNaN, false},     {8, 3200, 0, -1, true},
    {8, 3200, 0, kLongMax, true}, {4, 3100, 0, kLongMax, true}, {4, 3100, 0, kLongMin, true},
    {4, 3100, 0, -1, true},      {4, 3116, 0, kLongMax, true},  {4, 3119, 0, kLongMax, true},
    {4, 3123, 0, kLongMax, true}, {4, 3120, 1, kLongMin, true}, {4, 3124, 0, kLongMax, true},
    {4, 3122, 0, kLongMax, true}, {4, 3126, 1, kLongMin, true}, {4, 3117, 0, kHuge, false},
    {4, 3118, 1, kNaN, false},   {4, 3117, 1, -kHuge, false},   {4, 3106, 0, kHuge, false},
    {4, 3107, 0, 0, false},      {4, 3106, 0, -5, false},       {4, 3107, 0, kNaN, false},
    {4, 3110, 0, kHuge, false},  {4, 3111, 0, -kHuge, false},   {4, 3112, 0, kNaN, false},
    {4, 3113, 0, -kHuge, false}, {4, 3114, 0, kHuge, false},    {4, 3121, 2, kHuge, false},
    {4, 3125, 0, -kHuge, false},
};

class ItemLimits : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemLimits, EndWithADefinedCode) {
    const ItemCase &c = GetParam();
    PutGridItems();
    PutByte(3, 4, 3127, 0, 1);
    if (c.isLong)
        PutLong(3, c.sub, c.item, c.index,
                c.value == kLongMax ? LONG_MAX : c.value == kLongMin ? LONG_MIN : static_cast<long>(c.value));
    else
        PutDouble(3, c.sub, c.item, c.index, c.value);
    Preview p = GridPreview();
    RunAll(p, 148);
    RunAll(p, 99);
}

INSTANTIATE_TEST_SUITE_P(Items, ItemLimits, ::testing::ValuesIn(kItems));

// At 2540 dpi the tolerance is 100 pixels; with all pitches 0 every mark is
// a step away from every other, so a walk could go back and forth for ever.
// It ends, and the three marks make no chain.
TEST(Sweep, ChainWalkThatWouldCircleEnds) {
    PutMarkItems();
    for (long item : {3001, 3002, 3003}) PutDouble(3, 3, item, 0, 0.0);
    PutDouble(3, 3, 3008, 0, 0.0);
    PutDouble(3, 3, 3009, 0, 0.0);
    PutDouble(3, 3, 3010, 0, 5.0);
    PutDouble(3, 3, 3011, 0, 5.0);
    Preview p(200, 140, 0, 0, 2540);
    p.Square(60, 70, 8, 8);
    p.Square(80, 70, 8, 8);
    p.Square(100, 90, 8, 8);
    CTypicalStandard ts(148);
    CImageData image = p.Image();
    CScannerInfo info(148);
    EXPECT_EQ(ts.AnalysTypicalArea(&info, &image), 6);
}

// Marks everywhere: a 1000 x 700 preview with 8 x 8 marks every 20 pixels
// and a search area over all of it.
TEST(Sweep, PreviewFullOfMarks) {
    PutGridItems();
    PutDouble(3, 3, 3008, 0, 0.0);
    PutDouble(3, 3, 3009, 0, 0.0);
    PutDouble(3, 3, 3010, 0, 1000.0);
    PutDouble(3, 3, 3011, 0, 1000.0);
    Preview p(1000, 700);
    for (long y = 2; y + 8 < 700; y += 20)
        for (long x = 2; x + 8 < 1000; x += 20) p.Square(x, y, 8, 8);
    RunAll(p, 148);
    RunAll(p, 82);
}

}  // namespace
