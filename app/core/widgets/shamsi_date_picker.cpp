/*
 * Builds and runs a right-to-left calendar card with a header, quick-choice chips, month
 * navigation, a days page, a year and month page, and two closing buttons. The constructor lays
 * the widgets out and ends with refresh(). From then on a press first changes m_state and then
 * calls refresh(), which copies the state back into the widgets. The day grid is remade on each
 * refresh, while the other widgets are built once and updated. Confirming stores the result before
 * finish() hides the card and emits finished(); cancelling leaves the result empty.
 */
#include "core/async/signal_or_gone.h"
#include "core/widgets/shamsi_date_picker.h"
#include "core/widgets/shamsi_date_cells.h"
#include "core/widgets/ui.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"

#include "core/widgets/flow_layout.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <tuple>

namespace orvanta {

namespace {

constexpr int kDialogWidth = 360;
constexpr int kCornerRadius = 20;
constexpr int kDayGap = 4;
constexpr int kFadeMs = 200;
// Columns count from Saturday at 0, which puts Friday at 6.
constexpr int kFridayColumn = 6;
// Quick choices: days from now; today itself is the day the dialog opened.
constexpr std::array<int, 5> kQuickOffsets{0, 1, 3, 7, 30};

QString faNumber(int value)
{
    return AppFormatters::toFaDigits(QString::number(value));
}

QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QToolButton* iconButton(const QString& icon, const QString& fallback, const QString& tooltip, const char* name,
                        QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // Without the icon the button shows the fallback character, so it never ends up blank.
    const QIcon image = AppAssets::icon(icon);
    if (image.isNull())
        button->setText(fallback);
    else
        button->setIcon(image);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QPushButton* textButton(const QString& text, const char* variant, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setProperty("variant", QString::fromLatin1(variant));
    button->setObjectName(QString::fromLatin1(name));
    // A QPushButton inside a QDialog is auto-default unless told otherwise, and could then take
    // Enter for itself.
    button->setAutoDefault(false);
    return button;
}

QDateTime atNoon(const JalaliDate& day)
{
    // Noon keeps clear of midnight clock changes.
    return QDateTime(day.toDate(), QTime(12, 0));
}

} // namespace

// ---- dialog -----------------------------------------------------------------

ShamsiDatePickerDialog::ShamsiDatePickerDialog(const QDateTime& initial, const QDateTime& firstDate,
                                               const QDateTime& lastDate, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_state(initial, firstDate, lastDate, QDate::currentDate())
{
    setObjectName(QStringLiteral("shamsiDatePicker"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(title);
    setFocusPolicy(Qt::StrongFocus);
    setMaximumWidth(kDialogWidth);

    const AppColors& colors = AppContext::of(this).colors();
    // The normal month cell has a transparent 1 px border so that its contents do not shift when
    // the highlighted rule gives the border a colour. The rule matches the "highlighted" property
    // that refresh() maintains.
    setStyleSheet(QStringLiteral("QPushButton[monthCell=\"true\"] { border: 1px solid transparent;"
                                 " border-radius: 8px; min-height: 0; padding: 0; background: transparent; color: %1; }"
                                 "QPushButton[monthCell=\"true\"][highlighted=\"true\"] { background: %2;"
                                 " border: 1px solid %3; font-weight: bold; }")
                      .arg(cssColor(colors.text), cssColor(withAlpha(colors.primary, 0.12)), cssColor(colors.primary)));

    m_daysPage = new QWidget(this);
    m_daysPage->setObjectName(QStringLiteral("daysPage"));
    auto* daysLayout = new QVBoxLayout(m_daysPage);
    daysLayout->setContentsMargins(0, 0, 0, 0);
    m_yearMonthPage = buildYearMonthPage();
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_daysPage);
    m_pages->addWidget(m_yearMonthPage);

    auto* body = new QVBoxLayout;
    // The side margins leave 360 - 2 x 16 = 328 px. The day grid needs 7 x 40 + 6 x 4 = 304 px, so
    // it fits.
    body->setContentsMargins(16, 12, 16, 0);
    body->setSpacing(8);
    body->addWidget(buildQuickChoices());
    body->addWidget(buildNavigation());
    body->addWidget(m_pages);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader(title));
    layout->addLayout(body);
    layout->addWidget(buildActions());
    // Has to come last: it writes to labels, chips, month cells and pages that the build functions
    // above create.
    refresh();
}

ShamsiDatePickerDialog::~ShamsiDatePickerDialog() = default;

void ShamsiDatePickerDialog::paintEvent(QPaintEvent*)
{
    // The card: the dialog surface with rounded corners (the header band rounds its own top).
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(card, AppContext::of(this).colors().surfaceContainerHigh);
}

QString ShamsiDatePickerDialog::defaultTitle()
{
    return QStringLiteral("انتخاب تاریخ");
}

QWidget* ShamsiDatePickerDialog::buildHeader(const QString& title)
{
    const AppContext& context = AppContext::of(this);
    const bool dark = context.theme().dark;
    const QColor background = dark ? context.colors().surfaceContainer : context.colors().primary;
    const QColor foreground = dark ? context.colors().onSurface : context.colors().onPrimary;

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("pickerHeader"));
    // The object name in the selector matters because QLabel is itself a QFrame: a plain QFrame
    // rule would also give the labels the background and rounded corners. The radius equals that
    // of the card painted behind, so the top corners coincide.
    header->setStyleSheet(QStringLiteral("QFrame#pickerHeader { background: %1; border-top-left-radius: %3px;"
                                         " border-top-right-radius: %3px; } QFrame#pickerHeader QLabel { color: %2; }")
                              .arg(cssColor(background), cssColor(foreground), QString::number(kCornerRadius)));

    auto* titleLabel = new QLabel(title, header);
    titleLabel->setObjectName(QStringLiteral("pickerTitle"));
    // The title comes from the caller, and plain text keeps any markup in it from being
    // interpreted.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(12);
    titleLabel->setFont(titleFont);

    m_headerDate = new QLabel(header);
    m_headerDate->setObjectName(QStringLiteral("pickerSelectedDate"));
    m_headerDate->setTextFormat(Qt::PlainText);
    QFont dateFont = m_headerDate->font();
    dateFont.setPixelSize(18);
    dateFont.setBold(true);
    m_headerDate->setFont(dateFont);

    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    layout->addWidget(titleLabel);
    layout->addWidget(m_headerDate);
    return header;
}

QWidget* ShamsiDatePickerDialog::buildQuickChoices()
{
    // Same order as kQuickOffsets: the index alone links a label, its chip and its offset. Index
    // 3, for example, is the one-week label and 7 days. A change to one array needs the same
    // change in the other.
    static const std::array<QString, 5> labels{QStringLiteral("امروز"), QStringLiteral("فردا"),
                                               QStringLiteral("۳ روز بعد"), QStringLiteral("۱ هفته بعد"),
                                               QStringLiteral("۱ ماه بعد")};
    // They wrap rather than scroll when a larger font makes them wider than
    // the card: a chip cut at the edge could not be read or pressed.
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("quickChoices"));
    auto* layout = new FlowLayout(row, 8, 8);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < int(labels.size()); ++i) {
        auto* chip = new ShamsiQuickChip(labels[i], row);
        chip->setObjectName(QStringLiteral("quickChoice_%1").arg(i));
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { pickQuickChoice(i); });
        layout->addWidget(chip);
        m_quickChoices.append(chip);
    }
    return row;
}

