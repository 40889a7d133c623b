// Small widget helpers of the history page and its dialogs.
#pragma once

#include <QColor>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class QWidget;

namespace wtxrecord {

// The lists' text colour, RGB(85, 29, 88).
QColor ListTextColour();
// A push button named by its control id that is never a default button.
QPushButton* IdButton(QWidget* parent, int id, const std::string& text);
// A report list: grid lines, full-row select, movable and clickable headers, the
// lists' text colour; no columns.
void SetUpReportList(QTreeWidget* list);
// Appends a left-aligned column.
void AppendColumn(QTreeWidget* list, const std::string& caption, int width);
// Removes every row and column.
void ClearList(QTreeWidget* list);
// The texts of a list row's first `columns` columns.
std::vector<std::string> RowTexts(QTreeWidget* list, int row, int columns);
// Asks for a .csv file and writes the header, then the list's rows (as many columns
// as the header has); nothing without rows or when the user cancels.
void ExportList(QTreeWidget* list, const std::vector<std::string>& header);
// The translation of a key text.
std::string Tr(const char* text);

}  // namespace wtxrecord
