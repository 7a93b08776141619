/*
 * Builds the Telegram, Bale and Instagram pages of the channels hub as widget trees. Each builder
 * reads the connected state from the hub's data, makes a status block, lets startBody lay out the
 * common top part and then passes a list of Tile values to addTiles, which turns them into rows.
 * HubBodyActions decides where a row leads: a route without an opener drops its row, while a
 * disabled tile stays visible with an empty opener. Texts and states are worked out once during
 * the build, so the tree is a snapshot; it is returned without a parent, and the caller takes
 * ownership.
 */
#include "features/channels/channel_bodies.h"

#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/channel_status.h"
#include "features/channels/widgets/nav_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

using Opener = HubBodyActions::Opener;

// Replaces the normal subtitle of tiles that need a connected bot, so the row itself says to
// connect the bot first.
const QString notConnected = QStringLiteral("ابتدا بات را وصل کنید");
// Shared by the Telegram and Bale bodies, so the posts tile reads the same in both.
const QString postsTitle = QStringLiteral("پست\u200Cگذاری و زمان\u200Cبندی کانال");
const QString postsSubtitle = QStringLiteral("ساخت، ارسال و زمان\u200Cبندی پست و آلبوم در کانال");

// One row before it becomes a widget. The lists below fill it by position, so a new field belongs
// at the end, or every list has to change with it.
struct Tile
{
    QString icon;
    QString title;
    QString subtitle;
    std::optional<Opener> opener; // none: hidden
    // False keeps the row visible but makes addTiles withhold the opener. The default leaves a
    // tile usable, which the Instagram list relies on.
    bool enabled = true;
    // Borrowed, may be null. It points into the caller's ChannelsOnboardingKeys, so a Tile must
    // not outlive the builder call that made it.
    const OnboardingKey* key = nullptr;
};

// The column every body shares: heading, intro, health banner and status block.
QVBoxLayout* startBody(QWidget* body, const QString& heading, const QString& intro, const Json& channel,
                       ChannelStatusBlock* status)
{
    // Passing body to the constructor installs the layout on it, so body owns the column and the
    // returned pointer is only for adding more rows.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel* title = ui::label(heading, ui::TextStyle::titleLarge, body);
    title->setObjectName(QStringLiteral("bodyHeading"));
    column->addWidget(title);
    QLabel* introLabel = ui::mutedLabel(intro, ui::TextStyle::bodyMedium, body);
    introLabel->setObjectName(QStringLiteral("bodyIntro"));
    column->addWidget(introLabel);
    column->addSpacing(4);
    // With no health value both the banner and its spacing are left out, so the status block moves
    // up without a gap.
    if (const std::optional<ChannelHealth> health = channels_hub::healthOf(channel)) {
        column->addWidget(new ChannelHealthBanner(*health, body));
        column->addSpacing(4);
    }
    // The builders create the status block without a parent, because its texts are settled before
    // the column exists. From here on body owns it and deletes it.
    status->setParent(body);
    column->addWidget(status);
    column->addSpacing(8);
    return column;
}

// The store information row of the bot bodies, and a divider under it.
void addStoreInfoRow(QWidget* body, QVBoxLayout* column, const HubBodyActions& actions)
{
    // Asks with bale false and a null channel even for the Bale body: the store information is
    // common to all channels, and only the connect pages are handed a channel.
    const std::optional<Opener> open = actions.route(RouteId::storeInfo, false, Json(), OnReturn::nothing);
    if (!open)
        return;
    // Reached only with an opener, so the divider further down cannot appear without its row.
    auto* row = new NavTile(QStringLiteral("storefront"),
                            QStringLiteral("اطلاعات فروشگاه — مشترک همه کانال\u200Cها"), {}, *open, body);
    row->setObjectName(QStringLiteral("storeInfoRow"));
    row->setMinimumHeight(48);
    column->addWidget(row);
    column->addWidget(ui::divider(body));
}

// Adds the visible tiles with a divider between neighbours, then a stretch that keeps them at the
// top. The divider goes before each shown tile except the first, and hidden tiles do not count:
// for A, hidden B and C the result is A, divider, C.
void addTiles(QWidget* body, QVBoxLayout* column, const QList<Tile>& tiles)
{
    bool first = true;
    for (const Tile& tile : tiles) {
        // Has to come before first is cleared; otherwise a hidden leading tile would leave a
        // divider above the first visible row.
        if (!tile.opener)
            continue;
        if (!first)
            column->addWidget(ui::divider(body));
        first = false;
        // A missing opener was skipped above, so dereferencing the optional is valid here. A
        // disabled tile gets an empty std::function in place of its real opener.
        auto* row = new NavTile(tile.icon, tile.title, tile.subtitle, tile.enabled ? *tile.opener : Opener(), body);
        // The onboarding key is tied to the finished row, so a tile that was hidden never attaches
        // its key.
        if (tile.key)
            tile.key->attach(row);
        column->addWidget(row);
    }
    column->addStretch(1);
}

