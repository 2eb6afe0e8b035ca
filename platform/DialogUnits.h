// Dialog units: a template's positions are in quarters of the dialog font's average
// character width and eighths of its height, so a layout keeps its proportions with
// whatever font shows it.
#pragma once

struct DialogBaseUnits {
    int x; // average character width in pixels
    int y; // character height in pixels

    // From the width of "A".."Z""a".."z" in the dialog font, rounded as the
    // original platform rounds it.
    static DialogBaseUnits FromFont(int alphabetWidth, int height) { return {(alphabetWidth / 26 + 1) / 2, height}; }

    int ToPixelsX(int units) const { return MulDiv(units, x, 4); }
    int ToPixelsY(int units) const { return MulDiv(units, y, 8); }

private:
    static int MulDiv(int value, int numerator, int denominator)
    {
        long long product = static_cast<long long>(value) * numerator;
        long long half = denominator / 2;
        return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
    }
};

// The base units of 8-point MS Sans Serif at 96 dots per inch, where no font is measured.
inline constexpr DialogBaseUnits kStandardBaseUnits{6, 13};