QWidget* ShamsiDatePickerDialog::buildNavigation()
{
    auto* row = new QWidget(this);
    // Right to left: "previous" points right and comes first.
    m_prevMonth = iconButton(QStringLiteral("chevron_right"), QStringLiteral("›"), QStringLiteral("ماه قبل"),
                             "prevMonth", row);
    m_nextMonth = iconButton(QStringLiteral("chevron_left"), QStringLiteral("‹"), QStringLiteral("ماه بعد"),
                             "nextMonth", row);
    // Starts without text; refresh() writes the month and year on display into it.
    m_viewToggle = textButton(QString(), "text", "viewToggle", row);
    // The arrows move only the month on display. The header keeps showing the selected day,
    // because refresh() reads that separately.
    connect(m_prevMonth, &QToolButton::clicked, this, [this] {
        m_state.prevMonth();
        refresh();
    });
    connect(m_nextMonth, &QToolButton::clicked, this, [this] {
        m_state.nextMonth();
        refresh();
    });
    connect(m_viewToggle, &QPushButton::clicked, this, &ShamsiDatePickerDialog::toggleView);

    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_prevMonth);
    layout->addStretch(1);
    layout->addWidget(m_viewToggle);
    layout->addStretch(1);
    layout->addWidget(m_nextMonth);
    return row;
}

