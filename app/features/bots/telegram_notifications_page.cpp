/*
 * Edits who is told about a shop's events, through which bot, and which events count. valuesOf()
 * flattens the stored section into form values and bodyOf() builds the request body from them; the
 * base page gets both. saveRequest() checks the body before it goes out and works out from the
 * answer what the form holds next. refreshSender() derives the texts, the visible parts and the
 * enabled event switches from the form and the controls, so it runs after whatever may change
 * these. Removing the stored token is a request of its own, outside the form's save, and updates
 * just the values of the sender.
 */
#include "features/bots/telegram_notifications_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/session/session_state.h"
#include "core/widgets/confirm_dialog.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/ui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <memory>

namespace orvanta::bots {

namespace {

// Names of the form's values. valuesOf() and bodyOf() spell the backend's names out as literals,
// so changing one of these does not change what is sent.
const QString enabledKey = QStringLiteral("enabled");
const QString adminKey = QStringLiteral("admin_chat_id");
const QString modeKey = QStringLiteral("bot_mode");
const QString tokenKey = QStringLiteral("bot_token");
// This key and the three below are filled from the backend's section and have no input control;
// bodyOf() leaves them out.
const QString hasTokenKey = QStringLiteral("has_custom_bot_token");
const QString botNameKey = QStringLiteral("bot_username");
const QString storeBotKey = QStringLiteral("store_bot_username");
const QString storeBotOnKey = QStringLiteral("store_bot_connected");

// One event switch: the backend's name for it, the title and a second line. The texts are UTF-8
// literals, hence the fromUtf8() where the row is built.
struct Event
{
    const char* key;
    const char* label;
    const char* line;
};
// buildContent(), valuesOf() and bodyOf() all loop over this table, so a new entry gets its
// switch, its form value and its place in the body without further code.
const Event events[] = {
    {"new_order", "سفارش جدید", ""},
    {"wallet_topup", "درخواست شارژ کیف پول", ""},
    {"shetab_wallet", "شارژ خودکار شتاب", ""},
    {"support_ticket", "تیکت پشتیبانی", ""},
    {"sms_low_balance", "کمبود موجودی کیف پول", "وقتی موجودی پیامک از آستانه پلتفرم کمتر شود"},
};

// The prefix keeps events apart from the section's own keys in the flat form values: "new_order"
// is held as "event_new_order", while the body uses the bare name.
QString eventKey(const char* key)
{
    return QStringLiteral("event_") + QLatin1String(key);
}

// What the admin id field keeps of an edit: Persian and Arabic digits as
// ASCII, then only the runs of an optional minus and digits.
QString adminIdOf(const QString& typed)
{
    // The pattern also matches nothing at all, which adds nothing: "12a-3" gives "12", an empty
    // match and "-3", kept as "12-3". A lone minus stays, so that a negative id can be typed; the
    // check in saveRequest() refuses what is no whole number.
    static const QRegularExpression runs(QStringLiteral("-?[0-9]*"));
    QString kept;
    for (const QRegularExpressionMatch& m : runs.globalMatch(AppFormatters::toEnDigits(typed)))
        kept += m.captured();
    return kept;
}

} // namespace

TelegramNotificationsPage::TelegramNotificationsPage(SessionState& session, bool bale)
    : BotSectionPage(session, bale, QStringLiteral("اعلان\u200Cها"), QStringLiteral("botNotificationsPage"),
                     QStringLiteral("notifications"), &valuesOf, &bodyOf)
{
    // Built before the connections, because refreshSender() uses the widgets and the form keys
    // that are set up there.
    QWidget* column = buildContent();
    connect(&form(), &EditSession::changed, this, [this] { refreshSender(); });
    connect(&form(), &EditSession::edited, this, [this] { refreshSender(); });
    setBody(column, QStringLiteral("notificationsScroll"));
}

TelegramNotificationsPage::~TelegramNotificationsPage() = default;

QWidget* TelegramNotificationsPage::buildContent()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    const QString messenger = isBale() ? QStringLiteral("بله") : QStringLiteral("تلگرام");

    const form_ui::SwitchRow enabled = form_ui::switchRow(
        QStringLiteral("فعال\u200Cسازی اعلان ") + messenger,
        QStringLiteral("سفارش و شارژ با دکمه تأیید (همراه مبلغ) یا رد در ") + messenger, QStringLiteral("notificationsEnabled"),
        column);
    m_enabled = enabled.check;
    layout->addWidget(enabled.widget);
    form().bind(enabledKey, m_enabled);
    guard(m_enabled);

