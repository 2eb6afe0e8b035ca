// The MODIS sinusoidal grid: its sphere, its origin and the side of its cells hXXvYY.
#pragma once

inline constexpr double kModisRadius = 6371007.181;
inline constexpr double kModisGridWest = -20015109.354, kModisGridNorth = 10007554.677;
inline constexpr double kModisCell = 1111950.5197665; // to the tenth of a micrometre
