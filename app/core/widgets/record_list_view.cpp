#include "core/widgets/record_list_view.h"

#include "core/page/page_state.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_error_state.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/plain_tool_tip.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/record_list_model.h"
#include "core/widgets/record_row_delegate.h"

#include <QMenu>
#include <QScrollBar>
#include <QStyleOption>
#include <QToolTip>

namespace orvanta {

namespace {

constexpr int holdMs = 550;
constexpr int moreSize = 24;
constexpr int moreRoom = 40;
constexpr int wheelStep = 24;
// Estimated rows wait this long for their measure, so the first frame
// shows first, then are measured in slices short enough to keep input live.
constexpr int idleDelayMs = 50;
constexpr int idleSliceMs = 6;

} // namespace

RecordListView::RecordListView(QWidget* parent)
    : QListView(parent)
    , m_model(new RecordListModel(this))
    , m_more(new ProgressRing(moreSize, 3))
{
    setObjectName(QStringLiteral("recordList"));
    setModel(m_model);
    m_keptPlaceTimer.setSingleShot(true);
    m_keptPlaceTimer.setInterval(1500);
    connect(&m_keptPlaceTimer, &QTimer::timeout, this, [this] { m_keptPlace.reset(); });
    // Selection is kept by record id in the model, not by index.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Set once, the step stays: Qt's own is a whole row, so a wheel notch
    // skipped three cards at a time.
    verticalScrollBar()->setSingleStep(wheelStep);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The page shows through, as it does around the rows.
    viewport()->setBackgroundRole(QPalette::Window);
    m_more->setParent(viewport());
    m_more->setObjectName(QStringLiteral("loadingMore"));
    m_more->hide();
    m_hold.setSingleShot(true);
    m_hold.setInterval(holdMs);
    connect(&m_hold, &QTimer::timeout, this, [this] {
        m_held = true;
        const int row = m_pressedRow;
        setPressedRow(-1);
        if (m_holdTicks && m_selection == Selection::Multi) {
            toggle(row);
            return;
        }
        hold(row, viewport()->mapToGlobal(m_pressPos));
    });
    m_idleMeasure.setSingleShot(true);
    connect(&m_idleMeasure, &QTimer::timeout, this, &RecordListView::measureWhileIdle);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_measuring && !m_quiet && !m_settingRange && !m_applyingPlace)
            m_moreStalled = false;
        measureInView();
        placeMoreIndicator();
        checkEnd();
    });
    // The delegate keeps each row's height; these say which ones are stale.
    const auto forgetAll = [this] {
        m_moreStalled = false;
        if (m_delegate)
            m_delegate->forgetHeights();
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, forgetAll);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, forgetAll);
    connect(m_model, &QAbstractItemModel::rowsMoved, this, forgetAll);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_moreStalled = false;
        if (m_delegate)
            m_delegate->insertHeights(first, last - first + 1);
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_moreStalled = false;
        if (m_delegate)
            m_delegate->removeHeights(first, last - first + 1);
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                // A tick changes no height.
                if (m_delegate && roles != QList<int>{Qt::CheckStateRole})
                    m_delegate->forgetHeights(from.row(), to.row());
            });
}

RecordListView::~RecordListView() = default;

void RecordListView::setRowDelegate(RecordRowDelegate* delegate)
{
    delete m_delegate;
    m_delegate = delegate;
    if (delegate)
        delegate->setParent(this);
    setItemDelegate(delegate);
    const QPointer<RecordRowDelegate> guard(delegate);
    m_model->setAccessibleText([guard](const Json& record) { return guard ? guard->accessibleText(record) : QString(); });
    m_model->setAccessibleDescription([guard](const Json& record) {
        return guard ? guard->partNames(record).join(QStringLiteral("، ")) : QString();
    });
    updateGrid();
    scheduleDelayedItemsLayout();
}

