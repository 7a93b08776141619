#pragma once

#include "core/widgets/async_result.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <optional>

namespace orvanta {

// A modal sheet that rises from the bottom of a window: a scrim over the whole
// window (a click on it or Escape dismisses) and a panel holding the content.
class BottomSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomSheet)

public:
    struct Options
    {
        // A fixed share of the window height; otherwise the content's height.
        std::optional<double> heightFactor;
        // The most the content's height may take.
        double maxHeightFactor = 1.0;
        bool dragHandle = false;
        bool dismissible = true;
    };

    static constexpr int maxPanelWidth = 640;

    BottomSheet(QWidget* window, QWidget* content, Options options);
    ~BottomSheet() override;

    // Closes with a result; later calls are ignored.
    void finish(QVariant result = {});
    bool isFinished() const { return m_result.isCompleted(); }
    AsyncResult result() const { return m_result; }

    QWidget* panel() const { return m_panel; }
    QWidget* content() const { return m_content; }
    const Options& options() const { return m_options; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();

    Options m_options;
    QWidget* m_panel;
    QPointer<QWidget> m_content;
    AsyncResult m_result;
};

// Shows the content in a bottom sheet over the window of context and
// completes with the value it is closed with (empty when dismissed).
QCoro::Task<QVariant> showBottomSheet(QWidget* context, QWidget* content, BottomSheet::Options options);

} // namespace orvanta
