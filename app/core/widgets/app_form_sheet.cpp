#include "core/widgets/app_form_sheet.h"
#include "core/widgets/page_scroll_area.h"

#include "core/widgets/app_context.h"
#include "core/widgets/app_assets.h"
#include "core/widgets/app_breakpoints.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/sheet_dialog.h"

#include <QHBoxLayout>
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

QCoro::Task<QVariant> showAppFormSheet(QWidget* context, QWidget* content)
{
    if (AppBreakpoints::isCompact(context)) {
        BottomSheet::Options options;
        options.heightFactor = 0.92;
        co_return co_await showBottomSheet(context, content, options);
    }
    co_return co_await showSheetDialog(context, content, QSize(formSheetDialogWidth, formSheetDialogHeight), SheetDialog::Sizing::Fill);
}

} // namespace orvanta