void RecordListView::relayoutRows()
{
    if (m_delegate)
        m_delegate->forgetHeights();
    updateGrid();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

bool RecordListView::hasEstimatedRows() const
{
    return m_delegate && m_columns <= 0 && m_delegate->hasEstimates(viewport()->width());
}

void RecordListView::doItemsLayout()
{
    layoutRows();
    // A layout of the measuring itself measures nothing more.
    if (m_measuring || !hasEstimatedRows())
        return;
    measureInView();
    if (!m_idleMeasure.isActive())
        m_idleMeasure.start(idleDelayMs);
}

void RecordListView::layoutRows()
{
    if (!m_delegate || m_columns > 0) {
        QListView::doItemsLayout();
        return;
    }
    // Rows from a screen above the view to two below are measured; the rest
    // can wait.
    const int top = verticalScrollBar()->value();
    const int screen = qMax(1, viewport()->height());
    m_delegate->beginLayoutPass(top - screen, top + 2 * screen);
    QListView::doItemsLayout();
    m_delegate->endLayoutPass();
}

int RecordListView::rowAtY(int y) const
{
    // The first row whose bottom is at or below y, in viewport coordinates.
    int low = 0;
    int high = m_model->rowCount() - 1;
    if (high < 0)
        return -1;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (rowRect(middle).bottom() < y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void RecordListView::measureInView()
{
    if (m_measuring || !m_delegate || m_columns > 0 || m_model->rowCount() == 0)
        return;
    m_measuring = true;
    // Twice at most: what was measured can pull further estimated rows in.
    for (int pass = 0; pass < 2; ++pass) {
        const int width = viewport()->width();
        const int height = viewport()->height();
        bool stale = false;
        for (int row = qMax(0, rowAtY(-height / 2)); row < m_model->rowCount(); ++row) {
            const QRect rect = rowRect(row);
            if (rect.top() > height + height / 2)
                break;
            if (rect.height() != m_delegate->measureRow(*m_model, row, width) + m_delegate->rowGap())
                stale = true;
        }
        if (!stale)
            break;
        relayoutKeepingPlace();
    }
    m_measuring = false;
}

void RecordListView::relayoutKeepingPlace()
{
    // Rows measured above the view must not move what the user reads: the
    // first row in view stays where it was, and a list at its end stays there.
    QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->maximum() > 0 && bar->value() >= bar->maximum();
    const int anchor = rowAtY(0);
    const int offset = anchor >= 0 ? rowRect(anchor).top() : 0;
    const bool measuring = m_measuring;
    m_measuring = true;
    layoutRows();
    if (atEnd)
        bar->setValue(bar->maximum());
    else if (anchor >= 0)
        bar->setValue(bar->value() + rowRect(anchor).top() - offset);
    m_measuring = measuring;
    viewport()->update();
}

void RecordListView::measureWhileIdle()
{
    if (!m_delegate || m_columns > 0)
        return;
    if (m_delegate->measureEstimated(*m_model, viewport()->width(), QDeadlineTimer(idleSliceMs))) {
        m_idleMeasure.start(0);
        return;
    }
    const bool measuring = m_measuring;
    m_measuring = true;
    relayoutKeepingPlace();
    m_measuring = measuring;
    // A scroll bar that came or went changed the width: its rows start over.
    if (hasEstimatedRows())
        m_idleMeasure.start(idleDelayMs);
    // The exact heights may have brought the end into view.
    checkEnd();
}

void RecordListView::setColumns(int columns)
{
    columns = qMax(0, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    const bool grid = columns > 0;
    setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    setWrapping(grid);
    setUniformItemSizes(grid);
    if (!grid)
        setGridSize(QSize());
    updateGrid();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

int RecordListView::layoutWidth() const
{
    // The width QListView wraps in: it keeps room for a vertical bar that
    // may appear, and wraps a cell that would reach the edge exactly.
    int width = maximumViewportSize().width();
    if (m_barHeld || verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        int frame = 0;
        if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)) {
            QStyleOption option;
            option.initFrom(this);
            frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option) * 2;
        }
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) + frame;
    }
    return qMax(1, width);
}

void RecordListView::updateGrid()
{
    if (!m_delegate)
        return;
    if (m_columns <= 0) {
        m_delegate->setGrid({});
        return;
    }
    const int width = layoutWidth();
    const int gap = m_delegate->rowGap();
    RecordRowDelegate::Grid grid;
    grid.columns = m_columns;
    grid.cardWidth = qMax(1, (width - (m_columns - 1) * gap) / m_columns);
    grid.cellWidth = qMax(1, (width - 1) / m_columns);
    grid.cellHeight = m_delegate->rowHeight(Json(), grid.cardWidth) + gap;
    const RecordRowDelegate::Grid old = m_delegate->grid();
    m_delegate->setGrid(grid);
    const QSize cell(grid.cellWidth, grid.cellHeight);
    if (cell != gridSize() || old.cardWidth != grid.cardWidth)
        setGridSize(cell);
}

RecordRowPart RecordListView::partAt(int row, const QPoint& pos) const
{
    if (!m_delegate)
        return RecordRowPart::body;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const QRect painted = m_delegate->paintedRect(rowRect(row), row, rtl);
    if (!painted.contains(pos))
        return RecordRowPart::body;
    return m_delegate->partAt(m_model->record(row), painted, pos, rtl);
}

bool RecordListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Wheel || event->type() == QEvent::MouseButtonPress)
        m_keptPlace.reset();
    if (event->type() != QEvent::ToolTip || !m_delegate)
        return QListView::viewportEvent(event);
    // A painted row's buttons and marks have no widgets to carry tooltips:
    // the delegate names the part under the pointer.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    QString text;
    QRect place;
    if (index.isValid()) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        place = m_delegate->paintedRect(rowRect(index.row()), index.row(), rtl);
        if (place.contains(help->pos()))
            text = m_delegate->partText(m_model->record(index.row()), place, help->pos(), rtl);
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), ui::plainToolTip(text), viewport(), QRect(help->pos() - QPoint(4, 4), QSize(8, 8)));
    return true;
}

