#pragma once
// The person window's image list: the icon of a page, tab or item by its
// number in the list (-1 or a number without an image: no icon).

class QIcon;

QIcon PersoonvensterPlaatje(int index);
