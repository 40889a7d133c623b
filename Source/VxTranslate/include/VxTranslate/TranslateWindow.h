// Translation of whole Qt windows and menus through GetTranslateText.
#pragma once

#include "VxTranslate/VxTranslate.h"

class QWidget;
class QMenu;
class QMenuBar;

// Translates the window's own text (title, or the text of a label or button), then
// every descendant widget that is not a window of its own: line and text edits and tab
// bars stay as they are (user input, built by code), combo boxes get their items
// translated with data and selection kept, others their text or title. 0 for null.
int TranslateWindow(QWidget* window);

// Translates every item of the menu that has a text, sub-menus first, keeping each
// item's data and sub-menu. 0 for null, else 1.
int TranslateMenu(QMenu* menu);
int TranslateMenu(QMenuBar* menuBar);