void RecordListView::setCheckMode(bool on)
{
    m_model->setCheckable(on);
    // Check boxes change what the row's start holds.
    viewport()->update();
}

bool RecordListView::isCheckMode() const
{
    return m_model->isCheckable();
}

void RecordListView::setEndPadding(int pixels)
{
    m_endPadding = qMax(0, pixels);
    updateGeometries();
}

void RecordListView::setCanLoadMore(bool can)
{
    m_canLoadMore = can;
}

void RecordListView::setLoadingMore(bool loading)
{
    if (loading == m_loadingMore)
        return;
    m_loadingMore = loading;
    if (loading)
        m_rowsAsked = m_model->rowCount();
    else if (m_model->rowCount() == m_rowsAsked)
        m_moreStalled = true;
    m_more->setVisible(loading && !m_state);
    // The footer's room changes; that alone is no reason to ask again.
    m_quiet = true;
    updateGeometries();
    m_quiet = false;
}

void RecordListView::showLoading()
{
    if (qobject_cast<AppLoading*>(m_state))
        return;
    setState(new AppLoading);
}

void RecordListView::showError(const QString& message, std::function<void()> onRetry)
{
    setState(new AppErrorState(message, std::move(onRetry)));
}

void RecordListView::showEmpty(QWidget* state)
{
    setState(state);
}

void RecordListView::showContent()
{
    setState(nullptr);
}

void RecordListView::showState(const PageState& state, std::function<void()> onRetry, const EmptyView& empty)
{
    switch (state.status()) {
    case PageState::Status::loading:
        showLoading();
        return;
    case PageState::Status::error:
        showError(state.errorMessage(), std::move(onRetry));
        return;
    case PageState::Status::content:
        break;
    }
    if (records()->rowCount() > 0)
        showContent();
    else if (!qobject_cast<AppEmptyState*>(m_state.data())) {
        auto* view = new AppEmptyState(empty.message, empty.icon, empty.action);
        view->setObjectName(empty.objectName);
        showEmpty(view);
    }
}

void RecordListView::setState(QWidget* state)
{
    if (m_state == state)
        return;
    if (m_state) {
        // Hidden at once: a state waiting for deletion must not show beside the next.
        m_state->hide();
        m_state->deleteLater();
    }
    m_state = state;
    if (state) {
        state->setParent(this);
        state->setAutoFillBackground(true);
        state->setBackgroundRole(QPalette::Window);
        state->setGeometry(rect());
        state->show();
        state->raise();
    }
    m_more->setVisible(m_loadingMore && !state);
}

QRect RecordListView::rowRect(int row) const
{
    return visualRect(m_model->index(row));
}

void RecordListView::scrollToRow(int row)
{
    scrollTo(m_model->index(row), QAbstractItemView::PositionAtTop);
}

RecordListView::Place RecordListView::place() const
{
    // A grid may leave a gap at the middle of its top line: its ends too.
    QModelIndex first;
    for (const int x : {viewport()->width() / 2, 8, viewport()->width() - 8}) {
        for (int y = 0; !first.isValid() && y < 24; y += 6)
            first = indexAt(QPoint(x, y));
    }
    if (!first.isValid())
        return {};
    return {m_model->idAt(first.row()), -visualRect(first).top()};
}

