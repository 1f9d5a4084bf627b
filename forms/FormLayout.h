// The places of the controls of a stored window description, read from its
// text alone: no classes, pictures or handlers are needed. Tools, tests and
// benchmarks take the window's layout from here, so the description stays the
// one place that says where everything sits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace forms {

// One control: an object of the description that has a width and a height
// (components without a place on the window, such as a version reader, have
// none). Coordinates are in the form's client area.
struct TStoredPlace {
    std::string name;
    std::string className;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int Right() const { return left + width; }
    int Bottom() const { return top + height; }
    bool Contains(int x, int y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
};

struct TStoredLayout {
    std::string name;  // the form's own
    int clientWidth = 0;
    int clientHeight = 0;
    // Every control in stored order, the ones nested in other controls
    // included (moved by their parents' places).
    std::vector<TStoredPlace> controls;

    // The control of that name; throws EReadError when there is none.
    const TStoredPlace& Control(std::string_view controlName) const;
};

// Parses `text` (see FormText.h); a missing Left or Top counts as 0. Throws
// EReadError for a text that does not parse or a place that is not an
// integer.
TStoredLayout ReadStoredLayout(std::string_view text);

}  // namespace forms
