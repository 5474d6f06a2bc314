#pragma once

// The pieces the ECG and notification lists share: the scrolling column with its title and
// explanation, the rounded panel of rows with dividers between them, and the date and time
// cells of a row. Main thread only.

#include <QString>

#include <string>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace zeltara::activity {

// Makes `area` scroll a column padded 18 with `title` and `explanation`; returns the column.
QVBoxLayout* listColumn(QScrollArea& area, const QString& title, QWidget* trailing, const QString& explanation);
// The rounded panel the rows go in.
QWidget* rowsPanel(QWidget* parent, QVBoxLayout** rows);
// Adds the symbol, the day (100 wide) and the time (50 wide) of a stored local time to a row.
void addWhenCells(QHBoxLayout& row, const char* symbol, const std::string& stored);

}  // namespace zeltara::activity
