#include "core/widgets/sheet_dialog.h"

#include "core/widgets/app_breakpoints.h"
#include "core/widgets/app_dialog_placement.h"

#include <QVBoxLayout>

#include <algorithm>

namespace orvanta {

namespace {
// Room kept between a dialog and its window's edges.
constexpr QSize windowInset{80, 48};
} // namespace

SheetDialog::SheetDialog(QWidget* parent, QWidget* content, QSize maxSize, Sizing sizing)
    : QDialog(parent)
    , m_content(content)
    , m_maxSize(maxSize)
    , m_sizing(sizing)
{
    setObjectName(QStringLiteral("sheetDialog"));
    setWindowModality(Qt::WindowModal);
    // The window is named after what it holds, never the app: the content's
    // title, else that of the form inside it (a picker's form sheet).
    // A title that changes later (a sheet that loads what it shows) is followed.
    if (content) {
        QWidget* source = content;
        if (content->windowTitle().isEmpty()) {
            const QList<QWidget*> inner = content->findChildren<QWidget*>();
            const auto titled = std::find_if(inner.begin(), inner.end(),
                                             [](const QWidget* widget) { return !widget->windowTitle().isEmpty(); });
            if (titled != inner.end())
                source = *titled;
        }
        setWindowTitle(source->windowTitle());
        connect(source, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        layout->addWidget(content);
    setMaximumSize(maxSize);
    resize(sizeInWindow());
    // Resized with its window, as it was sized when it opened.
    AppDialogPlacement::keepInWindow(this, [this](const QSize&) { return sizeInWindow(); });
}

SheetDialog::~SheetDialog()
{
    m_result.complete();
}

void SheetDialog::finish(QVariant result)
{
    if (m_result.isCompleted())
        return;
    m_pending = std::move(result);
    done(m_pending.isValid() ? QDialog::Accepted : QDialog::Rejected);
}

void SheetDialog::done(int code)
{
    QDialog::done(code);
    if (m_result.isCompleted())
        return;
    m_result.complete(std::exchange(m_pending, {}));
    deleteLater();
}

QSize SheetDialog::sizeInWindow() const
{
    QSize limit = m_maxSize;
    if (const QWidget* window = AppBreakpoints::rootWindow(parentWidget()))
        limit = limit.boundedTo(window->size() - windowInset).expandedTo(QSize(280, 200));
    if (m_sizing == Sizing::Fill)
        return limit;
    const int width = limit.width();
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
    return {width, qMin(height, limit.height())};
}

QCoro::Task<QVariant> showSheetDialog(QWidget* context, QWidget* content, QSize maxSize, SheetDialog::Sizing sizing)
{
    QWidget* parent = context ? context->window() : nullptr;
    auto* dialog = new SheetDialog(parent, content, maxSize, sizing);
    // Never exec(): the caller's coroutine waits while the event loop runs on.
    dialog->open();
    const AsyncResult result = dialog->result();
    co_return co_await result;
}

} // namespace orvanta
