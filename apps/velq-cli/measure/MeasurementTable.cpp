/*
 * Collects rows of already formatted cells and writes them as CSV or JSON. Numbers become text
 * when the Cell is made, so both formats show the same digits, and isNumber only decides whether
 * JSON puts quotes around them.
 */
#include "measure/MeasurementTable.h"

#include <cmath>
#include <cstdio>

namespace velq::cli::measure
{
Cell Cell::text(const juce::String& word)
{
    return {word, false};
}

Cell Cell::number(double value, int decimals)
{
    if (!std::isfinite(value))
        return {"null", false}; // never produced by the measurements; kept parseable
    char written[64];
    std::snprintf(written, sizeof(written), "%.*f", decimals, value);
    juce::String result(written);
    // A small negative value can round to zero and keep its sign. Only texts made up of these
    // characters lose it: "-0.00" becomes "0.00", while "-0.01" stays.
    if (result.startsWithChar('-') && result.containsOnly("-0."))
        result = result.substring(1); // "-0.00" is 0
    return {result, true};
}

MeasurementTable::MeasurementTable(const juce::StringArray& columnNames) : columns(columnNames) {}

void MeasurementTable::addRow(std::vector<Cell> cells)
{
    // toJson looks up a cell for each column, so a row must have as many cells as there are
    // columns.
    jassert((int)cells.size() == columns.size());
    rows.push_back(std::move(cells));
}

std::string MeasurementTable::toCsv() const
{
    // std::string grows geometrically; appending to a juce::String copies the whole text
    // each time, which is quadratic for tens of thousands of rows.
    std::string csv = columns.joinIntoString(",").toStdString() + "\n";
    for (const auto& row : rows)
    {
        // Cells are written without quoting, so their words must hold no comma, quote or line
        // break.
        for (std::size_t c = 0; c < row.size(); ++c)
            csv += (c > 0 ? "," : "") + row[c].written.toStdString();
        csv += "\n";
    }
    return csv;
}

std::string MeasurementTable::toJson() const
{
    // Backslashes are doubled first; the other way round, the ones added before quotes would be
    // doubled too.
    const auto quoted = [](const juce::String& s)
    { return "\"" + s.replace("\\", "\\\\").replace("\"", "\\\"").toStdString() + "\""; };

    std::string json = "[\n";
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        json += "{";
        for (int c = 0; c < columns.size(); ++c)
        {
            const auto& cell = rows[r][(std::size_t)c];
            const bool bare = cell.isNumber || cell.written == "null";
            json += (c > 0 ? "," : "") + quoted(columns[c]) + ":" +
                    (bare ? cell.written.toStdString() : quoted(cell.written));
        }
        // The last row gets no comma, as JSON allows none there. Without rows the result is an
        // empty array.
        json += r + 1 < rows.size() ? "},\n" : "}\n";
    }
    return json + "]\n";
}
} // namespace velq::cli::measure
