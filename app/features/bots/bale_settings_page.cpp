/*
 * Shows for the Bale bot's settings sections whether each follows the Telegram bot or has settings
 * of its own, and lets the user switch, copy and edit them. One GET per section fills m_modes, and
 * render() draws the shareable cards from that map. A switch or a copy writes to the backend,
 * takes the new mode from the answer and draws the cards again. Editors open through a table from
 * section key to route, with a plain JSON page for a key outside it. That JSON page loads and
 * saves through an EditSession.
 */
#include "features/bots/bale_settings_page.h"

#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/bots/bale_sections.h"
#include "core/widgets/app_context.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_icon_view.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/navigator.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "features/bots/bot_page.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

// The same two words also stand as plain literals in modeIn(), setShared() and save(), so a change
// here has to be made there too.
const QString own = QStringLiteral("own");
const QString shared = QStringLiteral("shared");

QString settingsPath(const QString& key)
{
    return QStringLiteral("/channels/bale/settings/") + key;
}

// A mode of an answer's "data": own only when it says so.
QString modeIn(const Json& answer)
{
    // Anything but the exact string "own" counts as shared, including a word this code does not
    // know. The answers to a read, a switch and a copy all go through here.
    return json::field(json::field(answer, "data"), "mode") == Json("own") ? own : shared;
}

// The nine modes, one read after the other; the first failure ends them.
QCoro::Task<Json> readModes(ApiClient& api)
{
    Json modes = Json::object();
    for (const BaleSectionEntry& entry : baleSectionEntries()) {
        // Each read waits for the one before it. A failure leaves the loop by exception, so the
        // caller gets a mode for every section or no result at all, not a half-filled object.
        const Json answer = co_await api.get(settingsPath(entry.key));
        modes[entry.key.toStdString()] = modeIn(answer).toStdString();
    }
    co_return modes;
}

// Section keys that have a full editor. Most routes are the Telegram editors, which visitEditor()
// opens with the bale flag set; a key left out of this table falls back to the JSON page.
const QHash<QString, RouteId>& editorRoutes()
{
    static const QHash<QString, RouteId> routes{
        {QStringLiteral("payment"), RouteId::telegramPayment},
        {QStringLiteral("lock"), RouteId::telegramLock},
        {QStringLiteral("safir"), RouteId::baleSafir},
        {QStringLiteral("menu"), RouteId::telegramMenu},
        {QStringLiteral("texts"), RouteId::telegramTexts},
        {QStringLiteral("keyboard"), RouteId::telegramKeyboard},
        {QStringLiteral("home"), RouteId::telegramHome},
        {QStringLiteral("support"), RouteId::telegramSupport},
        {QStringLiteral("notifications"), RouteId::telegramNotifications},
    };
    return routes;
}

} // namespace

BaleSettingsPage::BaleSettingsPage(SessionState& session)
    : AppPage(QStringLiteral("اشتراک با تلگرام"))
    , m_session(session)
{
    setObjectName(QStringLiteral("baleSettingsPage"));
    // The cards must exist before the reload below, because render() walks m_cards and writes into
    // their labels and switches.
    setContent(form_ui::scrollingBody(buildContent(), QStringLiteral("baleSettingsScroll")));
    reload();
}

BaleSettingsPage::~BaleSettingsPage() = default;

