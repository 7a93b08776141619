/*
 * Connects a store's Instagram account, or takes a waitlist request while connecting is gated. Two
 * reads feed the page: loadAccess() fills `m_access` and refreshChannel() fills `m_channel`;
 * body() derives from them which of four views shows, and render() redraws the widgets.
 * connectOAuth() opens the connect page in the browser and starts a watch: a timer polls the
 * channel, and a return to the app starts checks of its own, until the channel is active or the
 * tries run out. Connecting, refreshing and submitting each take the page's busy hold first.
 */
#include "features/channels/instagram_connect_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/widgets/app_context.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/session/session_state.h"
#include "core/timings.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/app_loading.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/close_sheet.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/persian_labels.h"
#include "core/widgets/routes.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/ui.h"
#include "features/channels/widgets/instagram_connect_walkthrough.h"

#include <QCoroTimer>
#include <array>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::channels {

namespace {

// Timer ticks that may read the channel after the browser opens. `resumeTries` limits the separate
// round of reads made on each return to the app.
constexpr int pollTries = 15;
constexpr int resumeTries = 6;

// The first Instagram record of a channel list, copied; none without one.
std::optional<Json> instagramOf(const Json& answer)
{
    // A `data` that is not a list counts as having no Instagram channel.
    const Json& list = json::field(answer, "data");
    if (!list.is_array())
        return std::nullopt;
    for (const Json& channel : list) {
        if (json::text(channel, "type") == QLatin1String("instagram"))
            return channel;
    }
    return std::nullopt;
}

// Only a JSON true counts. No channel, a missing flag, or a 1 or "true" in its place all read as
// not connected.
bool activeChannel(const std::optional<Json>& channel)
{
    return channel && json::field(*channel, "is_active") == true;
}

// The text form of a JSON value: a list as its items in brackets.
QString textForm(const Json& value)
{
    // ["messages", "comments"] becomes "[messages, comments]", and an empty list becomes "[]",
    // which is not an empty string.
    if (value.is_array()) {
        QStringList items;
        for (const Json& item : value)
            items << json::text(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return json::text(value);
}

} // namespace

// `channel` is what the caller already knows, so a connected account shows before any read ends.
// The view builders come before the signal connections and the final render(), which touch the
// widgets they make.
InstagramConnectPage::InstagramConnectPage(SessionState& session, std::optional<Json> channel, QWidget* parent)
    : AppPage(connectText(QStringLiteral("اتصال اینستاگرام"), QStringLiteral("Connect Instagram")), parent)
    , m_session(session)
    , m_channel(std::move(channel))
    , m_accessState(new PageState(this))
    , m_channelState(new PageState(this))
    , m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("instagramConnectPage"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(12);
    m_badge = ui::label({}, ui::TextStyle::labelLarge, content);
    m_badge->setObjectName(QStringLiteral("instagramStatusBadge"));
    column->addWidget(m_badge, 0, Qt::AlignLeading);
    buildConnected(column);
    m_loadingView = new AppLoading;
    column->addWidget(m_loadingView);
    buildWaitlist(column);
    buildConnectView(column);
    column->addStretch(1);
    setContent(scrollingBody(content));
    // The page's own state counts as loaded from the start: the loading view is chosen by body()
    // from `m_accessState`. The channel state starts the same way, since the channel, or its
    // absence, came in with the constructor.
    state().setContent();
    m_channelState->setContent();
    connect(m_poll, &QTimer::timeout, this, [this] { pollTick(); });
    // The one place where the three spinners stop. Coroutines that called showWorking() can
    // therefore leave by any co_return: the end of their hold clears the button. The spinners are
    // cleared before render(), because render() picks the labels from isBusy().
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        if (!busy) {
            for (QPushButton* button : {m_connect, m_refresh, m_submit})
                static_cast<ui::BusyButton*>(button)->setBusy(false);
        }
        render();
    });
    connect(m_accessState, &PageState::changed, this, [this] { render(); });
    // Once the store is let in, the owner comes back to this card: a way to look again.
    if (AppBar* bar = appBar()) {
        m_waitRefresh = ui::iconButton(QStringLiteral("refresh"), connectText(QStringLiteral("بروزرسانی"), QStringLiteral("Refresh")));
        m_waitRefresh->setObjectName(QStringLiteral("instagramWaitlistRefresh"));
        bar->addActionWidget(m_waitRefresh);
        connect(m_waitRefresh, &QToolButton::clicked, this, [this] { reload(LoadMode::quiet); });
    }
    // Fires each time the application becomes active; appResumed() ignores it unless a connect
    // attempt is being waited for.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            appResumed();
    });
    launch(this, loadAccess(true), {.context = QStringLiteral("Instagram access")});
    render();
}