    layout->addWidget(form_ui::heading(QStringLiteral("گیرنده اعلان"), column));
    const QString guide
        = AppFormatters::isolateLeftToRightRuns(isBale() ? QStringLiteral("۱) ربات اعلان بله را یکبار با /start باز کنید.\n"
                                    "۲) در اروانتا به مشتریان بروید، همان کاربر بلهٔ مدیر را باز کنید و «شناسه» را کپی کنید.\n"
                                    "۳) همان عدد را اینجا ذخیره کنید.")
                   : QStringLiteral("۱) ربات اعلان را یکبار با /start باز کنید.\n"
                                    "۲) به @userinfobot یا @getmyid_bot پیام بدهید و Chat ID را کپی کنید.\n"
                                    "۳) همان عدد را اینجا ذخیره کنید."));
    const form_ui::LineField admin = form_ui::lineField(
        isBale() ? QStringLiteral("آیدی عددی چت مدیر در بله") : QStringLiteral("آیدی عددی تلگرام مدیر"), adminKey,
        {.note = guide, .leftToRight = true, .maxLength = 24}, column);
    m_adminId = admin.edit;
    m_adminId->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited comes from the user's edits and not from setText(), so the correction below does
    // not call this handler again. Loaded ids do not pass through here, which is why bodyOf()
    // converts digits once more.
    connect(m_adminId, &QLineEdit::textEdited, this, [this](const QString& typed) {
        const QString kept = adminIdOf(typed);
        if (kept != typed) {
            // Taken before setText(), which moves the cursor to the end. Typing "x" in the middle
            // of "1234" gives "12x34" with the cursor at 3; one character is dropped, so it
            // returns to 2. Characters dropped behind the cursor count too, hence the floor of 0.
            const int cursor = m_adminId->cursorPosition() - (typed.size() - kept.size());
            m_adminId->setText(kept);
            m_adminId->setCursorPosition(qMax(0, cursor));
        }
    });
    form().bind(adminKey, m_adminId);
    guard(m_adminId);
    layout->addWidget(admin.widget);

    layout->addWidget(form_ui::heading(QStringLiteral("ربات ارسال\u200Cکننده"), column));
    layout->addWidget(form_ui::muted(
        QStringLiteral("می\u200Cتوانید از همان ربات فروشگاه استفاده کنید یا ربات جداگانه\u200Cای فقط برای اعلان بسازید."), column));
    // Each radio button sits in a box of its own, and Qt makes radio buttons exclusive by
    // themselves only among children of one parent. The group joins the two.
    auto* group = new QButtonGroup(this);
    // Returns the button and hands the label under it back through the reference, so one call
    // fills both members. The references it captures are good only inside this method.
    auto radio = [&](const QString& title, const QString& name, QLabel*& line) {
        auto* box = new QWidget(column);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(2);
        auto* button = new QRadioButton(title, box);
        button->setObjectName(name);
        group->addButton(button);
        guard(button);
        boxLayout->addWidget(button);
        line = form_ui::muted({}, box);
        line->setObjectName(name + QStringLiteral("Line"));
        line->setContentsMargins(24, 0, 24, 0);
        boxLayout->addWidget(line);
        layout->addWidget(box);
        return button;
    };
    m_storeBot = radio(QStringLiteral("ربات فروشگاه"), QStringLiteral("storeBotChoice"), m_storeBotLine);
    m_customBot = radio(QStringLiteral("ربات جداگانه برای اعلان\u200Cها"), QStringLiteral("customBotChoice"), m_customBotLine);
    // The two buttons act as one value. Reading gives "custom" or "store"; writing anything but
    // "custom" selects the shop's bot, so a choice is always made.
    form().bind(modeKey, EditSession::Binding{m_storeBot->parentWidget(),
                                              [this] { return Json(m_customBot->isChecked() ? "custom" : "store"); },
                                              [this](const Json& mode) {
                                                  (mode == Json("custom") ? m_customBot : m_storeBot)->setChecked(true);
                                              }});
    for (QRadioButton* button : {m_storeBot, m_customBot}) {
        // clicked is not emitted by setChecked(), so a mode written by the form is not noted as an
        // edit of the user.
        connect(button, &QRadioButton::clicked, this, [this] {
            form().noteEdited(modeKey);
            refreshSender();
        });
    }
    // Values without a control, held in the form so that refreshSender() and the check of a save
    // can read them.
    for (const QString& key : {hasTokenKey, botNameKey, storeBotKey, storeBotOnKey})
        form().bindValue(key);

