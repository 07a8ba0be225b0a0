#pragma once
// A window that reads a tree goes before that tree does: it is entered among
// the tree's readers (BoomLezers) and deleted when the tree closes. A window
// destroyed earlier takes its entry out itself.

#include <functional>

class QWidget;
class Stamboom;

// ervoor runs just before the window is deleted (for instance to take it out
// of a list of windows).
void SluitMetBoom(const Stamboom& boom, QWidget* venster, std::function<void()> ervoor = {});
