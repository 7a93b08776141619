/*
 * Sizes, places and paints the rows of a record list, keeping row heights per width so that
 * repeated layouts need not measure again. sizeHint reads a kept height or fills in a missing one.
 * Between beginLayoutPass and endLayoutPass it also tracks a running y, which decides whether an
 * unknown row is measured or estimated. measureRow and measureEstimated later make estimates
 * exact. Heights are stored by row number, so the forget, insert and remove methods must follow
 * the model's changes.
 */
#include "core/widgets/record_row_delegate.h"

#include "core/widgets/record_list_model.h"
#include "core/widgets/record_list_view.h"

#include <QPainter>

#include <algorithm>

namespace orvanta {

namespace {

const RecordListModel* recordsOf(const QModelIndex& index)
{
    return qobject_cast<const RecordListModel*>(index.model());
}

} // namespace

RecordRowDelegate::RecordRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

RecordRowDelegate::~RecordRowDelegate() = default;

QString RecordRowDelegate::partText(const Json&, const QRect&, const QPoint&, bool) const
{
    return {};
}

QStringList RecordRowDelegate::partNames(const Json&) const
{
    return {};
}

RecordRowPart RecordRowDelegate::partAt(const Json&, const QRect&, const QPoint&, bool) const
{
    return RecordRowPart::body;
}

QRect RecordRowDelegate::paintedRect(const QRect& cell, int row, bool rightToLeft) const
{
    if (m_grid.columns <= 0)
        return cell.adjusted(0, 0, 0, -m_gap);
    // Card c starts c * (card + gap) from the start edge, its cell c * cell:
    // the difference keeps the last card flush with the end edge.
    const int column = row % m_grid.columns;
    // With 3 columns, cells of 100, cards of 92 and a gap of 12, column 2 gets 2 * 104 - 200 = 8:
    // its card spans 208 to 299 and ends flush with the 300 px row.
    const int offset = column * (m_grid.cardWidth + m_gap) - column * m_grid.cellWidth;
    const int height = m_grid.cellHeight - m_gap;
    if (rightToLeft)
        return QRect(cell.right() + 1 - offset - m_grid.cardWidth, cell.top(), m_grid.cardWidth, height);
    return QRect(cell.left() + offset, cell.top(), m_grid.cardWidth, height);
}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RecordListModel* model = recordsOf(index);
    if (!model)
        return {};
    if (m_grid.columns > 0)
        return {m_grid.cellWidth, m_grid.cellHeight};
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    std::vector<int>& heights = heightsAt(width, model->rowCount());
    const auto row = size_t(index.row());
    if (row >= heights.size())
        return {0, rowHeight(model->record(index.row()), width) + m_gap};
    Heights& kept = m_heights[0];
    int& height = heights[row];
    // Only the next expected row moves the pass on, so a row asked for twice or out of order is
    // not added to y again.
    const bool inPass = m_pass.active && index.row() == m_pass.next;
    int exact = height;
    // A stored -42 reads back as 40. A kept estimate is reused even inside the pass's range, until
    // a measuring method replaces it.
    if (height < -1) {
        exact = -height - 2;
    } else if (height == -1) {
        const int estimate = kept.measuredCount > 0 ? int(kept.measuredSum / kept.measuredCount) : -1;
        // With a top of 1000, an estimate of 40 and a gap of 8, a row at y 900 ends at 948 and is
        // estimated; one at 960 reaches 1008 and is measured. Before anything has been measured
        // there is no mean, so the row is measured.
        const bool outside = inPass && estimate >= 0
            && (m_pass.y > m_pass.bottom || m_pass.y + estimate + m_gap < m_pass.top);
        if (outside) {
            exact = estimate;
            height = -estimate - 2;
        } else {
            exact = measure(kept, *model, index.row(), width);
        }
    }
    if (inPass) {
        m_pass.y += exact + m_gap;
        ++m_pass.next;
    }
    return {0, exact + m_gap};
}

// The row must lie inside kept.rows, and rowHeight must not return a negative number, which would
// read as a marker. Only measured heights enter the sum, so estimates never feed later estimates.
int RecordRowDelegate::measure(Heights& kept, const RecordListModel& model, int row, int width) const
{
    const int height = rowHeight(model.record(row), width);
    kept.rows[size_t(row)] = height;
    kept.measuredSum += height;
    ++kept.measuredCount;
    return height;
}

void RecordRowDelegate::beginLayoutPass(int top, int bottom)
{
    // The pass starts with row 0 at y 0, so sizes must be asked for from the first row down.
    m_pass = {true, 0, 0, top, bottom};
}

void RecordRowDelegate::endLayoutPass()
{
    m_pass = {};
}

