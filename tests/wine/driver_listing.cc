// The port listing's Wine case (Windows side: wincases_listing.cc). The
// fixture registers, in this order: COM21 (friendly name, hardware ids),
// LPT3, a device without "PortName", COM22 (no friendly name), COM23 (no
// hardware id), COM24 (a USB adapter with maker, description and serial
// number), COM25 (a USB adapter without description or serial number).
#include <algorithm>

#include "serial/serial.h"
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
           "COM24|Camera test USB Serial Port (COM24)|USB\\VID_10C4&PID_EA60&REV_0100",
           "COM25|Camera test USB-SERIAL CH340 (COM25)|USB\\VID_1A86&PID_7523&REV_0254",
       };
       const std::string other = std::to_string(static_cast<int>(serial::PortKind::other));
       const std::string usb = std::to_string(static_cast<int>(serial::PortKind::usbAdapter));
       const std::vector<std::string> described = {
           "COM21|" + other + "|||||Camera test port (COM21)",
           "COM22|" + other + "|||||",
           "COM23|" + other + "|||||Camera test port (COM23)",
           "COM24|" + usb + "|CP210x USB to UART Bridge|Silicon Labs|10c4:ea60|CAMTEST0001|"
                            "CP210x USB to UART Bridge, Silicon Labs, 10c4:ea60, 序列号 CAMTEST0001",
           "COM25|" + usb + "|Camera test USB-SERIAL CH340 (COM25)|wch.cn|1a86:7523||"
                            "Camera test USB-SERIAL CH340 (COM25), wch.cn, 1a86:7523",
       };
       std::vector<std::string> listed = run.all("port");
       // Among whatever else the prefix lists, in registration order.
       std::vector<std::string> ours;
       for (const std::string &entry : listed)
         if (entry.find("Camera test") != std::string::npos || entry.find("CAMERATEST") != std::string::npos)
           ours.push_back(entry);
       EXPECT_EQ(ours, fixture);
       std::vector<std::string> ourDescriptions;
       for (const std::string &entry : run.all("usb"))
         for (const std::string &port : fixture)
           if (entry.compare(0, 6, port.substr(0, 6)) == 0) ourDescriptions.push_back(entry);
       EXPECT_EQ(ourDescriptions, described);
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
