// InfoTableHOV11.cpp - the built-in parameter items of model 82.
//
// Entry points: g_HOV11Info, g_HOV11InfoCount.
//
// One item a line: category, sub id, index, item id and the value under
// the item's type (Byte, Long or Dbl). Lengths are in mm, as the holder,
// pattern and window analyses read them; marking rectangles are pixels of
// the 50 dpi preview, counted from 1.

#include "BuiltInTables.h"

using namespace builtin_items;

const HRD_ITEM g_HOV11Info[] = {
    // film-code test and medium-format length
    Byte(1, 1, 0, 1000, 1),
    Dbl(1, 1, 0, 1001, 61.55),
    // marking switch, levels and record count
    Byte(2, 2, 0, 2000, 1),
    Long(2, 2, 0, 2001, 200),
    Long(2, 2, 0, 2002, 60),
    Long(2, 2, 0, 2003, 1287),
    Long(2, 2, 0, 2004, 900),
    Long(2, 2, 0, 2005, 100),
    Long(2, 2, 0, 2006, 0),
    Long(2, 2, 0, 2007, 80),
    Long(2, 2, 0, 2008, 1287),
    Long(2, 2, 0, 2009, 900),
    Long(2, 2, 0, 2010, 4),
    // marking record 0: unit, area flags and rectangles (left, top, right, bottom)
    Long(2, 2, 0, 2011, 1),
    Byte(2, 2, 0, 2012, 1),
    Long(2, 2, 0, 2013, 65),
    Long(2, 2, 0, 2014, 520),
    Long(2, 2, 0, 2015, 103),
    Long(2, 2, 0, 2016, 552),
    Byte(2, 2, 0, 2017, 1),
    Long(2, 2, 0, 2018, 267),
    Long(2, 2, 0, 2019, 78),
    Long(2, 2, 0, 2020, 305),
    Long(2, 2, 0, 2021, 110),
    Byte(2, 2, 0, 2022, 0),
    // marking record 1: unit, area flags and rectangles (left, top, right, bottom)
    Long(2, 2, 1, 2011, 1),
    Byte(2, 2, 1, 2012, 1),
    Long(2, 2, 1, 2013, 65),
    Long(2, 2, 1, 2014, 78),
    Long(2, 2, 1, 2015, 103),
    Long(2, 2, 1, 2016, 110),
    Byte(2, 2, 1, 2017, 1),
    Long(2, 2, 1, 2018, 267),
    Long(2, 2, 1, 2019, 520),
    Long(2, 2, 1, 2020, 305),
    Long(2, 2, 1, 2021, 552),
    Byte(2, 2, 1, 2022, 0),
    // marking record 2: unit, area flags and rectangles (left, top, right, bottom)
    Long(2, 2, 2, 2011, 0),
    Byte(2, 2, 2, 2012, 1),
    Long(2, 2, 2, 2013, 195),
    Long(2, 2, 2, 2014, 20),
    Long(2, 2, 2, 2015, 233),
    Long(2, 2, 2, 2016, 52),
    Byte(2, 2, 2, 2017, 0),
    Long(2, 2, 2, 2018, 0),
    Long(2, 2, 2, 2019, 0),
    Long(2, 2, 2, 2020, 0),
    Long(2, 2, 2, 2021, 0),
    Byte(2, 2, 2, 2022, 0),
    // marking record 3: unit, area flags and rectangles (left, top, right, bottom)
    Long(2, 2, 3, 2011, 2),
    Byte(2, 2, 3, 2012, 1),
    Long(2, 2, 3, 2013, 195),
    Long(2, 2, 3, 2014, 540),
    Long(2, 2, 3, 2015, 233),
    Long(2, 2, 3, 2016, 572),
    Byte(2, 2, 3, 2017, 0),
    Byte(2, 2, 3, 2022, 1),
    Long(2, 2, 3, 2023, 20),
    Long(2, 2, 3, 2024, 200),
    Long(2, 2, 3, 2025, 60),
    Long(2, 2, 3, 2026, 400),
    // holder pattern: switch, mark pitch and offsets, mark search area (mm)
    Byte(3, 3, 0, 3000, 1),
    Dbl(3, 3, 0, 3001, 4.0),
    Dbl(3, 3, 0, 3002, 2.0),
    Dbl(3, 3, 0, 3003, 2.0),
    Dbl(3, 3, 0, 3008, 4.0815),
    Dbl(3, 3, 0, 3009, 0.0),
    Dbl(3, 3, 0, 3010, 23.0815),
    Dbl(3, 3, 0, 3011, 8.5),
    // 35 mm strip holder: orientation
    Byte(3, 4, 0, 3101, 1),
    // slide-mount holder: window count; per window the hole areas, offsets, size and margins (mm)
    Long(3, 5, 0, 3100, 3),
    // window 0
    Dbl(3, 5, 0, 3102, 0.0),
    Dbl(3, 5, 0, 3103, 0.0),
    Dbl(3, 5, 0, 3106, 6.0),
    Dbl(3, 5, 0, 3107, 6.0),
    Dbl(3, 5, 0, 3108, -21.2),
    Dbl(3, 5, 0, 3109, 8.5),
    Dbl(3, 5, 0, 3110, 51.0),
    Dbl(3, 5, 0, 3111, 51.0),
    Dbl(3, 5, 0, 3112, 4.0),
    Dbl(3, 5, 0, 3113, 4.0),
    Dbl(3, 5, 0, 3114, 4.0),
    Dbl(3, 5, 0, 3115, 4.0),
    // window 1
    Dbl(3, 5, 1, 3102, 6.0),
    Dbl(3, 5, 1, 3103, 63.0),
    Dbl(3, 5, 1, 3106, 6.0),
    Dbl(3, 5, 1, 3107, 6.0),
    Dbl(3, 5, 1, 3108, -27.2),
    Dbl(3, 5, 1, 3109, 3.5),
    Dbl(3, 5, 1, 3110, 51.0),
    Dbl(3, 5, 1, 3111, 51.0),
    Dbl(3, 5, 1, 3112, 4.0),
    Dbl(3, 5, 1, 3113, 4.0),
    Dbl(3, 5, 1, 3114, 4.0),
    Dbl(3, 5, 1, 3115, 4.0),
    // window 2
    Dbl(3, 5, 2, 3102, 6.0),
    Dbl(3, 5, 2, 3103, 121.0),
    Dbl(3, 5, 2, 3106, 6.0),
    Dbl(3, 5, 2, 3107, 6.0),
    Dbl(3, 5, 2, 3108, -27.2),
    Dbl(3, 5, 2, 3109, 3.5),
    Dbl(3, 5, 2, 3110, 51.0),
    Dbl(3, 5, 2, 3111, 51.0),
    Dbl(3, 5, 2, 3112, 4.0),
    Dbl(3, 5, 2, 3113, 4.0),
    Dbl(3, 5, 2, 3114, 4.0),
    Dbl(3, 5, 2, 3115, 4.0),
    // holder masks
    Long(3, 8, 0, 3200, 0),
    Long(3, 8, 0, 3201, 3),
};
const size_t g_HOV11InfoCount = std::size(g_HOV11Info);
