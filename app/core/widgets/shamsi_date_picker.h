#pragma once

#include "core/l10n/app_formatters.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace orvanta {

enum class ShamsiPickerView { days, yearMonth };

// What the picker shows and chooses, apart from any widget. The range and
// today are fixed when it is made.
class ShamsiDatePickerState final
{
public:
    ShamsiDatePickerState(const QDateTime& initial, const QDateTime& firstDate, const QDateTime& lastDate,
                          QDate today);

    const JalaliDate& selectedDate() const { return m_selectedDate; }
    // Always the first of the month on display.
    const JalaliDate& viewDate() const { return m_viewDate; }
    const JalaliDate& firstJalali() const { return m_firstJalali; }
    const JalaliDate& lastJalali() const { return m_lastJalali; }
    const JalaliDate& todayJalali() const { return m_todayJalali; }
    ShamsiPickerView view() const { return m_view; }

    bool isInRange(const JalaliDate& day) const;
    // A day outside the range is ignored; returns whether it was taken.
    bool selectDate(const JalaliDate& day);
    // Moving the view never touches the selection.
    void nextMonth();
    void prevMonth();
    void nextYear();
    void prevYear();
    // The selection follows into that month of the year on display, its day
    // cut to the month's length; the range does not apply here.
    void chooseMonth(int month);
    void toggleView();

    int viewMonthLength() const;
    // Empty cells before day 1: its weekday counted from Saturday.
    int viewLeadingEmptyCells() const;

    // The selected day at the initial date's time of day, local time.
    QDateTime confirmedDateTime() const;

private:
    JalaliDate m_selectedDate;
    JalaliDate m_viewDate;
    JalaliDate m_firstJalali;
    JalaliDate m_lastJalali;
    JalaliDate m_todayJalali;
    ShamsiPickerView m_view = ShamsiPickerView::days;
    QTime m_timeOfDay;
};

// The Jalali date picker: header with the chosen day, quick choices, a month
// view and a year view. Right to left with Persian texts in every language.
// A card that showShamsiDatePicker lays over the window it opens in.
class ShamsiDatePickerDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShamsiDatePickerDialog)

public:
    ShamsiDatePickerDialog(const QDateTime& initial, const QDateTime& firstDate, const QDateTime& lastDate,
                           const QString& title, QWidget* parent = nullptr);
    ~ShamsiDatePickerDialog() override;

    static QString defaultTitle();

    const ShamsiDatePickerState& state() const { return m_state; }
    // Set by "انتخاب"; nothing after a cancel.
    const std::optional<QDateTime>& chosen() const { return m_chosen; }

    // The widgets a user presses, for tests and accessibility.
    int emptyCellCount() const;
    QList<QAbstractButton*> dayCells() const; // day k at index k - 1
    QAbstractButton* dayCell(int day) const;
    QList<QLabel*> weekdayHeads() const;
    QList<QAbstractButton*> quickChoices() const; // today, tomorrow, +3, +7, +30 days
    QAbstractButton* monthCell(int month) const;
    QToolButton* prevMonthButton() const { return m_prevMonth; }
    QToolButton* nextMonthButton() const { return m_nextMonth; }
    QToolButton* prevYearButton() const { return m_prevYear; }
    QToolButton* nextYearButton() const { return m_nextYear; }
    QPushButton* viewToggle() const { return m_viewToggle; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* confirmButton() const { return m_confirm; }
    QLabel* headerDateLabel() const { return m_headerDate; }
    QLabel* yearLabel() const { return m_yearLabel; }

    // The height the card needs at that width, for whoever places it.
    int heightAt(int width) const;

    void open();
    void confirm();
    void reject();

signals:
    // Once, when "انتخاب", "انصراف", Escape or a press outside ends it.
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* buildHeader(const QString& title);
    QWidget* buildQuickChoices();
    QWidget* buildNavigation();
    QWidget* buildYearMonthPage();
    QWidget* buildActions();
    void rebuildDaysGrid();
    void refresh();
    void pickQuickChoice(int index);
    void toggleView();
    void fadeIn(QWidget* page);
    void finish();

    ShamsiDatePickerState m_state;
    std::optional<QDateTime> m_chosen;

    QLabel* m_headerDate = nullptr;
    QList<QAbstractButton*> m_quickChoices;
    QToolButton* m_prevMonth = nullptr;
    QToolButton* m_nextMonth = nullptr;
    QPushButton* m_viewToggle = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_daysPage = nullptr;
    QWidget* m_daysGrid = nullptr;
    QList<QLabel*> m_weekdayHeads;
    QList<QAbstractButton*> m_dayCells;
    int m_emptyCells = 0;
    QWidget* m_yearMonthPage = nullptr;
    QToolButton* m_prevYear = nullptr;
    QToolButton* m_nextYear = nullptr;
    QLabel* m_yearLabel = nullptr;
    QList<QPushButton*> m_monthCells;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_confirm = nullptr;
    bool m_finished = false;
};

// Opens the picker as a modal card over parent's window (or over the modal
// window opened above it), dimming the rest of that window. Defaults, taken when it
// opens: first date now minus 3650 x 24 hours, last date now plus 7300 x 24
// hours. Completes with the chosen date-time, or nothing when dismissed.
QCoro::Task<std::optional<QDateTime>> showShamsiDatePicker(QWidget* parent, QDateTime initial,
                                                           std::optional<QDateTime> firstDate = std::nullopt,
                                                           std::optional<QDateTime> lastDate = std::nullopt,
                                                           QString title = ShamsiDatePickerDialog::defaultTitle());

} // namespace orvanta