QWidget* BaleSettingsPage::buildContent()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* intro = ui::label(QStringLiteral("بخش\u200Cهایی که اشتراک را خاموش کنید، در لیست تنظیمات بله نمایش داده می\u200Cشوند تا "
                                             "جداگانه شخصی\u200Cسازی کنید. قفل کانال همیشه مخصوص بله است. اطلاعات فروشگاه مشترک است و "
                                             "اینجا نیست."),
                              ui::TextStyle::bodyMedium, column);
    intro->setObjectName(QStringLiteral("hubIntro"));
    layout->addWidget(intro);

    m_storeInfo = form_ui::linkRow(QStringLiteral("storefront"), QStringLiteral("اطلاعات فروشگاه (مشترک)"),
                                   QStringLiteral("نام، آدرس و تماس — برای همه کانال\u200Cها"), QStringLiteral("storeInfoTile"), column);
    m_storeInfo->setVisible(Routes::has(RouteId::storeInfo));
    // Passing this as the context object ends the connection when the page is destroyed, so the
    // lambda cannot run on a dead page.
    connect(m_storeInfo, &QPushButton::clicked, this, [this] {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        launch(this, Routes::open(RouteId::storeInfo, std::move(args)), {.context = QStringLiteral("open the store information")});
    });
    QFrame* storeCard = ui::card(column);
    auto* storeLayout = new QVBoxLayout(storeCard);
    storeLayout->setContentsMargins(8, 4, 8, 4);
    storeLayout->addWidget(m_storeInfo);
    // The card is hidden together with its tile; otherwise an empty frame would stay when the
    // route is not registered.
    storeCard->setVisible(Routes::has(RouteId::storeInfo));
    layout->addWidget(storeCard);

    layout->addWidget(form_ui::heading(QStringLiteral("قابل اشتراک با تلگرام"), column));
    // The list is walked twice, once per group, so the sections keep their list order inside each
    // group whatever the mix of shareable and other entries.
    for (const BaleSectionEntry& entry : baleSectionEntries()) {
        if (entry.shareable)
            layout->addWidget(sectionCard(entry.key, entry.icon, entry.title, entry.subtitle, true, column));
    }
    layout->addWidget(form_ui::heading(QStringLiteral("مخصوص بله (بدون اشتراک)"), column));
    for (const BaleSectionEntry& entry : baleSectionEntries()) {
        if (!entry.shareable)
            layout->addWidget(sectionCard(entry.key, entry.icon, entry.title, entry.subtitle, false, column));
    }
    return column;
}

// Builds one card and records its controls in m_cards. A shareable section gets the switch with
// two lines of text and, below it, a row with copy and edit. Any other section gets just an edit
// button beside its title, so its share, copy, ownRow and label pointers stay null.
QWidget* BaleSettingsPage::sectionCard(const QString& key, const QString& icon, const QString& title, const QString& subtitle,
                                       bool shareable, QWidget* parent)
{
    QFrame* card = ui::card(parent);
    card->setObjectName(QStringLiteral("section_") + key);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    const AppColors& colors = AppContext::of(parent).colors();
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new AppIconView(icon, 24, colors.primary, AppAssets::IconStyle::Outlined, card), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(ui::label(title, ui::TextStyle::titleSmall, card));
    text->addWidget(form_ui::muted(subtitle, card));
    head->addLayout(text, 1);
    Card parts;
    if (!shareable) {
        parts.edit = ui::button(QStringLiteral("ویرایش"), ui::ButtonKind::tonal, QStringLiteral("edit"), card);
        head->addWidget(parts.edit, 0, Qt::AlignVCenter);
    }
    layout->addLayout(head);
    if (shareable) {
        auto* line = new QHBoxLayout;
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        // Both texts start empty because they depend on the mode; render() fills them.
        parts.shareTitle = ui::label({}, ui::TextStyle::bodyLarge, card);
        parts.shareTitle->setObjectName(QStringLiteral("shareTitle"));
        parts.shareLine = form_ui::muted({}, card);
        parts.shareLine->setObjectName(QStringLiteral("shareLine"));
        words->addWidget(parts.shareTitle);
        words->addWidget(parts.shareLine);
        line->addLayout(words, 1);
        parts.share = new QCheckBox(card);
        parts.share->setObjectName(QStringLiteral("share"));
        parts.share->setAccessibleName(title + QStringLiteral(" — اشتراک با تلگرام"));
        actions().guard(parts.share);
        // clicked comes from the user and not from setChecked(), so drawing the switch in render()
        // does not send a write.
        connect(parts.share, &QCheckBox::clicked, this, [this, key](bool on) { setShared(key, on); });
        line->addWidget(parts.share, 0, Qt::AlignVCenter);
        layout->addLayout(line);

        // Copy and edit share one parent widget, so render() can hide or show the two with a
        // single call.
        parts.ownRow = new QWidget(card);
        auto* row = new QHBoxLayout(parts.ownRow);
        row->setContentsMargins(0, 0, 0, 0);
        parts.copy = ui::button(QStringLiteral("کپی از تلگرام"), ui::ButtonKind::text, QStringLiteral("content_copy"), parts.ownRow);
        actions().guard(parts.copy);
        connect(parts.copy, &QPushButton::clicked, this, [this, key] { copyFromTelegram(key); });
        row->addWidget(parts.copy);
        row->addStretch(1);
        parts.edit = ui::button(QStringLiteral("ویرایش"), ui::ButtonKind::tonal, QStringLiteral("edit"), parts.ownRow);
        row->addWidget(parts.edit);
        layout->addWidget(parts.ownRow);
    }
    // Both branches above have set parts.edit by now, so naming, guarding and connecting it is
    // done once for the two layouts.
    parts.edit->setObjectName(QStringLiteral("edit"));
    actions().guard(parts.edit);
    connect(parts.edit, &QPushButton::clicked, this, [this, key] { openEditor(key); });
    // The map holds a copy of the struct, so it is inserted only after its last pointer is set.
    // The widgets themselves belong to their Qt parents.
    m_cards.insert(key, parts);
    return card;
}

