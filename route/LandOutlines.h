#pragma once

#include <cstdint>
#include <span>

// Natural Earth's 1:110m land, compiled into the program: no file to load,
// nothing to fetch. Each ring is a closed outline (its last point joins its
// first) of (longitude, latitude) pairs in hundredths of a degree; rings
// were cut at the antimeridian by Natural Earth.
struct CLandOutlines {
    std::span<const std::int16_t> coordinates;  // longitude, latitude, longitude, ...
    std::span<const std::uint32_t> ringEnds;     // index of the point after each ring's last
};

CLandOutlines LandOutlines();
