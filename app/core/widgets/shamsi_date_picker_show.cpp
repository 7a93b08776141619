#include "core/async/signal_or_gone.h"
#include "core/widgets/shamsi_date_picker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {

// Room kept between the card and the edges of the window it is laid over.
constexpr int kWindowMargin = 16;

// Dims the window the picker opens in and holds its card in the middle. A
// child of that window, as a bottom sheet is: a frameless window of its own
// would need a compositor for its rounded corners, and sat loose over a
// dialog of about its own size. A press outside the card dismisses it.
class PickerScrim final : public QWidget
{
public:
    PickerScrim(QWidget* window, ShamsiDatePickerDialog* card)
        : QWidget(window)
        , m_card(card)
    {
        setObjectName(QStringLiteral("shamsiDatePickerScrim"));
        card->setParent(this);
        window->installEventFilter(this);
        card->installEventFilter(this);
        connect(card, &ShamsiDatePickerDialog::finished, this, &QWidget::hide);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            m_top.reset();
            place();
        } else if (watched == m_card && event->type() == QEvent::LayoutRequest) {
            place();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 82));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (m_card && !m_card->geometry().contains(event->position().toPoint()))
            m_card->reject();
        event->accept();
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && m_card)
            m_card->reject();
        event->accept();
    }

private:
    // Centred when it opens, at its own height, which follows the month on
    // display; its top then stays, so the month buttons do not move away
    // from the pointer. A window too small for it (a short dialog) grows.
    void place()
    {
        QWidget* window = parentWidget();
        if (!window || !m_card)
            return;
        const QSize room = window->size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
        const int cardWidth = std::min(m_card->maximumWidth(), std::max(room.width(), m_card->minimumSizeHint().width()));
        const int cardHeight = m_card->heightAt(cardWidth);
        const QSize grown = window->size().expandedTo(QSize(cardWidth, cardHeight) + 2 * QSize(kWindowMargin, kWindowMargin));
        // The window's resize, possibly bounded by the screen, comes back here.
        if (window->isWindow() && grown != window->size() && grown != m_grownTo) {
            m_grownTo = grown;
            window->resize(grown);
        }
        setGeometry(window->rect());
        int top = m_top.value_or((height() - cardHeight) / 2);
        top = std::max(0, std::min(top, height() - kWindowMargin - cardHeight));
        if (!m_top)
            m_top = top;
        m_card->setGeometry((width() - cardWidth) / 2, top, cardWidth, cardHeight);
    }

    QPointer<ShamsiDatePickerDialog> m_card;
    QSize m_grownTo;
    std::optional<int> m_top;
};

// The window the picker is laid over: the caller's, or a modal window opened
// above it (the order list's filter sheet), which would otherwise cover it.
QWidget* hostWindow(QWidget* parent)
{
    QWidget* window = parent ? parent->window() : QApplication::activeWindow();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !window || modal == window)
        return window;
    for (QWidget* below = modal->parentWidget(); below; below = below->parentWidget()) {
        if (below->window() == window)
            return modal;
    }
    return window;
}

} // namespace

QCoro::Task<std::optional<QDateTime>> showShamsiDatePicker(QWidget* parent, QDateTime initial,
                                                           std::optional<QDateTime> firstDate,
                                                           std::optional<QDateTime> lastDate, QString title)
{
    constexpr qint64 day = 24 * 3600;
    QWidget* window = hostWindow(parent);
    if (!window)
        co_return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    auto* dialog = new ShamsiDatePickerDialog(initial, firstDate.value_or(now.addSecs(-3650 * day)),
                                              lastDate.value_or(now.addSecs(7300 * day)), title);
    auto* scrim = new PickerScrim(window, dialog);
    const QPointer<ShamsiDatePickerDialog> guard(dialog);
    const QPointer<QWidget> scrimGuard(scrim);
    scrim->show();
    scrim->raise();
    dialog->open();
    // The signal arrives queued: the card must still exist then, so it goes
    // here rather than when it finishes. Gone with its window, it never answers.
    co_await signalOrGone(dialog, &ShamsiDatePickerDialog::finished);
    if (!guard)
        co_return std::nullopt;
    const std::optional<QDateTime> chosen = guard->chosen();
    if (scrimGuard)
        scrimGuard->deleteLater();
    co_return chosen;
}

} // namespace orvanta
