/*
 * Checks the three download links: their order, their addresses, copying one, and the message
 * shown when the system opens none. items() builds the addresses on the active base held in
 * AppConfig, so both tests set that base before they build a page. The page's labels, the
 * clipboard text and the opened address are then compared with that same list.
 */
#include "features/downloads/downloads_page.h"

#include "config/app_config.h"
#include "core/l10n/app_formatters.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/snack_bar_host.h"
#include "support/page_fixture.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

using namespace orvanta::downloads;

using namespace orvanta;

namespace {

class DownloadsPageTest : public test::PageTest
{
protected:
    // The opener set by the second test holds a reference to a list on that test's stack, so it is
    // taken out here, which also covers a test that an assertion ended early.
    void TearDown() override
    {
        setOsUrlOpenerForTesting({});
        test::PageTest::TearDown();
    }
};

TEST_F(DownloadsPageTest, OrderAndUrlsOnTheActiveBase)
{
    const QString primaryBase = base(*primary);
    const QString fallbackBase = base(*fallback);
    AppConfig::setActiveApiBaseUrl(primaryBase);
    auto* page = show(new DownloadsPage);
    const QList<DownloadsPage::Item> items = DownloadsPage::items();
    ASSERT_EQ(items.size(), 3);
    const QStringList titles{items[0].title, items[1].title, items[2].title};
    EXPECT_EQ(titles, (QStringList{QStringLiteral("پلاگین وردپرس"), QStringLiteral("نسخه ویندوز"), QStringLiteral("نسخه اندروید")}));
    EXPECT_EQ(items[0].url, primaryBase + QStringLiteral("/downloads/wordpress-plugin"));
    EXPECT_EQ(items[1].url, primaryBase + QStringLiteral("/downloads/windows"));
    EXPECT_EQ(items[2].url, primaryBase + QStringLiteral("/downloads/android"));
    EXPECT_EQ(page->urlLabels()[1]->text(), items[1].url);
    EXPECT_EQ(page->urlLabels()[1]->textFormat(), Qt::PlainText);

    // Copying the Windows link: the full address, and the file named in the message.
    page->copy(1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), primaryBase + QStringLiteral("/downloads/windows"));
    EXPECT_EQ(snackBars->lastShown(), QStringLiteral("لینک orvantax64.zip کپی شد"));

    // The client moved to the other base: the page follows when it is drawn again.
    AppConfig::setActiveApiBaseUrl(fallbackBase);
    page->hide();
    page->show();
    page->repaint();
    // The Android label is read from the page itself, since items() alone would follow the new
    // base even if the labels had kept the old one.
    ASSERT_TRUE(test::waitUntil([&] { return page->urlLabels()[2]->text() == fallbackBase + QStringLiteral("/downloads/android"); }));
    EXPECT_EQ(DownloadsPage::items()[0].url, fallbackBase + QStringLiteral("/downloads/wordpress-plugin"));
    AppConfig::setActiveApiBaseUrl(primaryBase);
}

TEST_F(DownloadsPageTest, LinkNothingOpensIsShownInTheMessage)
{
    AppConfig::setActiveApiBaseUrl(base(*primary));
    auto* page = show(new DownloadsPage);
    QList<QUrl> opened;
    // Returning false plays a system with no handler for the link, while the list records what was
    // asked for.
    setOsUrlOpenerForTesting([&](const QUrl& url) {
        opened << url;
        return false;
    });
    test::run(page->open(2));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), DownloadsPage::items()[2].url);
    // The address is wrapped left to right because it stands inside a right-to-left sentence.
    EXPECT_EQ(snackBars->lastShown(),
              QStringLiteral("باز کردن لینک دانلود ممکن نشد — ") + AppFormatters::leftToRight(DownloadsPage::items()[2].url));
}

} // namespace
