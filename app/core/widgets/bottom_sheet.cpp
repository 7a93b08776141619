/*
 * Covers a window with a dimmed widget and lays a panel along its bottom edge. showBottomSheet()
 * creates the sheet and awaits its AsyncResult; finish() completes that result, hides the sheet
 * and schedules its deletion. The destructor completes it as well, so a sheet destroyed along with
 * its window leaves an empty value for the waiter. The panel's geometry is set in place(), which
 * runs again when the window is resized or the panel's layout changes.
 */
#include "core/widgets/bottom_sheet.h"

#include "core/widgets/app_context.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orvanta {

namespace {

constexpr int cornerRadius = 28;

// The sheet's surface with rounded top corners.
class SheetPanel final : public QWidget
{
public:
    SheetPanel(QColor surface, QWidget* parent)
        : QWidget(parent)
        , m_surface(std::move(surface))
    {
        setObjectName(QStringLiteral("bottomSheetPanel"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        // The shape runs 28 px past the bottom edge, so its lower corners are clipped away and
        // only the top ones look round.
        path.addRoundedRect(r.adjusted(0, 0, 0, cornerRadius), cornerRadius, cornerRadius);
        painter.fillPath(path, m_surface.isValid() ? m_surface : palette().color(QPalette::Window));
    }

private:
    QColor m_surface;
};

QWidget* dragHandle(const AppColors& colors, QWidget* parent)
{
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("bottomSheetHandle"));
    // Margins of 16 above and below leave 4 of the 36 px for the bar.
    area->setFixedHeight(36);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 16, 0, 16);
    auto* bar = new QWidget(area);
    bar->setFixedSize(32, 4);
    bar->setAttribute(Qt::WA_StyledBackground);
    QColor handle = colors.onSurfaceVariant;
    // An opacity of 0.4 reads back from alpha() as 102 of 255.
    handle.setAlphaF(0.4f);
    bar->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 2px;")
                           .arg(handle.red())
                           .arg(handle.green())
                           .arg(handle.blue())
                           .arg(handle.alpha()));
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    return area;
}

} // namespace

BottomSheet::BottomSheet(QWidget* window, QWidget* content, Options options)
    : QWidget(window)
    , m_options(options)
    , m_content(content)
{
    setObjectName(QStringLiteral("bottomSheet"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    const AppColors& colors = AppContext::of(window).colors();
    m_panel = new SheetPanel(colors.surfaceContainerLow, this);
    auto* layout = new QVBoxLayout(m_panel);
    // Without the handle's strip on top, 14 px keep the content clear of the rounded corners.
    layout->setContentsMargins(0, m_options.dragHandle ? 0 : cornerRadius / 2, 0, 0);
    layout->setSpacing(0);
    if (m_options.dragHandle)
        layout->addWidget(dragHandle(colors, m_panel));
    // Adding it to the layout makes the panel its parent, so the content is deleted with the
    // sheet.
    if (content)
        layout->addWidget(content, 1);
    if (window)
        window->installEventFilter(this);
    // Content that grows or shrinks while the sheet is open posts a LayoutRequest to the panel,
    // which refits it.
    m_panel->installEventFilter(this);
    place();
}

BottomSheet::~BottomSheet()
{
    m_result.complete();
}

void BottomSheet::finish(QVariant result)
{
    if (m_result.isCompleted())
        return;
    // The waiter is only queued here, so the sheet is hidden before it runs. The deletion is
    // deferred because this can be called from the sheet's own mouse or key handler.
    m_result.complete(std::move(result));
    hide();
    deleteLater();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == parentWidget() && event->type() == QEvent::Resize) ||
        (watched == m_panel && event->type() == QEvent::LayoutRequest)) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::place()
{
    QWidget* window = parentWidget();
    if (!window)
        return;
    setGeometry(window->rect());
    const int width = qMin(window->width(), maxPanelWidth);
    int height = 0;
    // A fixed share ignores the content and maxHeightFactor: 0.5 of an 800 px window gives 400.
    if (m_options.heightFactor) {
        height = int(window->height() * *m_options.heightFactor);
    } else {
        QLayout* layout = m_panel->layout();
        // Wrapped text needs its height worked out for the panel's actual width; a plain size hint
        // may assume another.
        height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height();
        height = qMin(height, int(window->height() * m_options.maxHeightFactor));
    }
    height = qMin(height, window->height());
    // In a window of 1000 by 800, a height of 400 puts the panel at x 180, y 400, 640 px wide.
    m_panel->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 82));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (m_options.dismissible && !m_panel->geometry().contains(event->position().toPoint()))
        finish();
    // Accepted even when nothing is dismissed, so the press does not travel on to the window, the
    // sheet's parent.
    event->accept();
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_options.dismissible) {
        finish();
        return;
    }
    QWidget::keyPressEvent(event);
}

QCoro::Task<QVariant> showBottomSheet(QWidget* context, QWidget* content, BottomSheet::Options options)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        // The content is handed over by the caller; with no sheet to own it, it would leak.
        delete content;
        co_return QVariant();
    }
    auto* sheet = new BottomSheet(window, content, options);
    sheet->show();
    sheet->raise();
    // Escape reaches the sheet from anywhere inside it.
    sheet->setFocus(Qt::PopupFocusReason);
    // This copy shares the sheet's state, so the value can be read after the sheet is deleted.
    // Don't use the sheet itself after the await.
    const AsyncResult result = sheet->result();
    co_return co_await result;
}

} // namespace orvanta
