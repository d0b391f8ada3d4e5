// The application version, shown in the main window's title and the About
// window and written in the start-up log line.
#pragma once

constexpr char APP_VERSION[] = "0.2.1";