InstagramConnectPage::~InstagramConnectPage() = default;

QString InstagramConnectPage::connectText(const QString& fa, const QString& en)
{
    return AppLocalizations::current().pick(fa, en);
}

bool InstagramConnectPage::isPolling() const
{
    return m_poll->isActive();
}

bool InstagramConnectPage::isConnected() const
{
    return activeChannel(m_channel);
}

// The order of the tests matters. An active channel wins even while access is still loading. After
// that the waitlist needs `gate_enabled` to be true and `can_connect` to be anything but true: a
// gate with no `can_connect` at all shows the waitlist, while a missing `m_access`, as after a
// failed first read, shows the connect view.
InstagramConnectPage::Body InstagramConnectPage::body() const
{
    if (isConnected())
        return Body::connected;
    if (m_accessState->isLoading())
        return Body::loading;
    const bool gate = m_access && json::field(*m_access, "gate_enabled") == true && json::field(*m_access, "can_connect") != true;
    return gate ? Body::waitlist : Body::connect;
}

// Redraws from `m_channel`, `m_access` and the busy state without changing them, so it can be
// called after any of them changes. The waitlist and connect widgets are updated even while hidden
// and are up to date when body() switches to them.
void InstagramConnectPage::render()
{
    const AppColors& colors = AppContext::of(this).colors();
    const bool connected = isConnected();
    const QColor hue = connected ? QColor(0x2e, 0x7d, 0x32) : QColor(0xc6, 0x28, 0x28);
    QColor fill = hue;
    fill.setAlphaF(0.1f);
    m_badge->setText(QStringLiteral("● ") + (connected ? QStringLiteral("وضعیت: متصل") : QStringLiteral("وضعیت: قطع اتصال")));
    // %1 stands in two places and one arg() fills both. Connected gives the color #2e7d32 over a
    // background of rgba(46,125,50,0.1).
    m_badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,0.1); border: 1px solid %1; border-radius: 12px; padding: 4px 12px; "
                                          "font-weight: bold; }")
                               .arg(hue.name())
                               .arg(fill.red())
                               .arg(fill.green())
                               .arg(fill.blue()));
    const Body shown = body();
    m_connectedView->setVisible(shown == Body::connected);
    m_loadingView->setVisible(shown == Body::loading);
    m_waitlistView->setVisible(shown == Body::waitlist);
    m_connectView->setVisible(shown == Body::connect);
    if (m_waitRefresh)
        m_waitRefresh->setVisible(shown == Body::waitlist);
    const bool busy = actions().isBusy();
    if (connected) {
        // Anything but an object is replaced by an empty one, so the reads below find nothing and
        // fall back: the name to "-", the webhook card to hidden.
        const Json config = json::field(*m_channel, "config").is_object() ? json::field(*m_channel, "config") : Json::object();
        const QString username = json::text(config, "instagram_username");
        m_username->setText(AppFormatters::handle(username.isEmpty() ? QStringLiteral("-") : username));
        const QString fields = textForm(json::field(config, "subscribed_fields"));
        bool show = true;
        bool good = false;
        // Three cases. Listed fields decide by whether their text contains "comments": "[messages,
        // comments]" is good, "[messages]" or "[]" gives the warning. With no field text,
        // `page_subscribed` being false asks for a reconnect. If neither says anything, the card
        // is hidden rather than guessing.
        if (!fields.isEmpty()) {
            good = fields.contains(QStringLiteral("comments"));
            // A Persian sentence opening with a Latin word still reads from the right.
            m_webhookTitle->setText(good ? connectText(ui::rtlSentence(QStringLiteral("Webhook شامل comments است")), QStringLiteral("Webhook includes comments"))
                                         : connectText(ui::rtlSentence(QStringLiteral("Webhook بدون comments")), QStringLiteral("Webhook is missing comments")));
            m_webhookSubtitle->setText(AppFormatters::leftToRight(fields));
        } else if (json::field(config, "page_subscribed") == false) {
            m_webhookTitle->setText(connectText(QStringLiteral("اشتراک webhook ثبت نشده"), QStringLiteral("Webhook subscription is not registered")));
            m_webhookSubtitle->setText(connectText(QStringLiteral("یک\u200Cبار قطع اتصال کنید و دوباره وصل شوید"), QStringLiteral("Disconnect once and connect again")));
        } else {
            show = false;
        }
        m_webhook->setVisible(show);
        m_webhookIcon->setPixmap(ui::buttonGlyph(good ? QStringLiteral("check_circle") : QStringLiteral("warning"), good ? colors.primary : colors.error,
                                                 layoutDirection())
                                     .pixmap(22, 22));
        // Buttons and routes are matched by position, so `m_tools` must follow this order, hold no
        // more than these four, and agree with `ids` in openTool(). A tool whose route is not
        // available is hidden.
        for (int i = 0; i < m_tools.size(); ++i)
            m_tools[i]->setVisible(Routes::has(std::array{RouteId::dmAutomation, RouteId::commentToDm, RouteId::selfServeCheckout,
                                                          RouteId::instagramEngage}[size_t(i)]));
        m_disconnect->setEnabled(!busy);
    }
    // Empty while access has not been read, which leads to the same line as an unknown status: not
    // on the waitlist yet.
    const QString status = m_access ? json::text(*m_access, "status") : QString();
    struct Line
    {
        QString text;
        QColor color;
    };
    const Line line = status == QLatin1String("pending")
                          ? Line{connectText(QStringLiteral("در صف انتظار انتشار — بعد از انتشار رسمی پیامک می\u200Cگیرید"),
                                      QStringLiteral("Waiting for launch — you will get an SMS after we go live")),
                                 colors.tertiary}
                      : status == QLatin1String("rejected")
                          ? Line{connectText(QStringLiteral("رد شده — مشخصات را اصلاح و دوباره بفرستید"), QStringLiteral("Rejected — fix the details and submit again")),
                                 colors.error}
                      : status == QLatin1String("approved") ? Line{connectText(QStringLiteral("ثبت شده"), QStringLiteral("Registered")), colors.primary}
                                                            : Line{connectText(QStringLiteral("هنوز در صف ثبت نشده"), QStringLiteral("Not on the waitlist yet")),
                                                                   colors.onSurfaceVariant};
    m_waitStatus->setText(line.text);
    m_waitStatus->setStyleSheet(QStringLiteral("color: %1;").arg(line.color.name()));
    m_waitSms->setVisible(status == QLatin1String("pending") || status == QLatin1String("approved"));
    // The admin's note is shown whatever the status is, and its label disappears when there is
    // none.
    const QString note = m_access ? json::text(*m_access, "admin_note") : QString();
    m_adminNote->setText(note);
    m_adminNote->setVisible(!note.isEmpty());
    auto* submit = static_cast<ui::BusyButton*>(m_submit);
    submit->setLabel(status == QLatin1String("pending") ? connectText(QStringLiteral("به\u200Cروزرسانی صف انتظار"), QStringLiteral("Update waitlist"))
                                                        : connectText(QStringLiteral("ثبت در صف انتظار"), QStringLiteral("Join waitlist")));
    submit->setEnabled(!busy);
    m_pageId->setEnabled(!busy);
    m_phone->setEnabled(!busy);
    auto* connectButton = static_cast<ui::BusyButton*>(m_connect);
    // The label follows the button's own spinner and not `busy`, so another action disables this
    // button without making it say "Opening…".
    connectButton->setLabel(connectButton->isBusy() ? connectText(QStringLiteral("در حال باز کردن…"), QStringLiteral("Opening…"))
                                                    : connectText(QStringLiteral("اتصال اینستاگرام"), QStringLiteral("Connect Instagram")));
    connectButton->setEnabled(!busy);
    auto* refresh = static_cast<ui::BusyButton*>(m_refresh);
    refresh->setLabel(refresh->isBusy() ? connectText(QStringLiteral("در حال بررسی…"), QStringLiteral("Checking…"))
                                        : connectText(QStringLiteral("بروزرسانی وضعیت اتصال"), QStringLiteral("Refresh connection status")));
    refresh->setEnabled(!busy);
}

