#include "core/widgets/app_form_sheet.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/async_result.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/sheet_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QPointer>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta {

AppFormSheet::AppFormSheet(const QString& title, QWidget* body, QWidget* footer, std::function<void()> onClose,
                           bool loading, QWidget* parent)
    : QWidget(parent)
    , m_close(new QToolButton(this))
    , m_title(new QLabel(this))
    , m_stack(new QStackedWidget(this))
    , m_scroll(new PageScrollArea(m_stack))
    , m_body(body)
    , m_footer(footer)
{
    setObjectName(QStringLiteral("appFormSheet"));
    setWindowTitle(title);
    const AppContext& context = AppContext::of(parent);

    m_close->setObjectName(QStringLiteral("formSheetClose"));
    m_close->setAutoRaise(true);
    m_close->setIcon(AppAssets::icon(QStringLiteral("close")));
    m_close->setIconSize(QSize(24, 24));
    if (m_close->icon().isNull())
        m_close->setText(QStringLiteral("✕"));
    m_close->setToolTip(context.l10n().pick(QStringLiteral("بستن"), QStringLiteral("Close")));
    connect(m_close, &QToolButton::clicked, this, [this, onClose = std::move(onClose)] {
        if (onClose)
            onClose();
        else
            closeSheet(this);
    });

    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setWordWrap(true);
    // Beside the close button at the leading edge: right in Persian, its
    // mirror in English.
    m_title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_title->setProperty("textStyle", QStringLiteral("titleLarge"));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    header->setSpacing(8);
    header->addWidget(m_close);
    header->addWidget(m_title, 1);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(20, 0, 20, 16);
    contentLayout->setSpacing(0);
    if (body)
        contentLayout->addWidget(body);
    contentLayout->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* loadingPage = new QWidget(m_stack);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    auto* ring = new ProgressRing(36, 4, loadingPage);
    ring->setColor(context.colors().primary);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    m_stack->addWidget(m_scroll);
    m_stack->addWidget(loadingPage);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(m_stack, 1);
    if (footer) {
        auto* footerLayout = new QVBoxLayout;
        footerLayout->setContentsMargins(20, 8, 20, 16);
        footerLayout->addWidget(footer);
        layout->addLayout(footerLayout);
    }
    setLoading(loading);
}

void AppFormSheet::setTitle(const QString& title)
{
    m_title->setText(title);
    setWindowTitle(title);
}

void AppFormSheet::setLoading(bool loading)
{
    m_stack->setCurrentIndex(loading ? 1 : 0);
}

bool AppFormSheet::isLoading() const
{
    return m_stack->currentIndex() == 1;
}

namespace {

// Gives a widget the focus once its window is the active one: the window
// the system activates as the dialog before it goes hands its focus on while
// it is activated (the host to its content), so the widget takes it after.
class FocusOnActivation final : public QObject
{
public:
    explicit FocusOnActivation(QWidget* target)
        : QObject(target)
        , m_target(target)
    {
        QWidget* window = target->window();
        if (window->isActiveWindow()) {
            target->setFocus(Qt::OtherFocusReason);
            deleteLater();
            return;
        }
        window->installEventFilter(this);
        window->activateWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && watched == m_target->window()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_target->setFocus(Qt::OtherFocusReason);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_target;
};

// Where a form sheet is open: a bottom sheet on a compact window, a dialog on
// a wider one. When the window crosses that width while it is open, the
// content moves into the other shape, as it would have opened there, with
// what was typed and where the cursor was. A dialog opened from inside the
// form holds the shape until it closes (it stands over the form's window).
class FormSheetHost final : public QObject
{
public:
    FormSheetHost(QWidget* window, QWidget* content)
        : m_window(window)
        , m_root(AppBreakpoints::rootWindow(window))
        , m_content(content)
    {
        open(AppBreakpoints::isCompact(m_root.data()));
        if (m_root)
            m_root->installEventFilter(this);
    }

    // The shape open now: its result, and how many shapes came before it.
    AsyncResult result() const { return m_result; }
    int shapes() const { return m_shapes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_root && event->type() == QEvent::Resize && AppBreakpoints::isCompact(m_root.data()) != m_compact)
            QMetaObject::invokeMethod(this, [this] { reshape(); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    void open(bool compact)
    {
        m_compact = compact;
        if (compact) {
            BottomSheet::Options options;
            options.heightFactor = 0.92;
            auto* sheet = new BottomSheet(m_window, m_content, options);
            sheet->show();
            sheet->raise();
            // Escape reaches the sheet from anywhere inside it.
            sheet->setFocus(Qt::PopupFocusReason);
            m_container = sheet;
            m_result = sheet->result();
            return;
        }
        auto* dialog = new SheetDialog(m_window, m_content, QSize(formSheetDialogWidth, formSheetDialogHeight), SheetDialog::Sizing::Fill);
        // Never exec(): the caller's coroutine waits while the event loop runs on.
        dialog->open();
        m_container = dialog;
        m_result = dialog->result();
    }

    void reshape()
    {
        if (!m_root || !m_window || !m_content || !m_container || m_result.isCompleted())
            return;
        const bool compact = AppBreakpoints::isCompact(m_root.data());
        if (compact == m_compact)
            return;
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != m_container && modal != m_window)
            return;
        QPointer<QWidget> focused = QApplication::focusWidget();
        if (focused && !m_content->isAncestorOf(focused))
            focused = nullptr;
        const QPointer<QWidget> old = m_container;
        ++m_shapes;
        open(compact);
        m_content->show();
        // The old shape ends empty; its waiter finds the new one.
        if (auto* sheet = qobject_cast<BottomSheet*>(old.data()))
            sheet->finish();
        else if (auto* dialog = qobject_cast<SheetDialog*>(old.data()))
            dialog->finish();
        // The typing goes on where it was, in whichever window now holds it.
        if (focused)
            new FocusOnActivation(focused);
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_root;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_container;
    AsyncResult m_result;
    int m_shapes = 0;
    bool m_compact = false;
};

} // namespace

QCoro::Task<QVariant> showAppFormSheet(QWidget* context, QWidget* content)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        delete content;
        co_return QVariant();
    }
    const FormSheetHost host(window, content);
    for (;;) {
        const int shape = host.shapes();
        const QVariant result = co_await host.result();
        if (host.shapes() == shape)
            co_return result;
    }
}

} // namespace orvanta