QWidget* ShamsiDatePickerDialog::buildYearMonthPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("yearMonthPage"));

    m_prevYear = iconButton(QStringLiteral("remove_circle_outline"), QStringLiteral("−"), QStringLiteral("سال قبل"),
                            "prevYear", page);
    m_nextYear = iconButton(QStringLiteral("add_circle_outline"), QStringLiteral("+"), QStringLiteral("سال بعد"),
                            "nextYear", page);
    m_yearLabel = new QLabel(page);
    m_yearLabel->setObjectName(QStringLiteral("yearLabel"));
    QFont yearFont = m_yearLabel->font();
    yearFont.setPixelSize(17);
    yearFont.setBold(true);
    m_yearLabel->setFont(yearFont);
    connect(m_prevYear, &QToolButton::clicked, this, [this] {
        m_state.prevYear();
        refresh();
    });
    connect(m_nextYear, &QToolButton::clicked, this, [this] {
        m_state.nextYear();
        refresh();
    });

    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(m_prevYear);
    yearRow->addStretch(1);
    yearRow->addWidget(m_yearLabel);
    yearRow->addStretch(1);
    yearRow->addWidget(m_nextYear);

    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    // Names are indexed from 0 and months from 1, hence month - 1 here and in monthCell().
    const QStringList& names = AppFormatters::jalaliMonthNames();
    for (int month = 1; month <= 12; ++month) {
        auto* cell = new QPushButton(names.value(month - 1), page);
        cell->setObjectName(QStringLiteral("month_%1").arg(month));
        cell->setProperty("monthCell", true);
        cell->setAutoDefault(false);
        // 2.2 times as wide as high in a 328 px row of three.
        cell->setFixedHeight(40);
        // Three cells and two gaps need at least 3 x 88 + 2 x 8 = 280 px, within the 328 px
        // available.
        cell->setMinimumWidth(88);
        connect(cell, &QPushButton::clicked, this, [this, month] {
            m_state.chooseMonth(month);
            refresh();
            // refresh() shows the page that m_state.view() names; this call puts the days page in
            // front in either case, so the fade runs on a visible page.
            m_pages->setCurrentWidget(m_daysPage);
            fadeIn(m_daysPage);
        });
        // Four rows of three: month 5 lands in row 1, column 1. The right-to-left layout puts
        // column 0 on the right.
        grid->addWidget(cell, (month - 1) / 3, (month - 1) % 3);
        m_monthCells.append(cell);
    }

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(yearRow);
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

QWidget* ShamsiDatePickerDialog::buildActions()
{
    auto* box = new QWidget(this);
    auto* divider = new QFrame(box);
    divider->setProperty("divider", QStringLiteral("true"));
    divider->setFrameShape(QFrame::HLine);

    m_cancel = textButton(QStringLiteral("انصراف"), "text", "pickerCancel", box);
    m_confirm = textButton(QStringLiteral("انتخاب"), "filled", "pickerConfirm", box);
    // Both buttons end in finish(); only confirm() fills in m_chosen first.
    connect(m_cancel, &QPushButton::clicked, this, &ShamsiDatePickerDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &ShamsiDatePickerDialog::confirm);

    auto* row = new QHBoxLayout;
    row->addWidget(m_cancel);
    row->addStretch(1);
    row->addWidget(m_confirm);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(divider);
    layout->addLayout(row);
    return box;
}