// The detail line of a connected bot, taken from bot_username inside the channel's config. An
// empty name becomes "-", so the line is not left blank.
QString botDetail(const Json& channel)
{
    const QString name = json::text(json::field(channel, "config"), "bot_username");
    return AppFormatters::handle(name.isEmpty() ? QStringLiteral("-") : name);
}

} // namespace

// Builds the Telegram page. The connected flag drives nearly all of it: status texts, tile
// subtitles and which tiles are enabled. This is the only builder that takes onboarding keys; it
// attaches them to the status block and to the connect and payment tiles.
QWidget* buildTelegramBody(const ChannelsHubData& data, const ChannelsOnboardingKeys& keys, const HubBodyActions& actions)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("telegramBody"));
    const bool on = channels_hub::isConnected(data.telegram);
    auto* status = new ChannelStatusBlock(on, on ? QStringLiteral("بات متصل است") : QStringLiteral("بات متصل نیست"),
                                          on ? botDetail(data.telegram)
                                             : QStringLiteral("برای شروع، اتصال بات را تنظیم کنید."));
    keys.connection.attach(status);
    QVBoxLayout* column = startBody(body, QStringLiteral("تلگرام"),
                                    QStringLiteral("هر بخش صفحه خودش را دارد؛ از اینجا وارد تنظیمات شوید."),
                                    data.telegram, status);
    addStoreInfoRow(body, column, actions);

    // Shorthand for Telegram pages that need no channel data. It captures by reference, which is
    // fine because it runs only while the tile list below is being built.
    auto page = [&](RouteId id, OnReturn onReturn = OnReturn::nothing) {
        return actions.route(id, false, Json(), onReturn);
    };
    auto connected = [&](const QString& subtitle) { return on ? subtitle : notConnected; };
    // Checks the connection first, so a lock still enabled in the data is not shown as active
    // without a bot. With a bot, an enabled lock is summarised from its channels, and a disabled
    // one reads as inactive.
    const QString lock = !on                      ? notConnected
                       : data.telegramLockEnabled ? channels_hub::lockSubtitle(data.telegramLockChannels)
                                                  : QStringLiteral("غیرفعال");
    // The connect and notifications tiles stay enabled without a bot; the others depend on the
    // flag. Connect receives the channel and reloads the hub only when its page returns true. The
    // lock page reloads on return because its state is shown in this list, while the remaining
    // routed pages change nothing displayed here and use OnReturn::nothing.
    addTiles(body, column,
             {
                 {QStringLiteral("link"), QStringLiteral("اتصال بات"),
                  on ? QStringLiteral("وب\u200Cهوک و قطع اتصال") : QStringLiteral("وارد کردن توکن BotFather"),
                  actions.route(RouteId::telegramConnect, false, data.telegram, OnReturn::reloadWhenTrue), true,
                  &keys.connect},
                 {QStringLiteral("lock"), QStringLiteral("قفل کانال"), lock, page(RouteId::telegramLock, OnReturn::reload), on},
                 {QStringLiteral("menu"), QStringLiteral("منوی ثابت"),
                  connected(QStringLiteral("برچسب، ترتیب و فعال\u200Cسازی دکمه\u200Cها")), page(RouteId::telegramMenu), on},
                 {QStringLiteral("home"), QStringLiteral("صفحه خانگی"), connected(QStringLiteral("بنر و محصولات ورودی ربات")),
                  page(RouteId::telegramHome), on},
                 {QStringLiteral("support_agent"), QStringLiteral("پشتیبانی"),
                  connected(QStringLiteral("تماس، تیکت، FAQ و دکمه ربات")), page(RouteId::telegramSupport), on},
                 {QStringLiteral("grid_view"), QStringLiteral("چیدمان و لیست محصولات"),
                  connected(QStringLiteral("تعداد دکمه در ردیف و استایل لیست")), page(RouteId::telegramKeyboard), on},
                 {QStringLiteral("payments"), QStringLiteral("پرداخت و چکاوت ربات"),
                  connected(ui::rtlSentence(QStringLiteral("COD، جمع\u200Cآوری، QR و روش\u200Cهای بات"))), page(RouteId::telegramPayment), on,
                  &keys.payment},
                 {QStringLiteral("notifications"), QStringLiteral("اعلان\u200Cها"),
                  QStringLiteral("سفارش و واریزی به مدیر · ربات فروشگاه یا جدا"), page(RouteId::telegramNotifications), true},
                 {QStringLiteral("campaign"), QStringLiteral("پیام گروهی"),
                  connected(QStringLiteral("ارسال پیام/تصویر به مشتریان تلگرام")), page(RouteId::telegramBroadcast), on},
                 {QStringLiteral("post_add"), postsTitle, connected(postsSubtitle), actions.openPosts, on},
                 {QStringLiteral("notes"), QStringLiteral("متن\u200Cهای ربات"), connected(QStringLiteral("پیام\u200Cها و برچسب دکمه\u200Cها")),
                  page(RouteId::telegramTexts), on},
             });
    return body;
}

