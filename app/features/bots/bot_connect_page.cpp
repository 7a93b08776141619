/*
 * Connects a Telegram or Bale bot to the shop by its token, shows the connected bot's name and
 * webhook, and disconnects it again. One page serves both bots: copyOf() supplies the words and
 * the channel type, which is also the last part of the request path. m_channel holds the channel
 * record, and render() picks one of two prebuilt views from it. Connecting sends the token through
 * the form and builds a new record from the reply; disconnecting asks for confirmation first.
 * After either succeeds, the page closes and reports a change to whoever opened it.
 */
#include "features/bots/bot_connect_page.h"

#include "config/app_config.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/utils/open_external_url.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/progress_ring.h"
#include "core/widgets/ui.h"
#include "features/bots/bot_guides.h"
#include "features/bots/bot_page.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

// Names the field in the form and matches the name in the request body, so a field error for
// "bot_token" finds the token field.
const QString tokenKey = QStringLiteral("bot_token");
const QString connectLabel = QStringLiteral("اتصال و تنظیم Webhook");
const QString connectingLabel = QStringLiteral("در حال اتصال…");

// What differs between the Telegram page and the Bale page.
struct ConnectCopy
{
    QString type;
    QString title;
    QString notConnected;
    QString botMakerLabel;
    QString botMakerPath;
    QString botMakerFailed;
    QString tokenLabel;
    QString tokenHelp;
    QString tokenHint;
    QString disconnectTitle;
};

// Both sets are built once, on first use, and live until the program ends, so callers may keep the
// reference. The strings are matched to the struct by position: a new member in ConnectCopy needs
// an entry at the same place in both lists.
const ConnectCopy& copyOf(Bot bot)
{
    static const ConnectCopy telegram{
        QStringLiteral("telegram"),
        QStringLiteral("اتصال بات تلگرام"),
        QStringLiteral("برای دریافت پیام\u200Cها، توکن بات را از BotFather بگیرید و وصل کنید."),
        QStringLiteral("باز کردن ") + AppFormatters::handle(QStringLiteral("BotFather")) + QStringLiteral(" در تلگرام"),
        QStringLiteral("/BotFather"),
        QStringLiteral("باز کردن تلگرام ممکن نشد — ") + AppFormatters::handle(QStringLiteral("BotFather"))
            + QStringLiteral(" را در تلگرام جستجو کنید."),
        QStringLiteral("توکن بات (Bot Token)"),
        QStringLiteral("توکنی که BotFather بعد از ساخت ربات به شما می\u200Cدهد"),
        QStringLiteral("۱۲۳۴۵۶۷۸۹۰:AAH-kLmNoPqRs…"),
        QStringLiteral("قطع اتصال تلگرام"),
    };
    static const ConnectCopy bale{
        QStringLiteral("bale"),
        QStringLiteral("اتصال بات بله"),
        QStringLiteral("توکن بات بله را وارد کنید تا وب\u200Cهوک تنظیم شود."),
        QStringLiteral("باز کردن ربات\u200Cساز بله"),
        QStringLiteral("/bot"),
        QStringLiteral("باز کردن بله ممکن نشد — ربات\u200Cساز بله را در اپ جستجو کنید."),
        QStringLiteral("توکن بات بله"),
        QStringLiteral("توکنی که پنل بات بله در اختیار شما می\u200Cگذارد"),
        QStringLiteral("توکن ربات…"),
        QStringLiteral("قطع اتصال بله"),
    };
    // Any value other than Bot::telegram gets the Bale words.
    return bot == Bot::telegram ? telegram : bale;
}

// A refusal or failure never carries the token back to the screen or a log.
ApiException withoutToken(const ApiException& failure, const QString& token)
{
    if (token.isEmpty() || !failure.message().contains(token))
        return failure;
    // Works on a copy of the message. With the token "abc", the text "abc is not valid" becomes "…
    // is not valid".
    QString message = failure.message();
    message.replace(token, QStringLiteral("…"));
    // The status code and the unknown-outcome flag are carried over, so code that decides by them
    // treats the new exception like the first one.
    ApiException scrubbed(message, failure.statusCode(), failure.outcomeUnknown());
    QList<ApiException::FieldError> fields;
    // The pair is taken by value, so replacing inside reason leaves the failure passed in
    // unchanged.
    for (auto [key, reason] : failure.fieldErrors())
        fields.append({key, reason.replace(token, QStringLiteral("…"))});
    scrubbed.setFieldErrors(std::move(fields));
    return scrubbed;
}

