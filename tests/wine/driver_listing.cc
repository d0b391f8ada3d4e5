// The port listing's Wine case (Windows side: wincases_listing.cc). The
// fixture registers, in this order: COM21 (friendly name, hardware ids),
// LPT3, a device without "PortName", COM22 (no friendly name), COM23 (no
// hardware id).
#include <algorithm>

#include "winedriver.h"

namespace winedriver {

namespace {

const WineCase kListingCases[] = {
    {"ListingFindsTheRegisteredPorts", "Listing", {}, camera(), nullptr,
     [](const CaseRun &run) {
       const std::vector<std::string> fixture = {
           "COM21|Camera test port (COM21)|CAMERATEST\\PORT21",
           "COM22||CAMERATEST\\PORT22",
           "COM23|Camera test port (COM23)|",
       };
       std::vector<std::string> listed = run.all("port");
       // Among whatever else the prefix lists, in registration order.
       std::vector<std::string> ours;
       for (const std::string &entry : listed)
         if (entry.find("Camera test") != std::string::npos || entry.find("CAMERATEST") != std::string::npos)
           ours.push_back(entry);
       EXPECT_EQ(ours, fixture);
       for (const std::string &entry : listed) EXPECT_EQ(entry.find("LPT"), std::string::npos) << entry;
       // getPorts: the names of the same list, in its order.
       std::vector<std::string> names;
       for (const std::string &entry : listed) names.push_back(entry.substr(0, entry.find('|')));
       EXPECT_EQ(run.all("name"), names);
     }},
};

WINE_CASES(Listing, kListingCases);

}  // namespace

}  // namespace winedriver
