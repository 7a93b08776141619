#pragma once

#include "core/json.h"

#include <QDeadlineTimer>
#include <QStyledItemDelegate>

#include <vector>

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

// The parts of a row a click can land on: a check box ticks, a menu button
// opens the row's menu, the rest opens the record. A delegate may name parts
// of its own from `custom` on (a row's + and − buttons); the view reports a
// click on one with rowPartClicked.
enum class RecordRowPart { body = 0, check = 1, menu = 2, custom = 16 };

// How a RecordListView shows a record: the row's height and its painting.
// A row is painted, never built: only rows on screen cost anything, and a
// list of any length lays out as fast as its height sums add up.
class RecordListModel;

class RecordRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordRowDelegate)

public:
    explicit RecordRowDelegate(QObject* parent = nullptr);
    ~RecordRowDelegate() override;

    // Height of a record's row at a width, without the gap below it. The
    // list keeps what it returns per row until the record, the width or the
    // rows change, or relayoutRows() says the heights did.
    virtual int rowHeight(const Json& record, int width) const = 0;
    // Paints the row into rect (the gap excluded). The painter's direction
    // and clip are set; view is the list, for its style and colours.
    virtual void paintRow(QPainter* painter, const QRect& rect, const Json& record, const RecordRowState& state,
                          const QWidget* view) const = 0;
    // What a screen reader says for the row.
    virtual QString accessibleText(const Json& record) const = 0;
    // The part of a row at a point of its painted rect; the whole row is
    // its body unless a delegate paints a check box or a menu button.
    virtual RecordRowPart partAt(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const;
    // What a label or a button at a point of the row would have said
    // ("عملیات" on a card's menu button): the tooltip there, plain text.
    // Empty where there is none.
    virtual QString partText(const Json& record, const QRect& rect, const QPoint& pos, bool rightToLeft) const;
    // The names of the row's buttons and marks, for screen readers.
    virtual QStringList partNames(const Json& record) const;

    // Space between two rows (and between two cells of a grid).
    void setRowGap(int gap) { m_gap = qMax(0, gap); }
    int rowGap() const { return m_gap; }

    // A grid of equal cells, set by the view: `columns` cards of cardWidth
    // across, each in a cell of cellWidth (the view's wrapping lays cells
    // out; a card sits in its cell so that the cards line up with both edges).
    struct Grid
    {
        int columns = 0; // 0: rows of their own heights, no grid
        int cellWidth = 0;
        int cardWidth = 0;
        int cellHeight = 0; // the card's height and the gap below it
    };
    void setGrid(const Grid& grid) { m_grid = grid; }
    const Grid& grid() const { return m_grid; }
    // Where the row's card or row is painted inside the rect the view gives it.
    QRect paintedRect(const QRect& cell, int row, bool rightToLeft) const;

    // A layout pass of the view over content pixels [top, bottom]: a row of
    // unknown height whose top falls outside gets an estimate (the mean of
    // the rows measured at that width) instead of a measure, so that a list
    // of thousands lays out as fast as one of fifty. The view measures such
    // rows before they show and while idle.
    void beginLayoutPass(int top, int bottom);
    void endLayoutPass();
    bool isEstimated(int row, int width) const;
    bool hasEstimates(int width) const;
    // The row's exact height at the width (measured now if it was estimated
    // or unknown), without the gap.
    int measureRow(const RecordListModel& model, int row, int width);
    // Measures estimated rows until the deadline; false once none is left.
    bool measureEstimated(const RecordListModel& model, int width, const QDeadlineTimer& deadline);

    // The kept heights (see rowHeight), told by the view as its rows change.
    void forgetHeights();
    void forgetHeights(int first, int last);
    void insertHeights(int first, int count);
    void removeHeights(int first, int count);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const final;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const final;

private:
    int m_gap = 0;
    Grid m_grid;
    // Each layout asks every row's size; a row is measured once per width.
    // Two widths are kept: a scroll bar coming and going flips between them.
    // A kept height is >= 0 when measured, -1 when unknown and -(h + 2)
    // when estimated as h.
    struct Heights
    {
        int width = -1;
        std::vector<int> rows;
        qint64 measuredSum = 0;
        int measuredCount = 0;
    };
    std::vector<int>& heightsAt(int width, int rows) const;
    Heights* keptAt(int width) const;
    int measure(Heights& kept, const RecordListModel& model, int row, int width) const;
    mutable Heights m_heights[2];
    struct Pass
    {
        bool active = false;
        int next = 0;
        int y = 0;
        int top = 0;
        int bottom = 0;
    };
    mutable Pass m_pass;
};

// A delegate that paints a record as a one-line row on a desktop and as a
// card on narrower windows; the page says which as its width changes.
class RowOrCardDelegate : public RecordRowDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowOrCardDelegate)

public:
    enum class Layout { DesktopRow, MobileCard };

    using RecordRowDelegate::RecordRowDelegate;

    void setLayout(Layout layout) { m_layout = layout; }
    Layout layout() const { return m_layout; }

private:
    Layout m_layout = Layout::DesktopRow;
};

} // namespace orvanta