// The spinner has to be on before render(), which reads isBusy() to choose the label. Call it only
// while holding the page's actions: the end of the hold is what turns the spinner off again.
void InstagramConnectPage::showWorking(QPushButton* button)
{
    static_cast<ui::BusyButton*>(button)->setBusy(true);
    render();
}

// Cleans an id or phone number that was typed or pasted. Persian digits (U+06F0 to U+06F9) and
// Arabic ones (U+0660 to U+0669) become ASCII by their distance from zero: U+06F9 is 9 past U+06F0
// and gives '9', so "۰۹۱۲" becomes "0912".
QString InstagramConnectPage::sanitizeWaitlistValue(const QString& text)
{
    // Zero-width characters, direction marks and the byte order mark: they cannot be seen in the
    // field but would be sent along with the value.
    static const QList<char16_t> invisible{0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2060, 0xFEFF};
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (invisible.contains(u))
            continue;
        if (u >= 0x06F0 && u <= 0x06F9)
            out += QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            out += QChar(u'0' + (u - 0x0660));
        else
            out += c;
    }
    // Trimmed last, since dropping an invisible mark can leave a space at the edge. Text made up
    // of nothing but such marks and spaces ends up empty, which submitAccessRequest() turns away.
    return out.trimmed();
}

// `showLoading` picks a loud read, used when the page opens, or a quiet one for later refreshes.
// An answer without a `data` object is stored as an empty object, which body() reads as having no
// gate.
OwnedTask<> InstagramConnectPage::loadAccess(bool showLoading)
{
    const bool applied = co_await m_accessState->load(
        showLoading ? LoadMode::loud : LoadMode::quiet, [this] { return m_session.api().get(QStringLiteral("/channels/instagram/access")); },
        [](const Json& answer) {
            const Json& data = json::field(answer, "data");
            return data.is_object() ? data : Json::object();
        },
        [this](Json&& access) {
            m_access = std::move(access);
            // The stored page id replaces the field's text whenever there is one. The phone is
            // only put into an empty field, so a typed number stays; it comes from
            // `contact_phone`, or from the user's own record when that is null.
            const QString pageId = json::text(json::field(*m_access, "instagram_user_id"));
            if (!pageId.isEmpty())
                m_pageId->setText(pageId);
            const Json& contact = json::field(*m_access, "contact_phone");
            const QString phone = contact.is_null() ? json::text(m_session.user(), "phone") : json::text(contact);
            if (!phone.isEmpty() && m_phone->text().isEmpty())
                m_phone->setText(phone);
        });
    // A read that was not applied but has no error either is passed over without a message.
    if (!applied && m_accessState->hasError())
        actions().tell(m_accessState->errorMessage());
    render();
}