// Replaces the whole grid for the month on display, because the number of days and the starting
// column differ between months. Pointers taken earlier from dayCells(), dayCell() or
// weekdayHeads() belong to the old grid and must not be kept across a refresh.
void ShamsiDatePickerDialog::rebuildDaysGrid()
{
    static const std::array<QString, 7> heads{QStringLiteral("ش"), QStringLiteral("ی"), QStringLiteral("د"),
                                              QStringLiteral("س"), QStringLiteral("چ"), QStringLiteral("پ"),
                                              QStringLiteral("ج")};
    const AppColors& colors = AppContext::of(this).colors();

    // The pressed cell may be the sender: the old grid goes later.
    if (m_daysGrid) {
        // Deletion waits for the event loop, so the old grid is hidden at once; a layout gives a
        // hidden widget no space, and the two grids never show together.
        m_daysGrid->hide();
        m_daysGrid->deleteLater();
    }
    // These lists point at children of the old grid and would dangle once it is deleted.
    m_weekdayHeads.clear();
    m_dayCells.clear();

    m_daysGrid = new QWidget(m_daysPage);
    m_daysGrid->setObjectName(QStringLiteral("daysGrid"));
    auto* grid = new QGridLayout(m_daysGrid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(kDayGap);

    for (int column = 0; column < 7; ++column) {
        auto* head = new QLabel(heads[column], m_daysGrid);
        head->setObjectName(QStringLiteral("weekdayHead_%1").arg(column));
        head->setAlignment(Qt::AlignCenter);
        head->setFixedWidth(ShamsiDayCell::size);
        const QColor color = column == kFridayColumn ? colors.error : colors.onSurfaceVariant;
        head->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
        grid->addWidget(head, 0, column);
        m_weekdayHeads.append(head);
    }

    const JalaliDate view = m_state.viewDate();
    m_emptyCells = m_state.viewLeadingEmptyCells();
    const int length = m_state.viewMonthLength();
    for (int day = 1; day <= length; ++day) {
        const JalaliDate date{view.year, view.month, day};
        // Position counted from the first cell of the grid, leading blanks included. With 3
        // blanks, day 4 has index 6, which is Friday in row 1, and day 5 has index 7, which starts
        // row 2 at Saturday. Row 0 holds the weekday heads.
        const int index = m_emptyCells + day - 1;
        auto* cell = new ShamsiDayCell(day, m_daysGrid);
        cell->setProperty("selected", date == m_state.selectedDate());
        cell->setProperty("today", date == m_state.todayJalali());
        cell->setProperty("friday", index % 7 == kFridayColumn);
        // Days out of range stay visible but take no clicks. Such a day can still be the selected
        // one, since chooseMonth() does not apply the range, and the cell then keeps its selected
        // look because that is tested first when painting.
        cell->setEnabled(m_state.isInRange(date));
        connect(cell, &QAbstractButton::clicked, this, [this, date] {
            if (m_state.selectDate(date))
                refresh();
        });
        // Reading order is right to left: the layout mirrors the columns.
        grid->addWidget(cell, 1 + index / 7, index % 7);
        m_dayCells.append(cell);
    }
    // The cast relies on the constructor having given m_daysPage a QVBoxLayout. Index 0 places the
    // new grid ahead of an old one still awaiting deletion.
    static_cast<QVBoxLayout*>(m_daysPage->layout())->insertWidget(0, m_daysGrid, 0, Qt::AlignHCenter | Qt::AlignTop);
}

// Brings the widgets into line with m_state. Call it after every change to the state; it changes
// nothing in the state itself, so calling it again is harmless apart from the cost of a new grid.
void ShamsiDatePickerDialog::refresh()
{
    const JalaliDate selected = m_state.selectedDate();
    const JalaliDate view = m_state.viewDate();
    m_headerDate->setText(AppFormatters::jalaliLong(atNoon(selected)));

    // The first chip uses the today fixed when the dialog was made, the others count from the
    // current clock. pickQuickChoice() works out its day the same way, and the two must stay alike
    // or a chip would light up for a day other than the one it picks.
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < m_quickChoices.size(); ++i) {
        const JalaliDate day = i == 0 ? m_state.todayJalali()
                                      : JalaliDate::fromDate(now.addDays(kQuickOffsets[size_t(i)]).date());
        QAbstractButton* chip = m_quickChoices[i];
        chip->setProperty("highlighted", day == selected);
        // Setting a dynamic property does not repaint a widget, and the chip reads it only in its
        // paintEvent.
        chip->update();
    }

    const bool days = m_state.view() == ShamsiPickerView::days;
    m_viewToggle->setText(AppFormatters::jalaliMonthNames().value(view.month - 1) + QLatin1Char(' ')
                          + faNumber(view.year));
    const QIcon arrow = AppAssets::icon(days ? QStringLiteral("arrow_drop_down") : QStringLiteral("arrow_drop_up"));
    // The text was set afresh above, so the fallback arrow is added once and does not pile up over
    // repeated refreshes. Setting a null icon afterwards simply leaves the button without one.
    if (arrow.isNull())
        m_viewToggle->setText(m_viewToggle->text() + (days ? QStringLiteral(" ▾") : QStringLiteral(" ▴")));
    m_viewToggle->setIcon(arrow);

    m_yearLabel->setText(faNumber(view.year));
    for (int month = 1; month <= m_monthCells.size(); ++month) {
        QPushButton* cell = m_monthCells[month - 1];
        // Marks the month on display, and only within the selected day's year. With a day in
        // 1403/7 selected and 1403/8 on display, cell 8 is marked; one year further on, none is.
        const bool highlighted = month == view.month && view.year == selected.year;
        // A style sheet does not re-evaluate property selectors when a property changes, so the
        // cell must be repolished. The comparison spares the cells that stay as they were; a
        // property not yet set reads as false.
        if (cell->property("highlighted").toBool() != highlighted) {
            cell->setProperty("highlighted", highlighted);
            ui::repolish(cell);
        }
    }

    rebuildDaysGrid();
    m_pages->setCurrentWidget(days ? m_daysPage : m_yearMonthPage);
}

