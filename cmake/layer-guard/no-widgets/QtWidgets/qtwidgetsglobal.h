// Every Qt Widgets header includes this one first. The libraries below the window
// layer find this file in its place: they must not reach a window (see
// docs/decisions.md, "Layers"). Move the code into src/ui/, or call a hook that
// the window layer installs.
#error "Qt Widgets is not available below the window layer (src/ui)."