// The mode is ignored: a page reload reads quietly, access first and then the channel. The refresh
// button stays disabled until both have ended.
OwnedTask<> InstagramConnectPage::load(LoadMode)
{
    if (m_waitRefresh)
        m_waitRefresh->setEnabled(false);
    co_await loadAccess(false);
    co_await refreshChannel(false);
    if (m_waitRefresh)
        m_waitRefresh->setEnabled(true);
}

// With `announce`, tells the user when the connection comes up. Callers that show a message of
// their own pass false.
OwnedTask<> InstagramConnectPage::refreshChannel(bool announce, LoadMode mode)
{
    // A failed read changes nothing and says nothing; only the latest read lands.
    co_await m_channelState->load(
        mode, [this] { return m_session.api().get(QStringLiteral("/channels")); }, [](const Json& answer) { return instagramOf(answer); },
        [this, announce](std::optional<Json>&& channel) {
            // Read when the answer lands, not when the request starts, and before `m_channel` is
            // replaced. Only the step from not connected to connected is announced: if a timer
            // read finds the channel active, a later read sees `before` as true and stays silent.
            const bool before = isConnected();
            m_channel = std::move(channel);
            // An active channel ends the watch whichever read found it, be it the timer, a return
            // to the app or a manual refresh.
            if (isConnected())
                endWatch();
            render();
            if (announce && isConnected() && !before)
                actions().tell(connectText(QStringLiteral("اتصال اینستاگرام برقرار شد"), QStringLiteral("Instagram is connected")));
        });
}

