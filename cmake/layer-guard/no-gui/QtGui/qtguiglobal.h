// Every Qt Gui header includes this one first. A library below the window layer
// that has not declared Qt Gui in its CMake line finds this file in its place
// (see docs/decisions.md, "Layers").
#error "Qt Gui is not declared for this library: below the window layer only Qt Core is used."