    m_tokenPart = new QWidget(column);
    m_tokenPart->setObjectName(QStringLiteral("tokenPart"));
    auto* tokenLayout = new QVBoxLayout(m_tokenPart);
    tokenLayout->setContentsMargins(0, 0, 0, 0);
    tokenLayout->setSpacing(6);
    m_tokenCaption = ui::fieldLabel({}, m_tokenPart);
    tokenLayout->addWidget(m_tokenCaption);
    m_token = new QLineEdit(m_tokenPart);
    m_token->setObjectName(QStringLiteral("botToken"));
    m_token->setEchoMode(QLineEdit::Password);
    m_token->setLayoutDirection(Qt::LeftToRight);
    m_token->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    form().bind(tokenKey, m_token);
    guard(m_token);
    tokenLayout->addWidget(m_token);
    m_tokenNote = form_ui::muted({}, m_tokenPart);
    tokenLayout->addWidget(m_tokenNote);
    m_clearToken = ui::button(QStringLiteral("حذف توکن ذخیره\u200Cشده"), ui::ButtonKind::text, QStringLiteral("delete"), m_tokenPart);
    m_clearToken->setObjectName(QStringLiteral("clearToken"));
    guard(m_clearToken);
    connect(m_clearToken, &QPushButton::clicked, this, [this] { clearCustomToken(); });
    auto* clearRow = new QHBoxLayout;
    clearRow->addWidget(m_clearToken);
    clearRow->addStretch(1);
    tokenLayout->addLayout(clearRow);
    tokenLayout->addWidget(form_ui::muted(
        QStringLiteral("رسیدها روی سرور ذخیره می\u200Cشوند و به ربات اعلان (حتی ربات جدا) هم ارسال می\u200Cگردند."), m_tokenPart));
    layout->addWidget(m_tokenPart);

    layout->addWidget(form_ui::heading(QStringLiteral("رویدادها"), column));
    layout->addWidget(form_ui::muted(QStringLiteral("بعداً می\u200Cتوانید انواع اعلان بیشتری به این لیست اضافه کنید."), column));
    for (const Event& event : events) {
        const form_ui::SwitchRow row
            = form_ui::switchRow(QString::fromUtf8(event.label), QString::fromUtf8(event.line), eventKey(event.key), column);
        layout->addWidget(row.widget);
        form().bind(eventKey(event.key), row.check);
        guard(row.check);
        // Kept so that refreshSender() can enable or disable all event switches along with the
        // main one.
        m_events.append(row.check);
    }
    // Off notices keep their events, shown but not to be changed.
    connect(m_enabled, &QCheckBox::toggled, this, [this] { refreshSender(); });
    // The event switches depend on two things, the main switch and the busy state, so a change of
    // either computes both again.
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshSender(); });
    refreshSender();
    return column;
}

void TelegramNotificationsPage::refreshSender()
{
    // Read through a const object, whose operator[] adds no missing key; the keys used below must
    // be bound before the first call.
    const Json values = form().values();
    const bool custom = m_customBot->isChecked();
    const bool hasToken = values[hasTokenKey.toStdString()] == Json(true);
    const QString storeName = json::text(values, storeBotKey.toUtf8().constData());
    // Three cases: not connected shows the fixed text, connected shows the bot's handle, and
    // connected without a name shows "-" in its place.
    m_storeBotLine->setText(values[storeBotOnKey.toStdString()] == Json(true)
                                ? AppFormatters::handle(storeName.isEmpty() ? QStringLiteral("-") : storeName)
                                : QStringLiteral("بات فروشگاه هنوز وصل نیست"));
    const QString botName = json::text(values, botNameKey.toUtf8().constData());
    m_customBotLine->setText(hasToken ? QStringLiteral("ذخیره شده") + (botName.isEmpty() ? QString() : QStringLiteral(" · ") + AppFormatters::handle(botName))
                                      : QStringLiteral("توکن BotFather را وارد کنید"));
    // Hides the field without emptying it: a token typed before switching to the shop's bot is
    // still there on switching back, and bodyOf() leaves it out meanwhile.
    m_tokenPart->setVisible(custom);
    m_tokenCaption->setText(hasToken ? QStringLiteral("توکن جدید (اختیاری)") : QStringLiteral("توکن ربات اعلان"));
    m_tokenNote->setText(hasToken ? QStringLiteral("برای عوض کردن توکن، مقدار جدید را وارد کنید")
                         : isBale() ? QStringLiteral("از BotFather بله یک ربات جدید بسازید و توکن را اینجا بگذارید")
                                    : QStringLiteral("از ") + AppFormatters::handle(QStringLiteral("BotFather"))
                                          + QStringLiteral(" یک ربات جدید بسازید و توکن را اینجا بگذارید"));
    m_clearToken->setVisible(hasToken);
    const bool busy = actions().isBusy();
    // Only the enabled state changes, not the check marks. as_const keeps the loop from detaching
    // the Qt container.
    for (QCheckBox* event : std::as_const(m_events))
        event->setEnabled(m_enabled->isChecked() && !busy);
}

