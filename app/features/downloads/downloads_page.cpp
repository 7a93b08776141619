/*
 * Shows a card for each download with its link, a button to open it and one to copy it. An item's
 * position in items() ties the parts together: cards are built in that order, the buttons capture
 * the index, and m_urls keeps the link labels in step. items() is built anew on each use, so
 * opening and copying take the current address from AppConfig. Paint events on the viewport or on
 * a link label pass through eventFilter(), which brings the shown links up to date.
 */
#include "features/downloads/downloads_page.h"
#include "core/widgets/page_scroll_area.h"

#include "config/app_config.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/widgets/app_context.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_content_frame.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_spacing.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/width_class_watcher.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orvanta::downloads {

// The cards are built once, in the constructor, so the number and order of the items must stay the
// same between calls. Only the addresses may differ.
QList<DownloadsPage::Item> DownloadsPage::items()
{
    return {
        {QStringLiteral("پلاگین وردپرس"), QStringLiteral("فایل ZIP رسمی برای نصب روی ووکامرس (orvanta-wp.zip)"),
         QStringLiteral("public"), AppConfig::wordpressPluginDownloadUrl(), QStringLiteral("orvanta-wp.zip")},
        {QStringLiteral("نسخه ویندوز"), QStringLiteral("نصب\u200cکننده ۶۴\u200cبیتی (orvantax64.zip)"),
         QStringLiteral("desktop_windows"), AppConfig::windowsDownloadUrl(), QStringLiteral("orvantax64.zip")},
        {QStringLiteral("نسخه اندروید"), QStringLiteral("فایل APK (orvanta.apk)"), QStringLiteral("android"),
         AppConfig::androidDownloadUrl(), QStringLiteral("orvanta.apk")},
    };
}

DownloadsPage::DownloadsPage(QWidget* parent)
    : AppPage(QStringLiteral("دانلودها"), parent)
{
    setObjectName(QStringLiteral("downloadsPage"));
    auto* column = new QWidget;
    ui::rightToLeft(column);
    auto* layout = new QVBoxLayout(column);
    auto* watcher = new WidthClassWatcher(this);
    // Set by hand once, since the signal below only reports later changes. The layout is the
    // connection's context, so the lambda is not called after the layout is gone.
    layout->setContentsMargins(AppSpacing::pagePadding(watcher->widthClass()));
    connect(watcher, &WidthClassWatcher::changed, layout,
            [layout](AppBreakpoints::WidthClass widthClass) { layout->setContentsMargins(AppSpacing::pagePadding(widthClass)); });
    layout->setSpacing(0);
    layout->addWidget(ui::faMutedLabel(QStringLiteral("لینک\u200cهای دائمی دانلود اپ و پلاگین رسمی اروانتا")));
    layout->addSpacing(24);
    const QList<Item> all = items();
    for (int i = 0; i < all.size(); ++i) {
        layout->addWidget(card(all.at(i), i));
        layout->addSpacing(16);
    }
    layout->addStretch(1);

    PageScrollArea* scroll = scrollingBody(column);
    // A scroll area's content is painted through its viewport, so the filter has to sit there to
    // see the paint events.
    scroll->viewport()->installEventFilter(this);
    setContent(scroll);
    reload();
}

DownloadsPage::~DownloadsPage() = default;

QWidget* DownloadsPage::card(const Item& item, int index)
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("downloadCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new AppIconView(item.icon, 24, AppContext::of(this).colors().primary, AppAssets::IconStyle::Outlined, card));
    QLabel* title = ui::faLabel(item.title, ui::TextStyle::titleMedium, card);
    title->setObjectName(QStringLiteral("downloadTitle"));
    head->addWidget(title, 1);
    layout->addLayout(head);
    layout->addSpacing(8);
    layout->addWidget(ui::faMutedLabel(item.subtitle, ui::TextStyle::bodySmall, card));
    layout->addSpacing(12);

    QLabel* url = ui::label(item.url, ui::TextStyle::bodySmall, card);
    url->setObjectName(QStringLiteral("downloadUrl"));
    QFont semiBold = url->font();
    semiBold.setWeight(QFont::DemiBold);
    url->setFont(semiBold);
    url->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The page runs right to left, but an address must read left to right. AlignAbsolute keeps it
    // at the right edge whatever the layout direction.
    url->setLayoutDirection(Qt::LeftToRight);
    url->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    layout->addWidget(url);
    // Appended in card order, which refreshUrls() relies on to match labels with items.
    m_urls << url;
    // A label is painted whenever its card shows, whatever covers the viewport.
    url->installEventFilter(this);
    layout->addSpacing(12);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton* download = ui::button(QStringLiteral("دانلود"), ui::ButtonKind::filled, QStringLiteral("download"), card);
    download->setObjectName(QStringLiteral("downloadButton"));
    // The index is captured and not the address, so a click uses the link in force at that moment.
    connect(download, &QPushButton::clicked, this, [this, index] { launch(this, open(index)); });
    QPushButton* copy = ui::button(QStringLiteral("کپی لینک"), ui::ButtonKind::outlined, QStringLiteral("content_copy"), card);
    copy->setObjectName(QStringLiteral("copyLinkButton"));
    // The local button named copy hides the method, hence the explicit this.
    connect(copy, &QPushButton::clicked, this, [this, index] { this->copy(index); });
    buttons->addWidget(download);
    buttons->addWidget(copy);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_open << download;
    m_copy << copy;
    return card;
}

OwnedTask<> DownloadsPage::open(int index)
{
    const QList<Item> all = items();
    if (index < 0 || index >= all.size())
        co_return;
    // Kept in a local across the wait, so the message names the address that was tried even if the
    // active one has changed since.
    const QString url = all.at(index).url;
    const bool opened = co_await openExternalUrl(QUrl(url));
    // The page may have been hidden during the wait, and then the failure is not shown.
    if (!opened && isVisible())
        showSnack(QStringLiteral("باز کردن لینک دانلود ممکن نشد — ") + AppFormatters::leftToRight(url));
}

void DownloadsPage::copy(int index)
{
    const QList<Item> all = items();
    if (index < 0 || index >= all.size())
        return;
    // Taken from items() and not from the label, so the copied link is current even if the label
    // has not been repainted.
    QGuiApplication::clipboard()->setText(all.at(index).url);
    showSnack(QStringLiteral("لینک ") + all.at(index).fileName + QStringLiteral(" کپی شد"));
}

void DownloadsPage::refreshUrls()
{
    const QList<Item> all = items();
    for (int i = 0; i < m_urls.size() && i < all.size(); ++i) {
        // Setting a text asks for a repaint, and this runs during one. Writing only changed links
        // lets the next paint find them equal and the updates come to rest.
        if (m_urls.at(i)->text() != all.at(i).url)
            m_urls.at(i)->setText(all.at(i).url);
    }
}

bool DownloadsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Whenever the page is drawn, its links follow the active API base.
    if (event->type() == QEvent::Paint)
        refreshUrls();
    return AppPage::eventFilter(watched, event);
}

} // namespace orvanta::downloads