// Builds the Bale page. Unlike the Telegram list, this one varies in length: fixed tiles come
// first, then one tile for each section with its own Bale settings, then the broadcast and posts
// tiles.
QWidget* buildBaleBody(const ChannelsHubData& data, const HubBodyActions& actions)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("baleBody"));
    const bool on = channels_hub::isConnected(data.bale);
    auto* status = new ChannelStatusBlock(on, on ? QStringLiteral("بات متصل است") : QStringLiteral("بات متصل نیست"),
                                          on ? botDetail(data.bale)
                                             : QStringLiteral("برای شروع، اتصال بات بله را تنظیم کنید."));
    QVBoxLayout* column = startBody(
        body, QStringLiteral("بله"),
        QStringLiteral("تنظیمات مشترک با تلگرام اینجا دیده نمی\u200Cشوند. فقط بخش\u200Cهایی که اشتراکشان خاموش است (و قفل "
                       "کانال) را شخصی\u200Cسازی کنید."),
        data.bale, status);
    addStoreInfoRow(body, column, actions);

    // Passes bale as true, which is how the Telegram route ids reused below are asked to open for
    // Bale. Calling actions.route with false here would request the Telegram page instead.
    auto bale = [&](RouteId id, OnReturn onReturn = OnReturn::nothing) { return actions.route(id, true, Json(), onReturn); };
    auto connected = [&](const QString& subtitle) { return on ? subtitle : notConnected; };
    // Same order of checks as in the Telegram body, but a disabled lock explains what the lock
    // does instead of reading as inactive.
    const QString lock = !on                  ? notConnected
                       : data.baleLockEnabled ? channels_hub::lockSubtitle(data.baleLockChannels)
                                              : QStringLiteral("عضویت اجباری قبل از خرید — فقط بله");
    // Connect and the phone number messages work without a bot; sharing and the lock need one. The
    // sharing page reloads the hub on return, since it decides which section tiles appear below.
    QList<Tile> tiles{
        {QStringLiteral("link"), QStringLiteral("اتصال بات"),
         on ? QStringLiteral("وب\u200Cهوک و قطع اتصال") : QStringLiteral("وارد کردن توکن بات بله"),
         actions.route(RouteId::baleConnect, true, data.bale, OnReturn::reloadWhenTrue), true},
        {QStringLiteral("sync"), QStringLiteral("اشتراک با تلگرام"),
         connected(QStringLiteral("بخش\u200Cهای مشترک را اینجا مدیریت کنید؛ خاموش\u200Cها در لیست زیر می\u200Cآیند")),
         bale(RouteId::baleSettings, OnReturn::reload), on},
        {QStringLiteral("send_to_mobile"), QStringLiteral("سفیر بله (پیام با شماره موبایل)"),
         QStringLiteral("ارسال مستقیم وضعیت سفارش و پیام به مشتری با شماره تلفن"), bale(RouteId::baleSafir, OnReturn::reload),
         true},
        {QStringLiteral("lock"), QStringLiteral("قفل کانال"), lock, bale(RouteId::telegramLock, OnReturn::reload), on},
    };
    // Maps a section key to the page that edits it, built once on the first call. Each key that
    // baleSections can return needs an entry, because QMap::value answers an unknown key with a
    // zero RouteId rather than an error.
    static const QMap<QString, RouteId> sectionPages{
        {QStringLiteral("payment"), RouteId::telegramPayment},   {QStringLiteral("menu"), RouteId::telegramMenu},
        {QStringLiteral("texts"), RouteId::telegramTexts},       {QStringLiteral("keyboard"), RouteId::telegramKeyboard},
        {QStringLiteral("home"), RouteId::telegramHome},         {QStringLiteral("support"), RouteId::telegramSupport},
        {QStringLiteral("notifications"), RouteId::telegramNotifications},
    };
    for (const BaleSection& section : baleSections()) {
        // A section without a stored mode counts as shared. With only "menu" set to "own", the
        // loop adds a single tile, which opens telegramMenu with bale true.
        if (data.baleModes.value(section.key, QStringLiteral("shared")) != QLatin1String("own"))
            continue;
        tiles.append({section.icon, section.title,
                      connected(section.subtitle + QStringLiteral(" · تنظیم مستقل بله")),
                      bale(sectionPages.value(section.key)), on});
    }
    tiles.append({QStringLiteral("campaign"), QStringLiteral("پیام گروهی"),
                  connected(QStringLiteral("ارسال پیام/تصویر به مشتریان بله")), bale(RouteId::telegramBroadcast), on});
    // openPosts is a plain Opener, so the optional in the tile is always filled: this tile can be
    // disabled but not hidden.
    tiles.append({QStringLiteral("post_add"), postsTitle, connected(postsSubtitle), actions.openPosts, on});
    addTiles(body, column, tiles);
    return body;
}