// The hold lasts until the coroutine ends, so a second press gets nothing while the link is
// fetched and opened. The watch starts only after the browser has opened; each failure on the way
// leaves without it.
OwnedTask<> InstagramConnectPage::connectOAuth()
{
    auto busy = actions().hold();
    if (!busy)
        co_return;
    showWorking(m_connect);
    QString link;
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/channels/instagram/connect-url"));
        link = json::text(json::field(answer, "data"), "url");
    } catch (const ApiException& failure) {
        actions().tell(failure.message());
        co_return;
    }
    const QUrl url(link);
    // Only http and https links go on to the browser. An empty, malformed or other link ends the
    // attempt here.
    if (link.isEmpty() || !url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        co_return;
    if (!co_await openExternalUrl(url)) {
        actions().tell(connectText(QStringLiteral("باز کردن صفحه اتصال ممکن نشد. دوباره تلاش کنید."), QStringLiteral("Could not open the connect page. Try again.")));
        co_return;
    }
    startWatch();
    actions().tell(connectText(QStringLiteral("بعد از تأیید دسترسی، به اپ برگردید؛ وضعیت اتصال خودکار بروزرسانی می\u200Cشود."),
                        QStringLiteral("After you grant access, return to the app. Connection status updates automatically.")));
}

// Starting again during a watch gives back the full 15 tries and restarts the timer's interval.
void InstagramConnectPage::startWatch()
{
    m_awaitingOAuth = true;
    m_pollTriesLeft = pollTries;
    m_poll->start(AppTimings::current().instagramConnectPoll);
}

void InstagramConnectPage::endWatch()
{
    m_awaitingOAuth = false;
    m_poll->stop();
}

void InstagramConnectPage::pollTick()
{
    // The watch ended while a tick was still due: the timer is stopped and no read is made.
    if (!m_awaitingOAuth) {
        m_poll->stop();
        return;
    }
    // One read in flight: a tick while the last one runs is skipped, not spent.
    if (m_channelState->isFetching())
        return;
    // Running out of tries keeps watching for a return to the app.
    if (--m_pollTriesLeft <= 0)
        m_poll->stop();
    // Still runs on the tick that used up the last try: counting down from 15, the fifteenth read
    // starts as the timer stops. `m_awaitingOAuth` stays true after that, so appResumed() keeps
    // working.
    launch(this, refreshChannel(true, LoadMode::background), {.context = QStringLiteral("Instagram connection watch")});
}

