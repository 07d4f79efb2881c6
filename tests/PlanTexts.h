#pragma once

// The FP plan file of a plan with no waypoints and empty airports.
inline constexpr char kEmptyPlan[] =
    "<FLIGHTPLAN>\r\n\t<OriginAirport></OriginAirport>\r\n\t<DestinationAirport></DestinationAirport>\r\n"
    "\t<ROUTE>\r\n\t\t<LEGS>\r\n\t\t</LEGS>\r\n\t</ROUTE>\r\n</FLIGHTPLAN>\r\n";
