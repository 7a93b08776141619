#pragma once

#include <QCoroTask>
#include <QVariant>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace orvanta {

// The content of a form sheet: a header with a close button and the title,
// the body in a scrolling area (or a progress ring while loading), and an
// optional footer, usually an AppSheetActions.
class AppFormSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppFormSheet)

public:
    // Without a close action the close button dismisses the sheet.
    AppFormSheet(const QString& title, QWidget* body, QWidget* footer = nullptr, std::function<void()> onClose = {},
                 bool loading = false, QWidget* parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const;

    QLabel* titleLabel() const { return m_title; }
    // The header's text and the window's title, when the sheet is a dialog.
    void setTitle(const QString& title);
    QToolButton* closeButton() const { return m_close; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QWidget* body() const { return m_body; }
    QWidget* footer() const { return m_footer; }

private:
    QToolButton* m_close;
    QLabel* m_title;
    QStackedWidget* m_stack;
    QScrollArea* m_scroll;
    QWidget* m_body;
    QWidget* m_footer;
};

// The most a form sheet's dialog takes on a wide window.
constexpr int formSheetDialogWidth = 560;
constexpr int formSheetDialogHeight = 720;

// Opens the content as a bottom sheet of 92 % of the window height on compact
// windows, otherwise as a dialog of at most formSheetDialogWidth x formSheetDialogHeight; a window
// resized across the compact width while it is open moves the content into
// the other one. Completes with the value the content closes it with
// (closeSheet), empty when dismissed.
QCoro::Task<QVariant> showAppFormSheet(QWidget* context, QWidget* content);

} // namespace orvanta