void InstagramConnectPage::appResumed()
{
    if (m_awaitingOAuth)
        launch(this, refreshAfterOAuth(), {.context = QStringLiteral("Instagram connection check")});
}

// The channel may turn active a little after the user is back, so it is read up to six times with
// a pause after each. If all six miss, endWatch() also stops the poll timer, and from then on the
// user has to refresh or connect again.
OwnedTask<> InstagramConnectPage::refreshAfterOAuth()
{
    for (int i = 0; i < resumeTries; ++i) {
        co_await refreshChannel(true);
        // Looks at the page's channel and not at this read's result, so a connection found by a
        // timer read during the wait ends the loop too.
        if (isConnected()) {
            m_awaitingOAuth = false;
            co_return;
        }
        co_await QCoro::sleepFor(AppTimings::current().instagramResumeRetry);
    }
    endWatch();
}

// The manual check. It reads the channel without `announce`, because the message at the end
// already covers a new connection and two would be shown otherwise.
OwnedTask<> InstagramConnectPage::refreshStatus()
{
    auto busy = actions().hold();
    if (!busy)
        co_return;
    showWorking(m_refresh);
    // Taken before the reads, to tell a fresh connection from one that was already there.
    const bool before = isConnected();
    auto channel = refreshChannel(false);
    auto access = loadAccess(false);
    // Both tasks are made before either is awaited, and both must finish before the outcome is
    // judged, so the message matches what the page shows.
    co_await std::move(channel);
    co_await std::move(access);
    const bool now = isConnected();
    actions().tell(!now ? connectText(QStringLiteral("هنوز متصل نیستید؛ اگر تازه وصل کرده\u200Cاید چند ثانیه بعد دوباره رفرش کنید"),
                               QStringLiteral("Not connected yet. If you just authorized, wait a few seconds and refresh."))
                   : before ? connectText(QStringLiteral("وضعیت اتصال بروزرسانی شد"), QStringLiteral("Connection status updated"))
                            : connectText(QStringLiteral("اتصال اینستاگرام برقرار شد"), QStringLiteral("Instagram is connected")));
}

// Both fields are checked after cleaning and before the hold is taken, so a missing value costs a
// message and never marks the page busy. The id is checked first, and only one message is shown at
// a time.
OwnedTask<> InstagramConnectPage::submitAccessRequest()
{
    const QString pageId = sanitizeWaitlistValue(m_pageId->text());
    if (pageId.isEmpty()) {
        actions().tell(QStringLiteral("آیدی پیج اینستاگرام را وارد کنید"));
        co_return;
    }
    const QString phone = sanitizeWaitlistValue(m_phone->text());
    if (phone.isEmpty()) {
        actions().tell(QStringLiteral("شماره موبایل را وارد کنید"));
        co_return;
    }
    auto busy = actions().hold();
    if (!busy)
        co_return;
    showWorking(m_submit);
    const Json body{{"instagram_user_id", pageId.toStdString()}, {"contact_phone", phone.toStdString()}};
    // The fields are not refilled from the answer: what was typed stays.
    co_await actions().run({.request = [this, body] { return m_session.api().post(QStringLiteral("/channels/instagram/access-request"), body); },
                            .successText = QStringLiteral("درخواست ارسال شد"),
                            .preferAnswerMessage = true,
                            .onSuccess =
                                [this](const Json& answer) {
                                    // The answer becomes the new `m_access`, so the status line
                                    // and the button's label change without another read, which is
                                    // why `reload` is false. The hold taken above is handed on to
                                    // run() as `busy`.
                                    const Json& data = json::field(answer, "data");
                                    m_access = data.is_object() ? data : Json::object();
                                    render();
                                },
                            .reload = false},
                           busy);
}

