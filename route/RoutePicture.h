#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class CFlightPlan;

// What a plan's route looks like on a map: measured on the WGS-84 ellipsoid
// with GeographicLib, checked for points that cannot be right, and projected
// into a picture of a given size that any painter (Qt, GDI, SVG) can draw
// without knowing any geometry.

// Something about a waypoint that is probably wrong. A warning only: the plan
// still converts.
enum RouteFindingKind {
    FINDING_AT_ZERO,    // exactly 0°, 0°: a position that was never filled in
    FINDING_UNUSABLE,   // a coordinate that is not a number, infinite or out of range
    FINDING_SPIKE,      // far from both neighbours while they lie close together
};

struct CRouteFinding {
    RouteFindingKind nKind;
    std::size_t nWaypoint;  // index into the plan's waypoints, from 0
    std::string strText;    // "waypoint 3 (DIXAN) is at 0°, 0°", for people
};

// How many findings are listed one by one (with their text, marked on the
// picture, noted in the waypoint list); the others are counted by kind, so
// that a plan of millions of points at 0°, 0° gives a few lines.
constexpr std::size_t kListedFindings = 10;

// The plan measured along its usable waypoints (those with finite,
// in-range coordinates, in order).
struct CRouteMeasure {
    double dLengthMetres = 0.0;          // sum of the geodesics between usable waypoints
    std::vector<CRouteFinding> findings; // the first kListedFindings, in waypoint order
    std::vector<std::string> unlisted;   // the others, one line a kind: "and 2,999,990 more points at 0°, 0°"
    std::size_t nFindings = 0;           // all of them, listed or not
    std::string strSummary;              // "EGLL → LFPG · 12 waypoints · 188 nm"; a plan without a
                                         // departure or destination: "? → LFPG · …"
};

// Measures and checks the plan. Never fails; a plan without waypoints has a
// length of 0 and no findings.
CRouteMeasure MeasureRoute(const CFlightPlan& plan);

// A point of the picture in pixels: x to the right, y downwards, (0, 0) the
// top left corner.
struct CPicturePoint {
    double dX;
    double dY;
};

enum PictureMarkKind {
    MARK_DEPARTURE,    // the first usable waypoint named as the plan's departure, labelled with it; when
                       // none is, the first usable waypoint, labelled with its own name ("?" if it has none)
    MARK_DESTINATION,  // the last usable waypoint named as the plan's destination, likewise; its label
                       // never covers the departure's, and stays inside the picture where it can
    MARK_FINDING,      // a waypoint with a finding, or one placed with a note (chosen among
                       // several candidates, found only in old data), labelled with its number
};

struct CPictureMark {
    PictureMarkKind nKind;
    CPicturePoint at;
    std::string strLabel;
    CPicturePoint labelAt;  // where the label's baseline starts (or ends, when bLabelEnds)
    bool bLabelEnds;        // right-aligned at labelAt, so that it stays inside the picture
};

// The picture of a route, ready to paint in this order: land, route, dots,
// marks. Everything lies within the picture or close around it (painters clip
// to the picture's rectangle).
struct CRoutePicture {
    int nWidth = 0;
    int nHeight = 0;
    std::vector<std::vector<CPicturePoint>> land;   // closed outlines, filled
    std::vector<std::vector<CPicturePoint>> route;  // the legs as great-circle arcs, open lines
    std::vector<CPicturePoint> dots;                // the waypoints, at most one a pixel
    std::vector<CPictureMark> marks;
    CRouteMeasure measure;                          // the summary line and the findings
    // Where each of the plan's waypoints is drawn, in the plan's order (so
    // also the rows of ListWaypoints); nullopt for a waypoint that is not
    // usable. A waypoint too close to the one before to be projected on its
    // own is at that one's place, less than a pixel off. For painters that
    // mark a waypoint the user picks; empty for a picture without a route.
    std::vector<std::optional<CPicturePoint>> waypoints;
};

// Draws the plan into a picture of nWidth by nHeight pixels: an azimuthal
// equidistant projection centred on the route (so that a route across the
// antimeridian or a pole stays whole), fitted with a margin, simplified to
// what the pixels can show. A plan without usable waypoints gives a picture
// with no route, no land and no marks; its measure is still filled in.
CRoutePicture DrawRoute(const CFlightPlan& plan, int nWidth, int nHeight);