QString BaleSettingsPage::modeOf(const QString& key) const
{
    return m_modes.value(key, shared);
}

QCheckBox* BaleSettingsPage::shareSwitch(const QString& key) const
{
    // An unknown key gives a default Card and so a null pointer. A section that cannot be shared
    // gives null as well, here and in copyButton().
    return m_cards.value(key).share;
}

QPushButton* BaleSettingsPage::copyButton(const QString& key) const
{
    return m_cards.value(key).copy;
}

QPushButton* BaleSettingsPage::editButton(const QString& key) const
{
    // Null only for a key without a card, since every card has an edit button.
    return m_cards.value(key).edit;
}

// The three callbacks fetch the modes, pass them through unchanged and store them. They are kept
// as JSON on the way and become QStrings only in the last step.
OwnedTask<> BaleSettingsPage::load(LoadMode mode)
{
    ApiClient& api = m_session.api();
    co_await state().load(
        mode, [&api] { return readModes(api); }, [](const Json& modes) { return modes; },
        [this](Json&& modes) {
            // The map is replaced as a whole, which is sound because readModes() returns only
            // after its last read has succeeded. A failed read has no modes to hand over here.
            m_modes.clear();
            for (const auto& [key, value] : modes.items())
                m_modes.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        });
}

void BaleSettingsPage::render()
{
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
        const Card& card = it.value();
        // Sections that cannot be shared have no switch and nothing that depends on the mode;
        // their edit button stays in the card's head.
        if (!card.share)
            continue;
        const bool isShared = modeOf(it.key()) != own;
        // Blocks the switch's signals until the end of this turn of the loop, so listeners to
        // toggled do not take a redraw for a user's change.
        const QSignalBlocker quiet(card.share);
        card.share->setChecked(isShared);
        card.shareTitle->setText(isShared ? QStringLiteral("اشتراک با تلگرام فعال") : QStringLiteral("اشتراک خاموش — تنظیم مستقل بله"));
        card.shareLine->setText(isShared ? QStringLiteral("از تنظیمات تلگرام استفاده می\u200Cشود")
                                         : QStringLiteral("در لیست تنظیمات بله نمایش داده می\u200Cشود"));
        // Copying and editing make sense only for a section of Bale's own. Example: mode "own"
        // gives isShared false, so the row shows.
        card.ownRow->setVisible(!isShared);
    }
}

// The mode comes from the backend's answer and not from what was asked for, so a switch to "own"
// that is answered with "shared" shows as shared.
void BaleSettingsPage::takeMode(const QString& key, const Json& answer)
{
    m_modes.insert(key, modeIn(answer));
}

