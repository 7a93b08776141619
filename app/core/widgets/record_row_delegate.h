#pragma once

#include "core/json.h"

#include <QStyledItemDelegate>

namespace orvanta {

// The state a row is painted in.
struct RecordRowState
{
    bool hovered = false;
    bool pressed = false;
    // The keyboard's row, marked while the user moves with the keys.
    bool focused = false;
    // Check boxes are shown (and this row's is ticked when selected).
    bool checkable = false;
    bool selected = false;
    bool rightToLeft = false;
};

// How a RecordListView shows a record: the row's height and its painting.
// A row is painted, never built: only rows on screen cost anything, and a
// list of any length lays out as fast as its height sums add up.
class RecordRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordRowDelegate)

public:
    explicit RecordRowDelegate(QObject* parent = nullptr);
    ~RecordRowDelegate() override;

    // Height of a record's row at a width, without the gap below it. Called
    // for every row on each layout: keep it to a few reads of the record.
    virtual int rowHeight(const Json& record, int width) const = 0;
    // Paints the row into rect (the gap excluded). The painter's direction
    // and clip are set; view is the list, for its style and colours.
    virtual void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                          const QWidget* view) const = 0;
    // What a screen reader says for the row.
    virtual QString accessibleText(const Json& record) const = 0;

    // Space between two rows.
    void setRowGap(int gap) { m_gap = qMax(0, gap); }
    int rowGap() const { return m_gap; }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const final;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const final;

private:
    int m_gap = 0;
};

} // namespace orvanta
