#pragma once

#include "core/widgets/app_empty_state.h"

#include <QListView>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QMenu;

namespace orvanta {

class PageState;
class ProgressRing;
class RecordListModel;
class RecordRowDelegate;
enum class RecordRowPart;

// The list every list screen uses: records in a model, rows painted by a
// delegate (so only the rows on screen cost anything, at any length), with
// keyboard navigation, selection kept by record id, the hold or right-click
// menu, a request for more when the end comes into view, room under a
// floating button, and the loading, error and empty states over it.
class RecordListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordListView)

public:
    // None: a click opens. Single: a click selects the row and opens it.
    // Multi: Ctrl+click and Space add or remove a row; in check mode a click does.
    enum class Selection { None, Single, Multi };
    using MenuFiller = std::function<void(QMenu& menu, int row)>;

    explicit RecordListView(QWidget* parent = nullptr);
    ~RecordListView() override;

    RecordListModel* records() const { return m_model; }
    // The delegate becomes the list's child.
    void setRowDelegate(RecordRowDelegate* delegate);
    RecordRowDelegate* rowDelegate() const { return m_delegate; }
    // Lays the rows out again after the delegate's heights or gap changed.
    void relayoutRows();
    // Rows of a long list past the screens around the view are laid out at
    // an estimated height, measured before they show and while idle; true
    // until every row's height is exact.
    bool hasEstimatedRows() const;
    void doItemsLayout() override;

    void setSelectionKind(Selection kind) { m_selection = kind; }
    Selection selectionKind() const { return m_selection; }
    // Check boxes on the rows; a click or Enter ticks instead of opening.
    void setCheckMode(bool on);
    bool isCheckMode() const;
    // Multi selection: a long press ticks the row instead of opening its
    // menu (a right click and the menu key still open it).
    void setHoldTicks(bool on) { m_holdTicks = on; }

    // A grid of `columns` equal cards across, the delegate's gap between
    // them both ways; 0 goes back to rows of their own heights. Arrow keys
    // move across the grid as well.
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // Scrollable room after the last row, so a floating button covers none.
    void setEndPadding(int pixels);
    int endPadding() const { return m_endPadding; }

    // "More" is requested once the end is within the threshold of the view,
    // and not again until setLoadingMore(false) says the page came or failed.
    // A page that brought no rows (it failed) is asked again only after the
    // user scrolls, turns the wheel or presses a key toward the end (also at
    // the end, or with rows that need no scrolling), or the rows change; never
    // by a layout of the list itself: against a server that keeps failing
    // that would be a loop of requests.
    void setCanLoadMore(bool can);
    bool canLoadMore() const { return m_canLoadMore; }
    void setLoadingMore(bool loading);
    bool isLoadingMore() const { return m_loadingMore; }
    void setLoadMoreThreshold(int pixels) { m_threshold = pixels; }

    // Entries of the menu a long press or right click opens on a row; a menu
    // left empty is not shown.
    void setContextMenu(MenuFiller filler) { m_menuFiller = std::move(filler); }
    // The row menu on screen, or nullptr.
    QMenu* openMenu() const;

    // States over the list; content shows the rows again.
    void showLoading();
    void showError(const QString& message, std::function<void()> onRetry);
    // Takes the widget (an AppEmptyState or anything else).
    void showEmpty(QWidget* state);
    void showContent();
    // What a list page's load state says (the page shows its states in its
    // content): loading, the error with retry, the rows, or with none the
    // empty view. An empty view already shown stays.
    struct EmptyView
    {
        QString message;
        QString icon;
        QString objectName;
        AppEmptyState::Action action = {};
    };
    void showState(const PageState& state, std::function<void()> onRetry, const EmptyView& empty);
    // The state on screen, or nullptr while the rows are.
    QWidget* stateWidget() const { return m_state; }

    QRect rowRect(int row) const;
    void scrollToRow(int row);

    // Where the user is: the first visible row's record id and how far that
    // row is scrolled past the top. A page pushed over the list and popped
    // reloads it; restorePlace() puts that record back where it was.
    struct Place
    {
        std::optional<qint64> id;
        int offset = 0;
    };
    Place place() const;
    // True when the record is held (and the list scrolled to it).
    bool restorePlace(const Place& place);
    // Replaces the rows with the same list loaded again: the rows in view
    // stay where they were (by the first one's record), or, that one gone,
    // the list stays scrolled as it was.
    void replaceRecordsKeepingPlace(Json records);
    int pressedRow() const { return m_pressedRow; }
    bool showsKeyboardFocus() const { return m_keyboardFocus; }
    ProgressRing* moreIndicator() const { return m_more; }

signals:
    // A click outside check mode, or Enter.
    void rowActivated(int row);
    // A long press, a right click or the menu key.
    void rowHeld(int row, const QPoint& globalPos);
    void loadMoreRequested();
    // A click on a part a delegate named itself (RecordRowPart::custom on).
    void rowPartClicked(int row, int part);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;

private:
    void click(int row, Qt::KeyboardModifiers modifiers, std::optional<QPoint> pos);
    RecordRowPart partAt(int row, const QPoint& pos) const;
    void updateGrid();
    int layoutWidth() const;
    void toggle(int row);
    void hold(int row, const QPoint& globalPos);
    void setPressedRow(int row);
    void setState(QWidget* state);
    void checkEnd();
    // The user went on toward the end (a wheel turn, a key): a failed page
    // may be asked again.
    void pushedTowardEnd();
    void placeMoreIndicator();
    int extraEnd() const;
    void layoutRows();
    int rowAtY(int y) const;
    void measureInView();
    void relayoutKeepingPlace();
    void measureWhileIdle();

    RecordListModel* m_model;
    RecordRowDelegate* m_delegate = nullptr;
    Selection m_selection = Selection::None;
    int m_columns = 0;
    bool m_holdTicks = false;
    int m_endPadding = 0;
    int m_threshold = 420;
    bool m_canLoadMore = false;
    bool m_loadingMore = false;
    bool m_keyboardFocus = false;
    // Set while the view changes its own geometry, which is no reason to ask for more.
    bool m_quiet = false;
    // Set while the scroll range is set anew: a value it clamps is no scroll of the user's.
    bool m_settingRange = false;
    // The rows there were when more was asked for, and whether that ask brought none.
    int m_rowsAsked = -1;
    bool m_moreStalled = false;
    // A place restored and kept through the layouts that follow it.
    void applyKeptPlace();
    std::optional<Place> m_keptPlace;
    bool m_applyingPlace = false;
    QTimer m_keptPlaceTimer;
    bool m_barHeld = false;
    bool m_measuring = false;
    QTimer m_idleMeasure;
    int m_laidRows = -1;
    int m_laidHeight = -1;
    int m_pressedRow = -1;
    QPoint m_pressPos;
    bool m_held = false;
    QTimer m_hold;
    MenuFiller m_menuFiller;
    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_state;
    ProgressRing* m_more;
};

} // namespace orvanta
