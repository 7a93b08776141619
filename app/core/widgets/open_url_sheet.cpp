/*
 * Shows a payment link with buttons to open it, copy it or report that the payment is done. The
 * constructor builds the widgets and wires the buttons; showOpenUrlSheet puts the content in a
 * bottom sheet and waits for it. Opening is asynchronous, so both the calling page and the sheet
 * are held through QPointers and checked again before a notice is shown. LinkText sizes itself to
 * its text, which lets the link show in full without scroll bars.
 */
#include "core/widgets/open_url_sheet.h"

#include "core/widgets/app_context.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/snack_bar_host.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace orvanta {

namespace {

// The link as read-only plain text that wraps anywhere (links have no
// spaces to break at) and stays selectable, exactly as it will be copied.
class LinkText final : public QPlainTextEdit
{
public:
    LinkText(const QString& text, QWidget* parent)
        : QPlainTextEdit(text, parent)
    {
        setObjectName(QStringLiteral("openUrlLink"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        // No scroll bars are needed, since the height follows the text.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Must stay the same as the wrap mode in heightForWidth, or the computed height would not
        // match the lines drawn.
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0px; }"));
        setProperty("textStyle", QStringLiteral("bodySmall"));
        // The document's default margin would take room that heightForWidth does not count.
        document()->setDocumentMargin(0);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        // Measured in a separate layout, so the height for any width can be asked without touching
        // the one on screen.
        QTextLayout layout(toPlainText(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Lines are laid out 4 pixels narrower than the widget, and at least 1 wide. At width
            // 200 they get 196; three lines of 16 then give 48 + 4 = 52.
            line.setLineWidth(qMax(1, width - 4));
            height += line.height();
        }
        layout.endLayout();
        // Rounded up so that the last line is not cut, and limited before the conversion to int to
        // the largest size Qt allows a widget.
        return int(std::ceil(qMin<qreal>(height, QWIDGETSIZE_MAX))) + 4;
    }

    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPlainTextEdit::resizeEvent(event);
        const int wanted = heightForWidth(width());
        // This causes another resize event, but the width is unchanged, so the same height comes
        // out and the check ends the cycle.
        if (wanted != height())
            setFixedHeight(wanted);
    }
};

// Notices go to the caller's page while it is there, else to the sheet's.
void notify(const QPointer<QWidget>& caller, const QPointer<QWidget>& sheet, const QString& text,
            std::chrono::milliseconds duration = SnackBarHost::defaultDuration)
{
    QWidget* anchor = caller ? caller.data() : sheet.data();
    if (SnackBarHost* host = anchor ? SnackBarHost::of(anchor) : nullptr)
        host->show(text, duration);
}

// The arguments are taken by value because they must outlive the wait; a reference could dangle
// once the click handler has returned.
QCoro::Task<> openAndNotify(QPointer<QWidget> caller, QPointer<QWidget> sheet, QUrl url)
{
    const bool opened = co_await openExternalUrl(url);
    // Either widget may have been deleted while the link was opening; with both gone there is
    // nowhere to show the notice.
    if (!caller && !sheet)
        co_return;
    notify(caller, sheet,
           opened ? QStringLiteral("درگاه پرداخت باز شد.") : QStringLiteral("باز کردن خودکار ممکن نشد — لینک را کپی کنید."));
}

} // namespace

OpenUrlSheet::OpenUrlSheet(QWidget* caller, const QString& title, const QString& message, const QUrl& url,
                           std::function<void()> refresh, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("openUrlSheet"));
    // Taken from the caller, because showOpenUrlSheet creates this widget without a parent.
    const AppColors& colors = AppContext::of(caller).colors();

    auto* titleLabel = new QLabel(this);
    // Set before the text, so that anything in it that looks like markup is shown as written.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setText(title);
    titleLabel->setWordWrap(true);
    titleLabel->setProperty("textStyle", QStringLiteral("titleLarge"));

    auto* messageLabel = new QLabel(this);
    messageLabel->setObjectName(QStringLiteral("openUrlMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setText(message);
    messageLabel->setWordWrap(true);
    messageLabel->setProperty("textStyle", QStringLiteral("bodyMedium"));
    messageLabel->setProperty("muted", true);

    // One string serves both the display and the clipboard, so the user copies exactly what is
    // shown.
    const QString link = url.toString();
    auto* linkText = new LinkText(link, this);

    m_open = new QPushButton(QStringLiteral("باز کردن درگاه پرداخت"), this);
    m_open->setProperty("variant", QStringLiteral("filled"));
    m_open->setIcon(AppAssets::icon(QStringLiteral("open_in_new"), AppAssets::IconStyle::Outlined, colors.onPrimary));
    m_copy = new QPushButton(QStringLiteral("کپی لینک پرداخت"), this);
    m_copy->setProperty("variant", QStringLiteral("outlined"));
    m_copy->setIcon(AppAssets::icon(QStringLiteral("content_copy"), AppAssets::IconStyle::Outlined, colors.primary));
    m_refresh = new QPushButton(QStringLiteral("پرداخت کردم — تازه\u200Cسازی"), this);
    m_refresh->setProperty("variant", QStringLiteral("text"));

    // The page may be closed while the sheet is open; the handlers then fall back to the sheet.
    const QPointer<QWidget> callerGuard(caller);
    connect(m_open, &QPushButton::clicked, this, [this, callerGuard, url] {
        // The returned task is not awaited: QCoro tasks start at once and run on after the handle
        // is dropped.
        openAndNotify(callerGuard, QPointer<QWidget>(this), url);
    });
    connect(m_copy, &QPushButton::clicked, this, [this, callerGuard, link] {
        QGuiApplication::clipboard()->setText(link);
        notify(callerGuard, QPointer<QWidget>(this), QStringLiteral("لینک پرداخت کپی شد"), std::chrono::seconds(4));
    });
    connect(m_refresh, &QPushButton::clicked, this, [this, refresh = std::move(refresh)] {
        // The sheet goes first; the refresh may well open another one.
        const auto callback = refresh;
        closeSheet(this);
        if (callback)
            callback();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(titleLabel);
    layout->addSpacing(8);
    layout->addWidget(messageLabel);
    layout->addSpacing(12);
    layout->addWidget(linkText);
    layout->addSpacing(16);
    layout->addWidget(m_open);
    layout->addSpacing(8);
    layout->addWidget(m_copy);
    layout->addSpacing(8);
    layout->addWidget(m_refresh);
}

QCoro::Task<> showOpenUrlSheet(QWidget* context, QString title, QString message, QUrl paymentUrl,
                               std::function<void()> refresh)
{
    // Created without a parent and handed to showBottomSheet together with the caller as context.
    auto* content = new OpenUrlSheet(context, title, message, paymentUrl, std::move(refresh));
    BottomSheet::Options options;
    options.dragHandle = true;
    co_await showBottomSheet(context, content, options);
}

} // namespace orvanta
