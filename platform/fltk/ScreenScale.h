// How much larger than at 96 dots per inch the dialogs are drawn: a high-density screen
// shows them at the same physical size, with sharp text, as the desktop's own programs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ScaleSources {
    std::optional<std::string> pardovexScale; // PARDOVEX_SCALE: a factor, "1.5" or "2"
    std::optional<std::string> gdkScale;      // GDK_SCALE: the desktop's whole factor
    std::optional<std::string> resources;     // the X resources (RESOURCE_MANAGER), for Xft.dpi
    double physicalDpi = 0;                   // from the screen's size in millimetres; 0 unknown
};

// The first of PARDOVEX_SCALE, GDK_SCALE and Xft.dpi / 96 that is a sensible factor (1 to 4),
// else the physical density's, rounded to a quarter, for a screen of 144 dots per inch or
// more (monitors of ordinary density report 90 to 110 and keep 1); else 1.
double ChooseScreenScale(const ScaleSources& sources);

// The value of Xft.dpi in a resource database's text; nothing when it is not there.
std::optional<double> XftDpi(std::string_view resources);
