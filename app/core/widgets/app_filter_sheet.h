#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;

namespace orvanta {

// The frame of a filter sheet: title and a close button ("بستن"), then the
// filters in a scrolling area that is only as tall as it needs to be.
class AppFilterSheetContent final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppFilterSheetContent)

public:
    AppFilterSheetContent(const QString& title, QWidget* filters, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QToolButton* closeButton() const { return m_close; }
    QScrollArea* scrollArea() const { return m_scroll; }

private:
    QLabel* m_title;
    QToolButton* m_close;
    QScrollArea* m_scroll;
};

// Opens a filter sheet: a bottom sheet with a drag handle of at most 78 % of
// the window height on compact windows, otherwise a dialog of at most
// 420 x 560. The builder makes the filters; completes when it closes.
QCoro::Task<> showAppFilterSheet(QWidget* context, QString title, std::function<QWidget*()> buildContent);

// A filter sheet of one choice: a chip per value (the first usually "all",
// no value), and "پاک کردن فیلترها" while a value is chosen. A chip or the
// clear button closes the sheet and hands the value to `choose`, which runs
// only while the context lives.
struct PickOneFilter
{
    struct Option
    {
        std::optional<QString> value;
        QString label;
    };

    QString title;        // the sheet's
    QString name;         // the filters' object name ("customerFilters")
    QString sectionTitle; // the chips' ("کانال")
    QString chipPrefix;   // a chip is named prefix + value, or prefix + "all"
    QString clearName;    // the clear button's object name
    QList<Option> options;
    std::optional<QString> current;
};
QCoro::Task<> showPickOneFilter(QWidget* context, PickOneFilter filter, std::function<void(std::optional<QString>)> choose);

// A titled group of filter controls in a wrapping row.
class AppFilterSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppFilterSection)

public:
    AppFilterSection(const QString& title, const QList<QWidget*>& controls, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }

private:
    QLabel* m_title;
};

} // namespace orvanta
