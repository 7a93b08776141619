#pragma once

#include <QChar>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvanta::test {

// The line as a reader sees it, from left to right: laid out as one
// paragraph of the given direction, its characters in the order of where
// their glyphs stand (the invisible direction marks left out). A Persian
// word comes out reversed; what reads left to right keeps its order only
// when the line keeps it: "+98 935 000 1122" beside Persian text without
// an isolate comes out as "1122 000 935 98+".
inline QString visualOrder(const QString& line, Qt::LayoutDirection direction = Qt::RightToLeft, const QFont& font = QFont())
{
    QTextLayout layout(line, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine row = layout.createLine();
    row.setLineWidth(1e6);
    layout.endLayout();
    // Where each character stands, and its place in the text for a tie.
    std::vector<std::pair<qreal, int>> placed;
    for (int i = 0; i < int(line.size()); ++i) {
        if (line[i].category() == QChar::Other_Format)
            continue;
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        if (runs.isEmpty() || runs.first().positions().isEmpty())
            continue;
        placed.emplace_back(runs.first().positions().first().x(), i);
    }
    std::sort(placed.begin(), placed.end());
    QString out;
    for (const auto& [x, i] : placed)
        out += line[i];
    return out;
}

} // namespace orvanta::test