// The path and the token are parameters by value, which puts them in the coroutine's frame;
// references could dangle while the request is under way.
QCoro::Task<Json> putToken(ApiClient& api, QString path, QString token)
{
    // Carries the cleaned copy out of the catch block, so that it is thrown after the handler has
    // ended and not from inside it.
    std::optional<ApiException> failure;
    try {
        Json body = Json::object();
        body["bot_token"] = token.toStdString();
        co_return co_await api.put(path, std::move(body));
    } catch (const ApiException& e) {
        failure = withoutToken(e, token);
    }
    // Reached only by way of the catch block, since success returns from the try; failure
    // therefore holds a value here.
    throw *failure;
}

// An icon, a value and its caption under it.
QWidget* connectInfoLine(const QString& icon, QLabel* value, const QString& caption, QWidget* trailing, QWidget* parent)
{
    // The caller makes the value label and the trailing widget; adding them to this row's layout
    // makes the row their parent. A null trailing widget means a line without a button.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new AppIconView(icon, 24), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(value);
    text->addWidget(ui::mutedLabel(caption, ui::TextStyle::bodySmall, row));
    layout->addLayout(text, 1);
    if (trailing)
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// Without a channel the record is a null Json. The order matters: buildContent() creates the token
// field and the connect button, which the form binding and the busy handler below use.
BotConnectPage::BotConnectPage(SessionState& session, Bot bot, std::optional<Json> channel)
    : AppPage(copyOf(bot).title)
    , m_session(session)
    , m_bot(bot)
    , m_channel(channel.value_or(Json()))
    , m_form(new EditSession(this))
{
    setObjectName(bot == Bot::telegram ? QStringLiteral("telegramConnectPage") : QStringLiteral("baleConnectPage"));
    setContent(form_ui::scrollingBody(buildContent(), QStringLiteral("connectScroll")));
    m_form->bind(tokenKey, m_token);
    // The form's starting value is an empty token. A stored token is not shown, and load() does
    // not put one into the field.
    m_form->setLoaded(Json{{tokenKey.toStdString(), ""}});
    // Any action that makes the page busy changes the button, disconnecting too, but then the
    // button sits in the view that is hidden.
    connect(&actions(), &PageActions::busyChanged, this, [this](bool busy) {
        m_connect->setText(busy ? connectingLabel : connectLabel);
        m_connectRing->setVisible(busy);
    });
    reload();
}

BotConnectPage::~BotConnectPage() = default;

bool BotConnectPage::isConnected() const
{
    // Compared with the JSON value true itself, so 1 or the string "true" does not count as
    // connected.
    return json::field(m_channel, "is_active") == Json(true);
}

QString BotConnectPage::normalizedToken(const QString& typed)
{
    // Spaces and line breaks around the token are dropped and the digits turned into English ones,
    // so ۱۲۳ is sent as 123. This is applied when connecting; the field keeps what was typed.
    return AppFormatters::toEnDigits(typed.trimmed());
}

// Both views are built whatever the state, and render() shows one of them. That way the token
// field and the connect button exist even when the page opens on a connected bot.
QWidget* BotConnectPage::buildContent()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(ui::label(QStringLiteral("وضعیت اتصال"), ui::TextStyle::titleMedium, column));
    m_statusLine = ui::mutedLabel({}, ui::TextStyle::bodyMedium, column);
    m_statusLine->setObjectName(QStringLiteral("statusLine"));
    layout->addWidget(m_statusLine);
    m_connectedView = buildConnected();
    m_notConnectedView = buildNotConnected();
    layout->addWidget(m_connectedView);
    layout->addWidget(m_notConnectedView);
    return column;
}

