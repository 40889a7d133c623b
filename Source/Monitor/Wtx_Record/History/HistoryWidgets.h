// Small widget helpers of the history page and its dialogs.
#pragma once

#include <QColor>
#include <functional>
#include <string>
#include <vector>

class CGridCtrl;
class CVxDB;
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
// Fills the print surface: the captions in its fixed row (word break), then one row per
// row of the open result of `db` from its first, with the texts `rowTexts` gives for
// the current row (right-aligned, centred, one line, end ellipsis); sized to its
// contents.
void FillGrid(CGridCtrl& grid, const std::vector<std::string>& captions, CVxDB* db,
              const std::function<std::vector<std::string>()>& rowTexts);
// The translation of a key text.
std::string Tr(const char* text);

}  // namespace wtxrecord