// Switching sharing off sends {"mode": "own"}, switching it on sends {"mode": "shared"}. m_modes
// changes only in takeMode(), after a successful answer.
void BaleSettingsPage::setShared(const QString& key, bool isShared)
{
    ApiClient& api = m_session.api();
    const Json body{{"mode", isShared ? "shared" : "own"}};
    // The lambda captures nothing on purpose of lifetime: a coroutine keeps its parameters in its
    // own frame, while captures would live in the closure, which is gone once setShared() returns.
    auto run = [](BaleSettingsPage* page, OwnedTask<std::optional<Json>> write) -> OwnedTask<> {
        co_await std::move(write);
        // The switch shows the mode of the last answer, also after a refusal.
        page->render();
    };
    // The key and the body are captured by value because the request can outlast this call. No
    // reload is asked for, as the answer already carries the one mode that changed.
    launch(this,
           run(this, actions().run({.request = [&api, key, body] { return api.put(settingsPath(key), body); },
                                    .onSuccess = [this, key](const Json& answer) { takeMode(key, answer); },
                                    .reload = false})),
           {.context = QStringLiteral("switch a Bale section")});
    // The click has already flipped the box. Drawing now puts it back to the mode in m_modes, so
    // it does not show a change that the backend has not confirmed.
    render();
}

// Works like setShared(), with a POST to the section's copy path. The mode is again read from the
// answer, so the card follows whatever the backend says the section is after the copy.
void BaleSettingsPage::copyFromTelegram(const QString& key)
{
    ApiClient& api = m_session.api();
    auto run = [](BaleSettingsPage* page, OwnedTask<std::optional<Json>> write) -> OwnedTask<> {
        co_await std::move(write);
        page->render();
    };
    launch(this,
           run(this, actions().run({.request = [&api, key] { return api.post(settingsPath(key) + QStringLiteral("/copy-from-telegram")); },
                                    .successText = QStringLiteral("کپی شد"),
                                    .preferAnswerMessage = true,
                                    .onSuccess = [this, key](const Json& answer) { takeMode(key, answer); },
                                    .reload = false})),
           {.context = QStringLiteral("copy a section from Telegram")});
}

void BaleSettingsPage::openEditor(const QString& key)
{
    launch(this, visitEditor(key), {.context = QStringLiteral("open a Bale section")});
}

// Takes the key by value, since the coroutine goes on after openEditor() has returned and a
// reference might no longer be valid then.
OwnedTask<> BaleSettingsPage::visitEditor(QString key)
{
    // The iterator stays valid across the wait below because the table is a static constant that
    // does not change.
    if (const auto route = editorRoutes().constFind(key); route != editorRoutes().cend()) {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        // Tells the shared editor to work on Bale's section; the route alone is the same one for
        // both bots.
        args.bale = true;
        co_await Routes::open(*route, std::move(args));
    } else if (Navigator* navigator = Navigator::of(this)) {
        // Without a navigator this branch is skipped too, and just the modes are read again.
        co_await navigator->push(new BaleGenericSectionPage(m_session, key));
    }
    // Whatever happened there, the modes are read again.
    co_await load(LoadMode::loud);
}

// The base class is initialised first and copies sectionKey for the title; only then is it moved
// into m_key.
BaleGenericSectionPage::BaleGenericSectionPage(SessionState& session, QString sectionKey)
    : AppPage(sectionKey)
    , m_session(session)
    , m_key(std::move(sectionKey))
    , m_form(new EditSession(this))
{
    setObjectName(QStringLiteral("baleGenericSectionPage"));
    m_save = ui::button(QStringLiteral("ذخیره"), ui::ButtonKind::text);
    m_save->setObjectName(QStringLiteral("appBarSave"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    if (AppBar* bar = appBar())
        bar->addActionWidget(m_save);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_modeLine = form_ui::muted({}, column);
    m_modeLine->setObjectName(QStringLiteral("modeLine"));
    m_modeLine->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(m_modeLine);
    layout->addWidget(ui::fieldLabel(QStringLiteral("JSON"), column));
    m_json = new QPlainTextEdit(column);
    m_json->setObjectName(QStringLiteral("json"));
    m_json->setLayoutDirection(Qt::LeftToRight);
    // Tab moves on to the next control instead of putting a tab character into the JSON.
    m_json->setTabChangesFocus(true);
    m_json->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for 24 lines plus 16 pixels: with a line spacing of 20 the field is 24 * 20 + 16 = 496
    // pixels high. Longer text scrolls inside it.
    m_json->setFixedHeight(24 * m_json->fontMetrics().lineSpacing() + 16);
    layout->addWidget(m_json);
    // The name "json" ties the field to the loaded value, to the value read in save() and to the
    // errors raised there, so all of them must use it.
    m_form->bind(QStringLiteral("json"), m_json);
    setContent(form_ui::scrollingBody(column, QStringLiteral("genericScroll")));

    // Whether the page can be edited depends on the form, on running actions and on the page
    // state, so a change in any of them works it out again. The connections are made before the
    // first load.
    connect(m_form, &EditSession::changed, this, [this] { refreshEnabled(); });
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshEnabled(); });
    connect(&state(), &PageState::changed, this, [this] { refreshEnabled(); });
    reload();
}