QWidget* BotConnectPage::buildConnected()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("connectedView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(14);
    m_username = ui::label({}, ui::TextStyle::titleSmall, view);
    m_username->setObjectName(QStringLiteral("botUsername"));
    // A bot's username reads from left to right, also on a right-to-left page.
    m_username->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(connectInfoLine(QStringLiteral("smart_toy"), m_username, QStringLiteral("نام کاربری بات"), nullptr, view));

    m_webhook = ui::label({}, ui::TextStyle::bodyMedium, view);
    m_webhook->setObjectName(QStringLiteral("webhookUrl"));
    // Lets the user select part of the address, next to the button that copies all of it.
    m_webhook->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_webhook->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    m_copyWebhook = ui::iconButton(QStringLiteral("content_copy"), QStringLiteral("کپی"), view);
    m_copyWebhook->setObjectName(QStringLiteral("copyWebhook"));
    connect(m_copyWebhook, &QToolButton::clicked, this, [this] { copyWebhook(); });
    layout->addWidget(connectInfoLine(QStringLiteral("link"), m_webhook, QStringLiteral("آدرس وب\u200Cهوک"), m_copyWebhook, view));

    m_disconnect = ui::button(QStringLiteral("قطع اتصال"), ui::ButtonKind::outlined, QStringLiteral("link_off"), view);
    m_disconnect->setObjectName(QStringLiteral("disconnectButton"));
    actions().guard(m_disconnect);
    connect(m_disconnect, &QPushButton::clicked, this, [this] { disconnectBot(); });
    auto* row = new QHBoxLayout;
    row->addWidget(m_disconnect);
    row->addStretch(1);
    layout->addLayout(row);
    return view;
}

// Lays out the steps in the order the user takes them: the guide, the link to the bot maker, the
// token and the connect button. The guide and the paste button depend on the bot.
QWidget* BotConnectPage::buildNotConnected()
{
    const ConnectCopy& copy = copyOf(m_bot);
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("notConnectedView"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(14);
    m_guide = m_bot == Bot::telegram ? telegramBotGuide(view) : baleBotGuide(view);
    layout->addWidget(m_guide);

    m_botMaker = ui::button(copy.botMakerLabel, ui::ButtonKind::outlined, QStringLiteral("open_in_new"), view);
    m_botMaker->setObjectName(QStringLiteral("botMakerButton"));
    actions().guard(m_botMaker);
    connect(m_botMaker, &QPushButton::clicked, this, [this] { openBotMaker(); });
    auto* makerRow = new QHBoxLayout;
    makerRow->addWidget(m_botMaker);
    makerRow->addStretch(1);
    layout->addLayout(makerRow);

    layout->addWidget(ui::label(QStringLiteral("اتصال به اروانتا"), ui::TextStyle::titleMedium, view));

    // The token field: its column holds the field directly, so a refusal of
    // "bot_token" shows under it.
    auto* tokenBox = new QWidget(view);
    auto* tokenColumn = new QVBoxLayout(tokenBox);
    tokenColumn->setContentsMargins(0, 0, 0, 0);
    tokenColumn->setSpacing(4);
    tokenColumn->addWidget(ui::fieldLabel(copy.tokenLabel, tokenBox));
    m_token = new QLineEdit(tokenBox);
    m_token->setObjectName(QStringLiteral("tokenField"));
    // Hides the typed characters, as the token gives control over the bot.
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setLayoutDirection(Qt::LeftToRight);
    m_token->setPlaceholderText(copy.tokenHint);
    // Asks on-screen keyboards not to remember, predict or capitalise the text; a changed letter
    // would make a different token.
    m_token->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    actions().guard(m_token);
    if (m_bot == Bot::telegram) {
        m_paste = ui::iconButton(QStringLiteral("content_paste"), QStringLiteral("چسباندن توکن از کلیپ\u200Cبورد"), tokenBox);
        m_paste->setObjectName(QStringLiteral("pasteToken"));
        actions().guard(m_paste);
        connect(m_paste, &QToolButton::clicked, this, [this] { pasteToken(); });
        // The field stays the column's item, so a refusal lands right under it.
        auto* pasteRow = new QHBoxLayout(m_token);
        pasteRow->setContentsMargins(0, 0, 4, 0);
        pasteRow->addStretch(1);
        pasteRow->addWidget(m_paste);
        // Keeps the text from running under the paste button. The field is laid out from left to
        // right, so the stretch pushes the button to the right edge, where this margin is.
        m_token->setTextMargins(0, 0, 36, 0);
    }
    tokenColumn->addWidget(m_token);
    tokenColumn->addWidget(ui::mutedLabel(copy.tokenHelp, ui::TextStyle::bodySmall, tokenBox));
    layout->addWidget(tokenBox);
    // Return takes the same path as the button but does not go through it, which is one reason why
    // runConnect() checks for a running action itself.
    connect(m_token, &QLineEdit::returnPressed, this, [this] { connectBot(); });

    m_connect = ui::button(connectLabel, ui::ButtonKind::filled, QStringLiteral("link"), view);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    actions().guard(m_connect);
    connect(m_connect, &QPushButton::clicked, this, [this] { connectBot(); });
    auto* ring = new ProgressRing(18, 2.5, m_connect);
    ring->setColor(Qt::white);
    // The ring lies inside the button, in a layout of the button's own. While hidden it takes part
    // in no layout, and the busy handler in the constructor shows it.
    auto* ringLayout = new QHBoxLayout(m_connect);
    ringLayout->setContentsMargins(12, 0, 12, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignVCenter);
    ringLayout->addStretch(1);
    ring->hide();
    m_connectRing = ring;
    auto* connectRow = new QHBoxLayout;
    connectRow->addWidget(m_connect);
    connectRow->addStretch(1);
    layout->addLayout(connectRow);
    return view;
}

OwnedTask<> BotConnectPage::load(LoadMode mode)
{
    // The first showing uses the record it was opened with; a later load
    // (after a write whose outcome is unknown, or F5) asks the backend.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        // Marks the content as ready without a request, so the page can show the given record at
        // once.
        state().setContent();
        co_return;
    }
    // Copied into a local so that the lambda below owns the string and does not need the page for
    // it.
    const QString type = copyOf(m_bot).type;
    co_await m_form->load(
        mode, [this] { return m_session.api().get(QStringLiteral("/channels")); }, {.list = true},
        [type](const Json& channels) {
            // Stays null when the list has no channel of this type, and that null then replaces
            // the old record.
            Json record;
            // The loop does not stop at a match, so the last of several records of the same type
            // counts. Entries that are not objects are passed over.
            for (const Json& item : channels) {
                if (item.is_object() && json::field(item, "type") == Json(type.toStdString()))
                    record = item;
            }
            return record;
        },
        [this](Json&& record) { m_channel = std::move(record); });
}

