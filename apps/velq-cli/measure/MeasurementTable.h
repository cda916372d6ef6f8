#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace velq::cli::measure
{
/** One value of a measurement: a word, or a number written with fixed decimals so that
    the same measurement always gives the same bytes. */
struct Cell
{
    static Cell text(const juce::String& word);
    static Cell number(double value, int decimals);

    juce::String written;
    bool isNumber = false;
};

/** Rows of measurements under named columns, written as CSV or JSON. */
class MeasurementTable
{
public:
    explicit MeasurementTable(const juce::StringArray& columnNames);

    void addRow(std::vector<Cell> cells);

    /** A header line, then one line per row. */
    std::string toCsv() const;
    /** An array with one object per row, keyed by the column names. */
    std::string toJson() const;

    int numRows() const { return (int)rows.size(); }

private:
    juce::StringArray columns;
    std::vector<std::vector<Cell>> rows;
};
} // namespace velq::cli::measure