// Chips are not disabled for days outside the range: selectDate() refuses such a day, and the
// press then has no effect.
void ShamsiDatePickerDialog::pickQuickChoice(int index)
{
    const JalaliDate day =
        index == 0 ? m_state.todayJalali()
                   : JalaliDate::fromDate(QDateTime::currentDateTime().addDays(kQuickOffsets[size_t(index)]).date());
    if (m_state.selectDate(day))
        refresh();
}

void ShamsiDatePickerDialog::toggleView()
{
    m_state.toggleView();
    refresh();
    // Must follow refresh(), which switches the stack; before it, currentWidget() would still be
    // the page being left.
    fadeIn(m_pages->currentWidget());
}

// Fades a page in from transparent. The page owns the effect and the effect owns the animation, so
// a new fade on the same page, which replaces the effect, also deletes the animation still running
// on the old one.
void ShamsiDatePickerDialog::fadeIn(QWidget* page)
{
    auto* effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(kFadeMs);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    connect(animation, &QPropertyAnimation::finished, page, [page, effect] {
        // Removes the effect once the page is opaque, so it is painted directly again. The
        // comparison keeps this from removing an effect installed by someone else.
        if (page->graphicsEffect() == effect)
            page->setGraphicsEffect(nullptr);
    });
    animation->start();
}

void ShamsiDatePickerDialog::open()
{
    show();
    raise();
    // Focus on the card itself lets Escape and Enter reach keyPressEvent() before anything inside
    // has been pressed.
    setFocus(Qt::PopupFocusReason);
}

void ShamsiDatePickerDialog::confirm()
{
    // Without this check, a confirm after a cancel would still fill m_chosen, although finish()
    // would not signal again.
    if (m_finished)
        return;
    // Stored before finish(), so that a slot on finished() already finds the value in chosen().
    m_chosen = m_state.confirmedDateTime();
    finish();
}

void ShamsiDatePickerDialog::reject()
{
    finish();
}

void ShamsiDatePickerDialog::finish()
{
    if (m_finished)
        return;
    // Set before hide() and the signal, so a call to confirm() or reject() made while either runs
    // returns at once and finished() is emitted only once. The card is hidden here, not deleted.
    m_finished = true;
    hide();
    emit finished();
}

// Wrapped chips take more rows on a narrower card, so the height may depend on the width. If the
// layout reports no such dependence, its size hint is used and the width is ignored. Both totals
// include the layout's margins.
int ShamsiDatePickerDialog::heightAt(int width) const
{
    QLayout* box = layout();
    return box->hasHeightForWidth() ? box->totalHeightForWidth(width) : box->totalSizeHint().height();
}

// Receives keys that the focused child has ignored. Escape and Enter are accepted so that they do
// not travel on to the parent; other keys get the default handling, and the early return leaves
// that decision on the event alone.
void ShamsiDatePickerDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Kept here: the window below would take it for its own default button.
        confirm();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool ShamsiDatePickerDialog::focusNextPrevChild(bool next)
{
    // Tab goes round the card only, never to the window dimmed behind it.
    QWidget* start = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : this;
    QWidget* candidate = start;
    // The focus chain is a ring through the whole window, so widgets outside the card are stepped
    // over until one inside it is visible, enabled and takes Tab.
    while (true) {
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // Back at the start means no other widget qualifies, and focus stays put. Returning true
        // still reports the key as handled, where false would let Tab move on outside the card.
        if (candidate == start || !candidate)
            return true;
        if ((candidate == this || isAncestorOf(candidate)) && candidate->isVisible() && candidate->isEnabled()
            && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

int ShamsiDatePickerDialog::emptyCellCount() const
{
    return m_emptyCells;
}

QList<QAbstractButton*> ShamsiDatePickerDialog::dayCells() const
{
    return m_dayCells;
}

// Days count from 1: day 1 is at index 0, while 0 or a day past the month's end gives null. The
// cell lasts only until the next refresh replaces the grid.
QAbstractButton* ShamsiDatePickerDialog::dayCell(int day) const
{
    return day >= 1 && day <= m_dayCells.size() ? m_dayCells[day - 1] : nullptr;
}

QList<QLabel*> ShamsiDatePickerDialog::weekdayHeads() const
{
    return m_weekdayHeads;
}

QList<QAbstractButton*> ShamsiDatePickerDialog::quickChoices() const
{
    return m_quickChoices;
}

// Null outside 1 to 12. Unlike day cells, month cells are built once and stay the same through
// refreshes.
QAbstractButton* ShamsiDatePickerDialog::monthCell(int month) const
{
    return month >= 1 && month <= m_monthCells.size() ? m_monthCells[month - 1] : nullptr;
}

} // namespace orvanta
