// The camera-model codes whose actions the main window runs differently.
#pragma once

constexpr int kKolvaCode = 3;
constexpr int kV1Code = 4;