// Builds the Instagram page, without the store information row and onboarding keys. Some texts are
// chosen here by language, others come from InstagramCopy.
QWidget* buildInstagramBody(const ChannelsHubData& data, const HubBodyActions& actions)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("instagramBody"));
    const bool on = channels_hub::isConnected(data.instagram);
    const bool fa = AppFormatters::isFa();
    const QString name = json::text(json::field(data.instagram, "config"), "instagram_username");
    // The detail line shows the account name when connected, with "-" for an empty one, and
    // otherwise a prompt to connect.
    auto* status = new ChannelStatusBlock(
        on,
        on ? (fa ? QStringLiteral("اینستاگرام متصل است") : QStringLiteral("Instagram is connected"))
           : (fa ? QStringLiteral("اینستاگرام متصل نیست") : QStringLiteral("Instagram is not connected")),
        on ? AppFormatters::handle(name.isEmpty() ? QStringLiteral("-") : name)
           : (fa ? QStringLiteral("برای دریافت دایرکت، اینستاگرام را وصل کنید.") : QStringLiteral("Connect Instagram to receive DMs.")));
    QVBoxLayout* column = startBody(
        body, InstagramCopy::settingsHub(),
        QStringLiteral("اتصال حساب، پاسخ کلیدواژه، اتوماسیون کامنت و ابزارهای فروش در اینستاگرام"), data.instagram,
        status);
    auto page = [&](RouteId id) { return actions.route(id, false, Json(), OnReturn::nothing); };
    // No tile sets enabled, so the default of true applies and each page with a route can be
    // opened before an account is connected. Only the connect tile gets the channel and can
    // trigger a reload.
    addTiles(body, column,
             {
                 {QStringLiteral("link"), InstagramCopy::connect(),
                  on ? (fa ? QStringLiteral("مدیریت اتصال و قطع کردن") : QStringLiteral("Manage connection and disconnect"))
                     : (fa ? QStringLiteral("حساب حرفه\u200Cای اینستاگرام") : QStringLiteral("Professional Instagram account")),
                  actions.route(RouteId::instagramConnect, false, data.instagram, OnReturn::reloadWhenTrue)},
                 {QStringLiteral("chat"), InstagramCopy::keywordReplies(), InstagramCopy::keywordRepliesHint(),
                  page(RouteId::dmAutomation)},
                 {QStringLiteral("tag"), InstagramCopy::commentToDm(), InstagramCopy::commentToDmHint(),
                  page(RouteId::commentToDm)},
                 {QStringLiteral("forum"), InstagramCopy::manualComments(), InstagramCopy::manualCommentsHint(),
                  page(RouteId::manualComments)},
                 {QStringLiteral("shopping_cart_checkout"), InstagramCopy::checkout(), InstagramCopy::checkoutHint(),
                  page(RouteId::selfServeCheckout)},
                 {QStringLiteral("view_carousel"), InstagramCopy::menuVitrine(), InstagramCopy::menuVitrineHint(),
                  page(RouteId::instagramEngage)},
                 {QStringLiteral("auto_awesome"), InstagramCopy::smartAssistant(), InstagramCopy::smartAssistantHint(),
                  page(RouteId::smartAssistant)},
             });
    return body;
}

} // namespace orvanta::channels
