/*
 * Reads a stored form description into a flat list of control rectangles in client coordinates,
 * without creating any component. ReadStoredLayout parses the text and takes the root's
 * ClientWidth and ClientHeight. CollectControls then walks the object tree depth-first, keeping
 * objects that carry both Width and Height and adding each parent's accumulated offset to its
 * children's Left and Top. Control looks a place up by name in the resulting list.
 */
#include "FormLayout.h"

#include <optional>

#include "FormText.h"
#include "SysUtils.h"

namespace forms {

namespace {

// Only the first property of that name is looked at. If that property holds any non-integer kind,
// it throws rather than being skipped; if no property has the name, the result is nullopt.
std::optional<int> IntegerProperty(const TStoredObject& object, std::string_view name)
{
    for (const TStoredProperty& property : object.properties) {
        if (property.name != name) continue;
        if (property.value.kind != TPropertyValue::Kind::Integer)
            throw EReadError("Line " + std::to_string(property.line) + ": " + object.name + "." + property.name +
                             " is not an integer");
        return static_cast<int>(property.value.integer);
    }
    return std::nullopt;
}

void CollectControls(const TStoredObject& parent, int originLeft, int originTop, std::vector<TStoredPlace>& out)
{
    for (const TStoredObject& child : parent.children) {
        const auto width = IntegerProperty(child, "Width");
        const auto height = IntegerProperty(child, "Height");
        // An object lacking either size is skipped together with everything nested in it, because
        // the recursion below is never reached for it.
        if (!width || !height) continue;
        TStoredPlace place;
        place.name = child.name;
        place.className = child.className;
        // Offsets accumulate: a control at Left 8 inside a panel at Left 100 on the form ends up
        // at 108.
        place.left = originLeft + IntegerProperty(child, "Left").value_or(0);
        place.top = originTop + IntegerProperty(child, "Top").value_or(0);
        place.width = *width;
        place.height = *height;
        out.push_back(place);
        // Recursing after the push_back gives pre-order, so a parent always comes before its
        // children in the list.
        CollectControls(child, place.left, place.top, out);
    }
}

}  // namespace

const TStoredPlace& TStoredLayout::Control(std::string_view controlName) const
{
    // This is a linear scan, so with duplicate names the first in stored order wins.
    for (const TStoredPlace& place : controls)
        if (place.name == controlName) return place;
    throw EReadError("The form " + name + " has no control " + std::string(controlName));
}

TStoredLayout ReadStoredLayout(std::string_view text)
{
    const TStoredObject root = ParseFormText(text);
    TStoredLayout layout;
    layout.name = root.name;
    // A missing client size stays 0.
    layout.clientWidth = IntegerProperty(root, "ClientWidth").value_or(0);
    layout.clientHeight = IntegerProperty(root, "ClientHeight").value_or(0);
    CollectControls(root, 0, 0, layout.controls);
    return layout;
}

}  // namespace forms