RecordRowDelegate::Heights* RecordRowDelegate::keptAt(int width) const
{
    for (Heights& kept : m_heights) {
        if (kept.width == width)
            return &kept;
    }
    return nullptr;
}

bool RecordRowDelegate::isEstimated(int row, int width) const
{
    const Heights* kept = keptAt(width);
    return kept && row >= 0 && size_t(row) < kept->rows.size() && kept->rows[size_t(row)] < -1;
}

bool RecordRowDelegate::hasEstimates(int width) const
{
    const Heights* kept = keptAt(width);
    return kept && std::any_of(kept->rows.begin(), kept->rows.end(), [](int height) { return height < -1; });
}

int RecordRowDelegate::measureRow(const RecordListModel& model, int row, int width)
{
    std::vector<int>& heights = heightsAt(width, model.rowCount());
    if (row < 0 || size_t(row) >= heights.size())
        return 0;
    const int height = heights[size_t(row)];
    return height >= 0 ? height : measure(m_heights[0], model, row, width);
}

bool RecordRowDelegate::measureEstimated(const RecordListModel& model, int width, const QDeadlineTimer& deadline)
{
    Heights* kept = keptAt(width);
    if (!kept)
        return false;
    const int rows = qMin(model.rowCount(), int(kept->rows.size()));
    for (int row = 0; row < rows; ++row) {
        if (kept->rows[size_t(row)] >= -1)
            continue;
        // Tested only once an estimate is found, so a list without any returns false even after
        // the deadline.
        if (deadline.hasExpired())
            return true;
        measure(*kept, model, row, width);
    }
    return false;
}

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RecordListModel* model = recordsOf(index);
    if (!model)
        return;
    const auto* view = qobject_cast<const RecordListView*>(option.widget);
    RecordRowState state;
    state.rightToLeft = option.direction == Qt::RightToLeft;
    state.hovered = option.state.testFlag(QStyle::State_MouseOver);
    state.pressed = view && view->pressedRow() == index.row();
    state.focused = view && view->showsKeyboardFocus() && option.state.testFlag(QStyle::State_HasFocus);
    state.checkable = model->isCheckable();
    state.selected = model->isSelected(index.row());
    const QRect rect = paintedRect(option.rect, index.row(), state.rightToLeft);
    painter->save();
    painter->setLayoutDirection(option.direction);
    painter->setClipRect(rect, Qt::IntersectClip);
    paintRow(painter, rect, model->record(index.row()), state, option.widget);
    painter->restore();
}

std::vector<int>& RecordRowDelegate::heightsAt(int width, int rows) const
{
    if (m_heights[0].width != width) {
        // Slot 0 holds the latest width. With 800 and 783 kept, asking for 783 swaps them and
        // loses nothing; a third width, 700, overwrites the older of the two.
        std::swap(m_heights[0], m_heights[1]);
        if (m_heights[0].width != width)
            m_heights[0] = {width, {}};
    }
    std::vector<int>& heights = m_heights[0].rows;
    if (heights.size() < size_t(rows))
        heights.resize(size_t(rows), -1);
    return heights;
}

void RecordRowDelegate::forgetHeights()
{
    for (Heights& kept : m_heights) {
        kept.rows.clear();
        kept.measuredSum = 0;
        kept.measuredCount = 0;
    }
}

void RecordRowDelegate::forgetHeights(int first, int last)
{
    for (Heights& kept : m_heights) {
        // A negative first is raised to 0 before the unsigned comparison, which would otherwise
        // end the loop at once. The sum and count stay, so the mean still includes the forgotten
        // rows.
        for (int row = qMax(0, first); row <= last && size_t(row) < kept.rows.size(); ++row)
            kept.rows[size_t(row)] = -1;
    }
}

void RecordRowDelegate::insertHeights(int first, int count)
{
    for (Heights& kept : m_heights) {
        // A first equal to the size appends. Beyond it nothing is inserted, as heightsAt later
        // fills the tail with -1.
        if (first >= 0 && count > 0 && size_t(first) <= kept.rows.size())
            kept.rows.insert(kept.rows.begin() + first, size_t(count), -1);
    }
}

void RecordRowDelegate::removeHeights(int first, int count)
{
    for (Heights& kept : m_heights) {
        if (first < 0 || count <= 0 || size_t(first) >= kept.rows.size())
            continue;
        // With 10 kept rows, a first of 8 and a count of 5, only rows 8 and 9 go.
        const auto end = std::min(kept.rows.size(), size_t(first) + size_t(count));
        kept.rows.erase(kept.rows.begin() + first, kept.rows.begin() + std::ptrdiff_t(end));
    }
}

} // namespace orvanta