BaleGenericSectionPage::~BaleGenericSectionPage() = default;

QString BaleGenericSectionPage::written(const Json& value)
{
    return QString::fromStdString(value.dump(2, ' ', false, Json::error_handler_t::replace));
}

OwnedTask<> BaleGenericSectionPage::load(LoadMode mode)
{
    ApiClient& api = m_session.api();
    const QString path = settingsPath(m_key);
    co_await m_form->load(
        mode, [&api, path] { return api.get(path); }, BotSection(true, m_key).shape(),
        [](const Json& section, const Json& answer) {
            return Json{{"mode", modeIn(answer).toStdString()}, {"json", written(section).toStdString()}};
        },
        [this](Json&& values) {
            // The mode is kept apart from the form: only "json" is bound to a field, so only that
            // goes into setLoaded().
            m_mode = QString::fromStdString(values["mode"].get<std::string>());
            m_form->setLoaded(Json{{"json", values["json"]}});
        });
}

void BaleGenericSectionPage::render()
{
    m_modeLine->setText(QStringLiteral("mode: ") + m_mode);
    refreshEnabled();
}

// Editing needs the mode "own" and no running save or action. With "shared" the text can be seen
// but not changed, and this also holds before the first load, as m_mode starts out as "shared".
void BaleGenericSectionPage::refreshEnabled()
{
    const bool ownSection = m_mode == own;
    const bool saving = m_form->isSaving() || actions().isBusy();
    // save() does not look at the mode itself; this is how the form is told that a shared section
    // is not to be written.
    m_form->setSaveBlocked(!ownSection);
    m_save->setEnabled(ownSection && m_form->canSave() && !saving);
    m_json->setReadOnly(!ownSection || saving);
    m_json->setEnabled(ownSection && !saving);
}

void BaleGenericSectionPage::save()
{
    ApiClient& api = m_session.api();
    const QString path = settingsPath(m_key);
    EditSession::Save request{
        .request =
            [&api, path](const Json& values) {
                // Parsing happens inside the request, so a mistake in the text reaches the form as
                // an error on the "json" field and no PUT is sent. Empty text is a parse error as
                // well.
                const std::string text = json::text(values, "json").toStdString();
                Json parsed;
                try {
                    parsed = Json::parse(text);
                } catch (const Json::parse_error& e) {
                    throw EditSession::fieldError(QStringLiteral("json"), QStringLiteral("JSON نامعتبر است: ") + QString::fromUtf8(e.what()));
                }
                // Valid JSON is not enough: "[1, 2]" or "5" parses but is refused here, because a
                // section is an object of named settings.
                if (!parsed.is_object())
                    throw EditSession::fieldError(QStringLiteral("json"), QStringLiteral("JSON باید شیء باشد"));
                // The mode goes along with the data, so the write states that the section is
                // Bale's own.
                return api.put(path, Json{{"mode", "own"}, {"data", std::move(parsed)}});
            },
        .successText = QStringLiteral("ذخیره شد"),
        .preferAnswerMessage = false,
        .reload = true};
    launch(this, m_form->save(std::move(request)), {.context = QStringLiteral("save a Bale section")});
}

} // namespace orvanta::bots