bool RecordListView::restorePlace(const Place& place)
{
    if (!place.id || m_model->rowOf(*place.id) < 0)
        return false;
    // The page around the list settles after the rows come (bars and chips
    // shown or hidden resize the list): the place is kept through each new
    // layout until the user scrolls, clicks or types, or a moment passes.
    m_keptPlace = place;
    m_keptPlaceTimer.start();
    applyKeptPlace();
    return true;
}

void RecordListView::replaceRecordsKeepingPlace(Json records)
{
    const Place kept = place();
    const int value = verticalScrollBar()->value();
    m_model->setRecords(std::move(records));
    if (restorePlace(kept))
        return;
    executeDelayedItemsLayout();
    updateGeometries();
    verticalScrollBar()->setValue(value);
}

void RecordListView::applyKeptPlace()
{
    if (!m_keptPlace || m_applyingPlace)
        return;
    const int row = m_model->rowOf(*m_keptPlace->id);
    if (row < 0) {
        m_keptPlace.reset();
        return;
    }
    m_applyingPlace = true;
    executeDelayedItemsLayout();
    updateGeometries();
    const QRect shown = visualRect(m_model->index(row));
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + shown.top() + m_keptPlace->offset);
    m_applyingPlace = false;
}

void RecordListView::resizeEvent(QResizeEvent* event)
{
    updateGrid();
    QListView::resizeEvent(event);
    // The base lays rows out again only when the height changes (the flow's
    // direction); a row's height follows the width, so a narrower list would
    // paint its rows clipped at the heights of the old width.
    if (m_columns <= 0 && event->oldSize().width() >= 0 && event->size().width() != event->oldSize().width())
        scheduleDelayedItemsLayout();
    if (m_state)
        m_state->setGeometry(rect());
}

void RecordListView::updateGeometries()
{
    // The base sets the scroll range to the rows' height; the end padding
    // goes on top. Its intermediate range is hidden, so the value is not
    // clamped on the way and the scroll area only hears the final change.
    QScrollBar* bar = verticalScrollBar();
    const int rows = m_model->rowCount();
    // Qt lays the bars out inside its own updateGeometries from the rows'
    // height alone: a list that overflows only by its end padding lost its
    // bar there and got it back afterwards, relaying itself out without end
    // and starving every repaint. While that is so the bar is held on.
    const int rowsHeight = contentsSize().height();
    const bool holdBar = (m_barHeld || verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) && m_columns <= 0 && rows > 0
        && rowsHeight <= viewport()->height() && rowsHeight + extraEnd() > viewport()->height();
    if (holdBar != m_barHeld) {
        m_barHeld = holdBar;
        setVerticalScrollBarPolicy(holdBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    }
    const int oldMin = bar->minimum();
    const int oldMax = bar->maximum();
    const int value = bar->value();
    {
        const QSignalBlocker block(bar);
        QListView::updateGeometries();
        bar->setRange(oldMin, oldMax);
        bar->setValue(value);
    }
    const int content = rows > 0 ? contentsSize().height() + extraEnd() : 0;
    m_settingRange = true;
    bar->setRange(0, qMax(0, content - viewport()->height()));
    m_settingRange = false;
    bar->setPageStep(viewport()->height());
    placeMoreIndicator();
    applyKeptPlace();
    // The end may have come into view with new rows or a taller view.
    if (!m_quiet && (rows != m_laidRows || viewport()->height() != m_laidHeight)) {
        m_laidRows = rows;
        m_laidHeight = viewport()->height();
        checkEnd();
    }
}

int RecordListView::extraEnd() const
{
    return m_loadingMore ? qMax(m_endPadding, moreRoom) : m_endPadding;
}

void RecordListView::checkEnd()
{
    if (m_quiet || m_moreStalled || !m_canLoadMore || m_loadingMore || m_state || m_model->rowCount() == 0)
        return;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->value() < bar->maximum() - m_threshold)
        return;
    setLoadingMore(true);
    emit loadMoreRequested();
}

void RecordListView::pushedTowardEnd()
{
    m_moreStalled = false;
    checkEnd();
}

void RecordListView::placeMoreIndicator()
{
    const int rows = m_model->rowCount();
    if (!m_loadingMore || rows == 0)
        return;
    const QRect last = rowRect(rows - 1);
    m_more->move((viewport()->width() - moreSize) / 2, last.bottom() + 1 + (moreRoom - moreSize) / 2);
}

} // namespace orvanta