// Asks first, then deletes the channel on the server. `m_channel` is left alone, because on
// success the page closes.
OwnedTask<> InstagramConnectPage::disconnect()
{
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("instagramDisconnectDialog"),
                                                 connectText(QStringLiteral("قطع اتصال اینستاگرام"), QStringLiteral("Disconnect Instagram"))));
    dialog->addText(connectText(QStringLiteral("پیام\u200Cهای دایرکت دیگر در اینباکس نمی\u200Cآیند. ادامه می\u200Cدهید؟"),
                         QStringLiteral("Direct messages will stop arriving in the inbox. Continue?")));
    dialog->addConfirmActions(connectText(QStringLiteral("قطع اتصال"), QStringLiteral("Disconnect")));
    const bool confirmed = co_await dialog.exec() == QDialog::Accepted;
    if (!confirmed)
        co_return;
    const std::optional<Json> answer =
        co_await actions().run({.request = [this] { return m_session.api().del(QStringLiteral("/channels/instagram")); }, .reload = false});
    // No answer means the request did not go through: the page stays open and still shows the
    // account as connected.
    if (!answer)
        co_return;
    // Set before the page is popped, so it can already be read while the page closes. The true
    // handed to popPage() is the page's result for whoever opened it.
    m_disconnected = true;
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, QVariant(true));
}

// Shows the guide in a bottom sheet. Its connect button does not connect by itself: it closes the
// sheet with true, and connectOAuth() runs only after the sheet has returned that value.
OwnedTask<> InstagramConnectPage::openWalkthrough()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("walkthroughSheet"));
    auto* column = new QVBoxLayout(sheet);
    auto* header = new QHBoxLayout;
    header->addWidget(new AppIconView(QStringLiteral("help"), 22, AppContext::of(this).colors().primary));
    header->addWidget(ui::label(QStringLiteral("راهنمای تصویری اتصال به اینستاگرام"), ui::TextStyle::titleMedium, sheet), 1);
    QToolButton* close = ui::iconButton(QStringLiteral("close"), QStringLiteral("بستن"), sheet);
    close->setObjectName(QStringLiteral("walkthroughClose"));
    connect(close, &QToolButton::clicked, sheet, [close] { closeSheet(close); });
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(ui::divider(sheet));
    // Left empty when the page is already busy, so the guide is given no connect action then.
    std::function<void()> onConnect;
    if (!actions().isBusy()) {
        onConnect = [sheet] {
            closeSheet(sheet, true);
        };
    }
    auto* walkthrough = new InstagramConnectWalkthrough(onConnect, sheet);
    column->addWidget(scrollingBody(walkthrough, 900), 1);
    // The guide is Persian in either language: it reads right to left in either.
    ui::rightToLeft(sheet);
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
        const Qt::Alignment at = label->alignment();
        // Labels fixed to the absolute left would ignore the sheet's new direction, so they are
        // moved to the right by hand; others follow the layout direction by themselves. The
        // horizontal mask also contains AlignAbsolute, so the flag is cleared with the rest and
        // has to be added again. The vertical part is kept.
        if ((at & Qt::AlignAbsolute) && (at & Qt::AlignLeft))
            label->setAlignment((at & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight | Qt::AlignAbsolute);
    }
    const QVariant chosen = co_await showBottomSheet(this, sheet, BottomSheet::Options{.maxHeightFactor = 0.92, .dragHandle = true});
    if (chosen.toBool())
        co_await connectOAuth();
}

// `index` is a position from 0 to 3 in `ids`, which must keep the same order as the list in
// render(): there it decides which button shows, here which page opens.
OwnedTask<> InstagramConnectPage::openTool(int index)
{
    static const RouteId ids[] = {RouteId::dmAutomation, RouteId::commentToDm, RouteId::selfServeCheckout, RouteId::instagramEngage};
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    co_await Routes::open(ids[index], std::move(args));
}

} // namespace orvanta::channels
