#pragma once

#include <QAbstractButton>

namespace orvanta {

// One day of the date picker's month grid: a circle whose look follows its
// state (the "selected", "today" and "friday" properties, and disabled).
class ShamsiDayCell final : public QAbstractButton
{
public:
    static constexpr int size = 40;

    ShamsiDayCell(int day, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A compact quick-choice chip of the date picker ("highlighted" when it is
// the chosen day), sized by its own label so that the theme's button
// minimums never clip it.
class ShamsiQuickChip final : public QAbstractButton
{
public:
    ShamsiQuickChip(const QString& label, QWidget* parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Five chips fit the card's width in one row at the theme's font size.
    static constexpr int padding = 8;
};

} // namespace orvanta
