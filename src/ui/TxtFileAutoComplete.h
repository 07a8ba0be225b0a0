#pragma once
// Completion of typed text from a text store, called from the key-release
// handlers of the input fields: the completed tail is selected, so the next key
// replaces it. Only a QLineEdit or an editable QComboBox is touched.

#include "store/TxtFile.h"

class QWidget;

void AutoComplete(TxtFile<char16_t>& store, QWidget* control);
