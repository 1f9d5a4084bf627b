// The launcher page's script. It marks the page, so that the tests can see it
// ran, and then tries what pages do on their own.
document.getElementById('scriptmark').style.background = 'rgb(40, 200, 40)';

// A pop-up without a click: the engine's blocker stops it.
window.open('/external/blocked-popup');

// A link followed by script and a redirect by script, after the automatic
// refresh has had its turn (a navigation of the page, even a cancelled one,
// ends a refresh that is still waiting).
setTimeout(function () { document.getElementById('scripted').click(); }, 2500);
setTimeout(function () { location.href = '/external/script-redirect'; }, 3500);
// The page has tried all it tries by itself.
setTimeout(function () { fetch('/report/own-navigations-done'); }, 4000);
