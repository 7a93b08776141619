#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace orvanta {

class RecordListView;
class RecordRowDelegate;
struct AppColors;
struct RecordRowState;

// A short list of records inside a scrolling page: the list core's view
// without a scroll bar of its own, as tall as its rows, so the page scrolls
// it with everything else.
RecordListView* embeddedRecordList(RecordRowDelegate* delegate, QWidget* parent = nullptr);
// Sets the list's height to its rows' (after the records or the width changed).
void fitRows(RecordListView* list);

// The hover, pressed and keyboard marks of a flat row, and a divider under
// every row but the last.
void paintFlatRow(QPainter* painter, const QRect& rect, const RecordRowState& state, const AppColors& colors,
                  bool divider);

} // namespace orvanta
