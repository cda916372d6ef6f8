/*
 * Collects measurement rows as ready-written text and prints them as CSV or JSON. Numbers are
 * formatted when the cell is made, so both outputs show the same digits; isNumber then tells
 * toJson which cells need no quotes.
 */
#include "MeasurementTable.h"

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
    // Only a value that rounded to zero loses its sign: -0.00001 with 4 decimals gives "-0.0000"
    // and becomes "0.0000", while "-0.0100" holds a 1 and stays.
    if (result.startsWithChar('-') && result.containsOnly("-0."))
        result = result.substring(1); // "-0.00" is 0
    return {result, true};
}

MeasurementTable::MeasurementTable(const juce::StringArray& columnNames) : columns(columnNames) {}

void MeasurementTable::addRow(std::vector<Cell> cells)
{
    // Cells match columns by position. toJson indexes each row by column, so a shorter row would
    // be read past its end.
    jassert((int)cells.size() == columns.size());
    rows.push_back(std::move(cells));
}

juce::String MeasurementTable::toCsv() const
{
    juce::String csv = columns.joinIntoString(",") + "\n";
    for (const auto& row : rows)
    {
        juce::StringArray written;
        for (const auto& cell : row)
            written.add(cell.written);
        csv << written.joinIntoString(",") << "\n";
    }
    return csv;
}

juce::String MeasurementTable::toJson() const
{
    // Backslashes go first; done second, they would double the ones added before quotes.
    const auto quoted = [](const juce::String& s)
    { return "\"" + s.replace("\\", "\\\\").replace("\"", "\\\"") + "\""; };

    juce::String json = "[\n";
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        juce::StringArray members;
        for (int c = 0; c < columns.size(); ++c)
        {
            const auto& cell = rows[r][(std::size_t)c];
            const bool bare = cell.isNumber || cell.written == "null";
            members.add(quoted(columns[c]) + ":" + (bare ? cell.written : quoted(cell.written)));
        }
        json << "{" << members.joinIntoString(",") << "}" << (r + 1 < rows.size() ? "," : "")
             << "\n";
    }
    return json + "]\n";
}
} // namespace velq::cli::measure
