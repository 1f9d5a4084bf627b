/*
 * Parses the stored form text once, then copies the client size and the place of nine named
 * controls into a Layout.
 */
#include "tools/artwork/Layout.h"

#include "forms/FormLayout.h"

namespace artwork {

Layout ReadLayout(std::string_view formText)
{
    const forms::TStoredLayout stored = forms::ReadStoredLayout(formText);
    // Looks a control up by its name in the stored form; per the header, a missing control makes
    // ReadLayout throw.
    const auto box = [&](std::string_view name) {
        const forms::TStoredPlace& place = stored.Control(name);
        return Box{place.left, place.top, place.width, place.height};
    };
    Layout layout;
    layout.windowWidth = stored.clientWidth;
    layout.windowHeight = stored.clientHeight;
    layout.titleText = box("lblTitle");
    layout.newsPanel = box("WebBrowser");
    layout.system = box("btnSystem");
    layout.minimize = box("btnMinimize");
    layout.exit = box("btnExit");
    layout.play = box("btnPlay");
    layout.options = box("btnOptions");
    layout.realm = box("btnRealm");
    layout.support = box("btnSupport");
    return layout;
}

}  // namespace artwork