Json TelegramNotificationsPage::valuesOf(const Json& section)
{
    Json values = Json::object();
    values[enabledKey.toStdString()] = bot_value::onlyTrue(json::field(section, "enabled"));
    values[adminKey.toStdString()] = bot_value::textOr(json::field(section, "admin_chat_id"), {}).toStdString();
    // An unknown or missing mode reads as "store", so the form knows just two values.
    values[modeKey.toStdString()] = bot_value::textOr(json::field(section, "bot_mode"), {}) == QLatin1String("custom") ? "custom" : "store";
    // The section tells whether a token is stored, not what it is, so the field starts empty and
    // "has_custom_bot_token" stands for the stored one.
    values[tokenKey.toStdString()] = "";
    values[hasTokenKey.toStdString()] = bot_value::onlyTrue(json::field(section, "has_custom_bot_token"));
    values[botNameKey.toStdString()] = bot_value::textOr(json::field(section, "bot_username"), {}).toStdString();
    values[storeBotKey.toStdString()] = bot_value::textOr(json::field(section, "store_bot_username"), {}).toStdString();
    values[storeBotOnKey.toStdString()] = bot_value::onlyTrue(json::field(section, "store_bot_connected"));
    // Without an events object every event is on. With one, an event is off just where it says so:
    // {"new_order": false} turns that one off and leaves the others on.
    const Json& stored = json::field(section, "events");
    for (const Event& event : events)
        values[eventKey(event.key).toStdString()] = stored.is_object() ? bot_value::onUnlessFalse(json::field(stored, event.key)) : true;
    return values;
}

Json TelegramNotificationsPage::bodyOf(const Json& values)
{
    // The temporary from toUtf8() lives until the end of the full expression, so its constData()
    // is valid throughout the call.
    const auto text = [&](const QString& key) { return json::text(values, key.toUtf8().constData()).trimmed(); };
    Json body = Json::object();
    body["enabled"] = values[enabledKey.toStdString()] == Json(true);
    body["admin_chat_id"] = AppFormatters::toEnDigits(text(adminKey)).toStdString();
    const bool custom = values[modeKey.toStdString()] == Json("custom");
    body["bot_mode"] = custom ? "custom" : "store";
    Json chosen = Json::object();
    // All events are sent on each save, the ones switched off as false, even while notices as a
    // whole are off.
    for (const Event& event : events)
        chosen[event.key] = values[eventKey(event.key).toStdString()] == Json(true);
    body["events"] = std::move(chosen);
    // The token goes only with the separate bot, whose field shows it.
    const QString token = AppFormatters::toEnDigits(text(tokenKey));
    // An empty field adds no "bot_token" key at all; saveRequest() takes the presence of that key
    // as the sign that a new token was typed.
    if (custom && !token.isEmpty())
        body["bot_token"] = token.toStdString();
    return body;
}

void TelegramNotificationsPage::showLoaded(const Json& values)
{
    // A reload empties the token field as well, typed or not.
    form().revert(tokenKey);
    // The revert comes first, so that the token no longer counts as edited when the loaded, empty
    // one arrives.
    form().setLoaded(values);
}