// Draws everything from m_channel. The two visibilities are opposites, so exactly one view is
// switched on.
void BotConnectPage::render()
{
    const bool connected = isConnected();
    m_statusLine->setText(connected ? QStringLiteral("بات متصل است و وب\u200Cهوک فعال می\u200Cباشد.") : copyOf(m_bot).notConnected);
    m_connectedView->setVisible(connected);
    m_notConnectedView->setVisible(!connected);
    const Json config = json::field(m_channel, "config");
    const QString username = json::text(config, "bot_username");
    m_username->setText(AppFormatters::handle(username.isEmpty() ? QStringLiteral("-") : username));
    // An empty address shows as "-", so the label is not a source for the real value;
    // copyWebhook() reads the record instead.
    const QString webhook = json::text(config, "webhook_url");
    m_webhook->setText(webhook.isEmpty() ? QStringLiteral("-") : webhook);
    // Selectable text takes its side from what it holds: an address would
    // sit at the far left of a Persian page, away from its caption.
    m_webhook->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (m_webhook->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
}

void BotConnectPage::connectBot()
{
    launch(this, runConnect(), {.context = QStringLiteral("connect the bot")});
}

// Checks the token, sends it, turns the reply into a channel record and closes the page. Each
// early return leaves the page open.
OwnedTask<> BotConnectPage::runConnect()
{
    if (actions().isBusy())
        co_return;
    const QString token = normalizedToken(m_token->text());
    // Counted after trimming, so spaces do not help: 19 characters are turned down here without a
    // request, 20 go to the backend.
    if (token.size() < 20) {
        actions().tell(QStringLiteral("توکن بات معتبر نیست"));
        co_return;
    }
    ApiClient& api = m_session.api();
    const QString path = QStringLiteral("/channels/") + copyOf(m_bot).type;
    // Filled by the stored callback through a reference. The variable lives in this coroutine's
    // frame, which stays alive while the save is awaited.
    Json reply;
    // The request ignores the values the form passes in and sends the captured token, because the
    // form holds the text as typed and not the normalized one.
    const bool connected = co_await m_form->save(
        {.request = [&api, path, token](const Json&) { return putToken(api, path, token); },
         // The field is emptied once the token is with the backend.
         .stored = [&reply](const Json& answer) {
             reply = answer;
             return Json{{tokenKey.toStdString(), ""}};
         },
         .successText = QStringLiteral("متصل شد")});
    if (!connected)
        co_return;
    // The reply is put into the shape of a record from the channel list, with the name and address
    // under "config", as render() and copyWebhook() look for them there.
    const Json data = json::field(reply, "data");
    Json config = Json::object();
    config["bot_username"] = json::field(data, "bot_username");
    config["webhook_url"] = json::field(data, "webhook_url");
    m_channel = Json{{"type", copyOf(m_bot).type.toStdString()},
                     {"is_active", json::field(data, "is_active") == Json(true)},
                     {"config", std::move(config)}};
    // Comes after m_channel is set, so the page already holds the new state when it is taken off.
    close(true);
}

void BotConnectPage::disconnectBot()
{
    launch(this, runDisconnect(), {.context = QStringLiteral("disconnect the bot")});
}

// The confirmation comes before the request, so cancelling the dialog changes nothing. m_channel
// is left as it was, since the page closes on success.
OwnedTask<> BotConnectPage::runDisconnect()
{
    if (actions().isBusy())
        co_return;
    const bool confirmed = co_await confirmInPersian(this, QStringLiteral("disconnectDialog"), copyOf(m_bot).disconnectTitle,
                                                     QStringLiteral("وب\u200Cهوک حذف و اتصال بات قطع می\u200Cشود. ادامه می\u200Cدهید؟"),
                                                     QStringLiteral("قطع اتصال"));
    if (!confirmed)
        co_return;
    ApiClient& api = m_session.api();
    const QString path = QStringLiteral("/channels/") + copyOf(m_bot).type;
    // No reload is asked for because a successful delete closes the page.
    const std::optional<Json> answer
        = co_await actions().run({.request = [&api, path] { return api.del(path); }, .reload = false});
    // An empty optional means that the delete did not succeed; the page then stays open.
    if (answer)
        close(true);
}

// Replaces whatever the field holds. A clipboard that is empty or has only spaces leaves the field
// alone and gives no message. Digits are not converted here but when connecting.
void BotConnectPage::pasteToken()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty())
        return;
    m_token->setText(text);
    actions().tell(QStringLiteral("توکن از کلیپ\u200Cبورد جای\u200Cگذاری شد"));
}

void BotConnectPage::openBotMaker()
{
    launch(this, runOpenBotMaker(), {.context = QStringLiteral("open the bot maker")});
}

OwnedTask<> BotConnectPage::runOpenBotMaker()
{
    const QString host = m_bot == Bot::telegram ? AppConfig::telegramLinkHost() : AppConfig::baleLinkHost();
    QUrl url(host + copyOf(m_bot).botMakerPath);
    url.setScheme(QStringLiteral("https"));
    // When the link cannot be opened, the user is told to search for the bot maker by hand.
    if (!co_await openExternalUrl(url))
        actions().tell(copyOf(m_bot).botMakerFailed);
}

void BotConnectPage::copyWebhook()
{
    // Taken from the record and not from the label, which may hold just "-". Without an address
    // the clipboard keeps its content.
    const QString webhook = json::text(json::field(m_channel, "config"), "webhook_url");
    if (webhook.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(webhook);
    actions().tell(QStringLiteral("کپی شد"));
}

// Passes changed to the navigator as the page's result. Without a navigator around the page
// nothing happens.
void BotConnectPage::close(bool changed)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popPage(this, changed);
}

} // namespace orvanta::bots