EditSession::Save TelegramNotificationsPage::saveRequest()
{
    const BotSection notifications = section();
    ApiClient& api = session().api();
    // Shared by the two closures below, which run after this method has returned: the request
    // notes what it sent, and the handling of the answer looks it up.
    auto sent = std::make_shared<Json>();
    return {.request =
                [notifications, &api, sent](const Json& values) -> QCoro::Task<Json> {
                    // The checks look at the body and not at the raw values, because bodyOf() has
                    // already trimmed the texts and converted the digits.
                    const Json body = bodyOf(values);
                    // An empty id is refused only while notices are on. Switched off, the section
                    // can be saved without one, but an id that is given must still pass the next
                    // check.
                    if (body["enabled"] == Json(true) && body["admin_chat_id"] == Json(""))
                        throw EditSession::fieldError(adminKey, QStringLiteral("آیدی عددی مدیر را وارد کنید"));
                    // An optional minus and at least one digit: "-100" passes, while "-" and
                    // "12-3", which the field lets through, do not.
                    static const QRegularExpression chatId(QStringLiteral("^-?[0-9]+$"));
                    if (body["admin_chat_id"] != Json("")
                        && !chatId.match(QString::fromStdString(body["admin_chat_id"].get<std::string>())).hasMatch())
                        throw EditSession::fieldError(adminKey, QStringLiteral("آیدی عددی مدیر معتبر نیست"));
                    // The separate bot needs a token from either side: one already stored or one
                    // typed now. With a stored token the field may stay empty.
                    if (body["bot_mode"] == Json("custom") && values[hasTokenKey.toStdString()] != Json(true) && !body.contains("bot_token"))
                        throw EditSession::fieldError(tokenKey, QStringLiteral("توکن ربات اعلان را وارد کنید"));
                    *sent = body;
                    // The lambda is a plain function returning a task, so the errors above are
                    // thrown by the call itself, before any request exists.
                    return notifications.put(api, body);
                },
            // The section as stored; an answer without it keeps what was sent
            // (a token sent is then a token kept). The token field empties.
            .stored =
                [notifications, sent](const Json& answer) {
                    // Starts empty and names just what is known. If the answer has no section and
                    // no token was sent, the emptied token field is the one value returned.
                    Json values = Json::object();
                    if (const std::optional<Json> stored = notifications.storedObject(answer))
                        values = valuesOf(*stored);
                    else if (sent->contains("bot_token"))
                        values[hasTokenKey.toStdString()] = true;
                    values[tokenKey.toStdString()] = "";
                    return values;
                },
            .successText = savedText()};
}

// A click handler cannot await, so the coroutine is started here with the page as its context.
void TelegramNotificationsPage::clearCustomToken()
{
    launch(this, removeToken(), {.context = QStringLiteral("remove the notification bot token")});
}

OwnedTask<> TelegramNotificationsPage::removeToken()
{
    // Held before the question is asked, so no other action of the page starts while the dialog is
    // open. An empty hold means one is already running, and the click does nothing.
    auto busy = actions().hold();
    if (!busy)
        co_return;
    const bool confirmed = co_await confirmInPersian(
        this, QStringLiteral("clearTokenDialog"), QStringLiteral("حذف توکن ربات اعلان"),
        QStringLiteral("توکن ذخیره\u200Cشده پاک می\u200Cشود. اگر حالت ربات جدا فعال باشد باید توکن جدید وارد کنید."),
        QStringLiteral("حذف"), ConfirmTone::destructive);
    if (!confirmed)
        co_return;
    const BotSection notifications = section();
    ApiClient& api = session().api();
    // The token is cleared and the mode set to "store" in one request, since the separate bot has
    // no token to send with afterwards. The hold taken above is passed on, so the action runs
    // under it. No reload is needed: onSuccess brings the form up to date.
    co_await actions().run(
        {.request = [notifications, &api] { return notifications.put(api, Json{{"clear_custom_bot_token", true}, {"bot_mode", "store"}}); },
         .successText = QStringLiteral("توکن حذف شد"),
         .preferAnswerMessage = true,
         .onSuccess =
             [this, notifications](const Json& answer) {
                 // Only the sender changes; the admin id and the events stay as they are.
                 const std::optional<Json> stored = notifications.storedObject(answer);
                 const Json values = valuesOf(stored.value_or(Json{{"bot_mode", "store"}}));
                 Json sender = Json::object();
                 // Just these four are copied, because valuesOf() fills the other keys with
                 // defaults when the section lacks them; taking them all could switch notices off
                 // and empty the admin id on the page. Each is reverted first, so that an unsaved
                 // choice or typed token gives way to the new value.
                 for (const QString& key : {modeKey, hasTokenKey, botNameKey, tokenKey}) {
                     form().revert(key);
                     sender[key.toStdString()] = values[key.toStdString()];
                 }
                 form().setLoaded(sender);
                 refreshSender();
             },
         .reload = false},
        busy);
}

} // namespace orvanta::bots
