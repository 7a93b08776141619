/*
 * Shows and edits the smart assistant's settings as one form, next to figures the service reports
 * about it. Settings travel as AssistantSettings on the wire and as a flat Json map in the form,
 * and valuesOf and settingsOf convert between the two. A load fills both the form and the three
 * overview blocks from one answer; edits go into the form, whose changed signal redraws the page
 * from the form and the blocks. The tabs have to be built before the first render, because
 * rendering uses their widgets unchecked.
 */
#include "features/engage/assistant_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_client.h"
#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/instant_control.h"
#include "core/widgets/page_scroll_area.h"
#include "core/widgets/routes.h"
#include "core/widgets/text_direction.h"
#include "core/widgets/ui.h"
#include "features/engage/engage_models.h"
#include "features/engage/engage_widgets.h"
#include "features/engage/pending_replies_sheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::engage {

namespace {

// Flattens the settings into the form's keys, one per control or page-edited value. Keyword lists
// become the joined text their fields show. settingsOf is the reverse, so a key added here needs
// its reader there, or its value is lost on the next edit or save.
Json valuesOf(const AssistantSettings& s)
{
    Json personas = Json::array();
    for (const Persona& p : s.personas) {
        Json entry = p.toJson();
        entry["name"] = p.name.toStdString(); // as typed; the body writes the id for a blank one
        entry["custom_instructions"] = p.instructions.toStdString();
        personas.push_back(entry);
    }
    Json days = Json::array();
    for (int day : s.days)
        days.push_back(day);
    // The active persona's topics are held twice, inside "personas" and as the text under
    // "forbidden", because the text field edits only the latter. With no active persona (a
    // negative index) the text is empty.
    const int active = s.activeIndex();
    return Json{{"enabled", s.enabled},
                {"allow_audio_replies", s.allowAudioReplies},
                {"active_persona_id", s.activePersonaId.toStdString()},
                {"personas", personas},
                {"ab_enabled", s.abEnabled},
                {"persona_a", s.personaAId.toStdString()},
                {"persona_b", s.personaBId.toStdString()},
                {"traffic_b", qRound(s.trafficBPercent)},
                {"allow_checkout_handoff", s.allowCheckoutHandoff},
                {"max_product_suggestions", s.maxProductSuggestions},
                {"hours_enabled", s.hoursEnabled},
                {"days", days},
                {"start", s.start.toStdString()},
                {"end", s.end.toStdString()},
                {"outside_message", s.outsideMessage.toStdString()},
                {"escalation", joinKeywords(s.escalationKeywords).toStdString()},
                {"approval_enabled", s.humanApprovalEnabled},
                {"approval_keywords", joinKeywords(s.approvalKeywords).toStdString()},
                {"resume", s.humanIdleResumeMinutes},
                {"forbidden", active < 0 ? std::string() : joinKeywords(s.personas[active].forbiddenTopics).toStdString()}};
}

// Rebuilds the settings from the form's map, for sending and for edit(). An absent switch takes
// the default given here, and a number that cannot be read falls back too: 50 for the traffic
// share, 3 suggestions, 30 for "resume".
AssistantSettings settingsOf(const Json& v)
{
    AssistantSettings s;
    s.enabled = v.value("enabled", false);
    s.allowAudioReplies = v.value("allow_audio_replies", true);
    s.activePersonaId = json::text(v, "active_persona_id");
    // Emptied first, so the result holds just the form's personas whatever a fresh
    // AssistantSettings starts with; the days below are treated the same way.
    s.personas.clear();
    for (const Json& entry : json::field(v, "personas")) {
        Persona p;
        p.id = json::text(entry, "id");
        p.name = json::text(entry, "name");
        p.tone = json::text(entry, "tone");
        p.instructions = json::text(entry, "custom_instructions");
        for (const Json& topic : json::field(entry, "forbidden_topics"))
            p.forbiddenTopics << json::text(topic);
        s.personas << p;
    }
    s.abEnabled = v.value("ab_enabled", false);
    s.personaAId = json::text(v, "persona_a");
    s.personaBId = json::text(v, "persona_b");
    // valuesOf has already rounded the share, so 33.6 from the service sits in the form as 34 and
    // goes back as 34.0.
    s.trafficBPercent = double(json::integer(json::field(v, "traffic_b")).value_or(50));
    s.allowCheckoutHandoff = v.value("allow_checkout_handoff", true);
    s.maxProductSuggestions = int(json::integer(json::field(v, "max_product_suggestions")).value_or(3));
    s.hoursEnabled = v.value("hours_enabled", false);
    s.days.clear();
    for (const Json& day : json::field(v, "days"))
        s.days << int(json::integer(day).value_or(0));
    s.start = json::text(v, "start");
    s.end = json::text(v, "end");
    s.outsideMessage = json::text(v, "outside_message");
    // Keyword fields are split only here, with at most maxKeywords passed as the cap; until then
    // the form keeps the text as it was typed.
    s.escalationKeywords = splitKeywords(json::text(v, "escalation"), maxKeywords);
    s.humanApprovalEnabled = v.value("approval_enabled", false);
    s.approvalKeywords = splitKeywords(json::text(v, "approval_keywords"), maxKeywords);
    s.humanIdleResumeMinutes = int(json::integer(json::field(v, "resume")).value_or(30));
    // The forbidden-topics field wins for the active persona.
    const int active = s.activeIndex();
    // Typing in a forbidden-topics field changes "forbidden" alone, so the list inside "personas"
    // is behind until this line. Without it a save would send the persona's old topics.
    if (active >= 0)
        s.personas[active].forbiddenTopics = splitKeywords(json::text(v, "forbidden"), maxKeywords);
    return s;
}

QLabel* notice(const QString& text, bool error, QWidget* parent)
{
    auto* label = error ? ui::errorLabel(text, parent) : ui::label(text, ui::TextStyle::bodySmall, parent);
    label->setWordWrap(true);
    // Plain text keeps QLabel from reading markup in the string, so angle brackets show as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AssistantPage::AssistantPage(SessionState& session, QWidget* parent)
    : AppPage(InstagramCopy::smartAssistant(), parent)
    , m_session(session)
    , m_form(new EditSession(this))
{
    // The page is put together in a fixed order: the tabs and both Save buttons first, then the
    // form's keys and signals, then the controls that save at once, and the load last, when
    // everything it can redraw exists.
    setObjectName(QStringLiteral("assistantPage"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 0);
    column->addWidget(wrapped(ui::mutedLabel(InstagramCopy::smartAssistantHint(), ui::TextStyle::bodySmall, content)));
    auto* note = wrapped(ui::label(tr2(u"دستیار فقط وقتی جواب می‌دهد که کلیدواژه، خرید یا خوش‌آمد جواب نداده باشند.",
                                       u"The assistant only replies when keyword, checkout, or welcome did not handle the message."),
                                   ui::TextStyle::bodySmall, content));
    note->setProperty("tone", "primary");
    column->addWidget(note);
    auto* bannerRow = new QHBoxLayout;
    m_banner = ui::errorLabel(tr2(u"تغییرات ذخیره نشده‌اند", u"You have unsaved changes"), content);
    m_banner->setObjectName(QStringLiteral("unsavedBanner"));
    bannerRow->addWidget(m_banner, 1);
    m_bannerSave = ui::button(tr2(u"ذخیره", u"Save"), ui::ButtonKind::text, {}, content);
    m_bannerSave->setObjectName(QStringLiteral("bannerSave"));
    // The banner's button and the one in the app bar run the same save with its success message;
    // render() shows, hides and disables the two together.
    connect(m_bannerSave, &QPushButton::clicked, this, [this] { launch(this, save(false)); });
    bannerRow->addWidget(m_bannerSave);
    column->addLayout(bannerRow);
    auto* emptyNote = wrapped(ui::mutedLabel(EditSession::emptyNoteText(), ui::TextStyle::bodySmall, content));
    emptyNote->setObjectName(QStringLiteral("startsEmptyNote"));
    column->addWidget(emptyNote);
    m_form->setEmptyNote(emptyNote);
    m_tabs = new QTabWidget(content);
    m_tabs->setObjectName(QStringLiteral("assistantTabs"));
    m_tabs->setDocumentMode(true);
    // A settings column: on a wide window a link stood far from its line and
    // the fields and slider ran the whole width.
    constexpr int columnWidth = 880;
    // buildOverview creates the "enabled" switch and the layout for the notices, and the other two
    // builders create what renderPersonas and renderRules fill. A tab built later than the first
    // render would leave those pointers null.
    m_tabs->addTab(scrollingBody(buildOverview(), columnWidth), tr2(u"خلاصه", u"Overview"));
    m_tabs->addTab(scrollingBody(buildPersonaTab(), columnWidth), tr2(u"شخصیت", u"Persona"));
    m_tabs->addTab(scrollingBody(buildRulesTab(), columnWidth), tr2(u"قوانین", u"Rules"));
    column->addWidget(m_tabs, 1);
    setContent(content);
    m_barSave = new ui::BusyButton(tr2(u"ذخیره", u"Save"), ui::ButtonKind::text);
    m_barSave->setObjectName(QStringLiteral("appBarSave"));
    // Hidden until render() finds unsaved edits, since nothing has been loaded yet.
    m_barSave->hide();
    connect(m_barSave, &QPushButton::clicked, this, [this] { launch(this, save(false)); });
    appBar()->addActionWidget(m_barSave);

    // Values the page edits itself.
    for (const char* key : {"active_persona_id", "personas", "persona_a", "persona_b", "days", "start", "end", "resume", "forbidden"})
        m_form->bindValue(QString::fromLatin1(key));
    // Before the first load the status block is an empty object, which renderOverview would show
    // as Instagram not connected and a zero balance. Changes made to the form that early therefore
    // draw nothing.
    connect(m_form, &EditSession::changed, this, [this] {
        if (state().hasContent())
            render();
    });
    // The notices and figures come from the service and not from the form, so they are fetched
    // again after a save.
    connect(m_form, &EditSession::saved, this, [this] { launch(this, refreshOverviewQuiet()); });
    // The controls that save at once; after a failed save they keep the new
    // value and the page stays unsaved, except the assistant's own switch:
    // turning it is no edit, so a refused save puts it back where the
    // backend holds it and leaves nothing unsaved.
    auto quiet = [this] {
        // The body is the whole set of settings rebuilt from the values handed in, not just the
        // control that was turned. The answer is turned back into the same flat keys, so the form
        // can compare what was stored with what it holds.
        return EditSession::Save{.request = [this](const Json& values) {
                                     return m_session.api().put(QStringLiteral("/channels/instagram/smart-assistant"), settingsOf(values).toJson());
                                 },
                                 .stored = [](const Json& answer) { return valuesOf(AssistantSettings::fromJson(answer::dataObject(answer))); },
                                 .quiet = true};
    };
    InstantControl::inForm(*m_form, QStringLiteral("enabled"), quiet, InstantControl::OnFailure::revert);
    for (const char* key : {"allow_checkout_handoff", "allow_audio_replies", "resume", "max_product_suggestions"})
        InstantControl::inForm(*m_form, QString::fromLatin1(key), quiet, InstantControl::OnFailure::keep);
    // Last, because the answer is drawn into the widgets and form keys set up above.
    reload();
}

AssistantSettings AssistantPage::current() const
{
    // Built anew on each call, so changing the result does not touch the form; edit() is the way
    // to write back.
    return settingsOf(m_form->values());
}

// Applies a change to a copy of the settings and writes back the keys that differ. Persona
// switching depends on this round trip. Say A is active with the text "price" and B holds
// "refund": current() first stores "price" in A's topics, the change makes B active, and valuesOf
// then yields "refund" as the "forbidden" text. Writing active_persona_id directly would leave A's
// text in the field, and settingsOf would give it to B.
void AssistantPage::edit(const std::function<void(AssistantSettings&)>& change)
{
    AssistantSettings s = current();
    change(s);
    const Json values = valuesOf(s);
    for (const auto& [key, value] : values.items()) {
        const QString name = QString::fromStdString(key);
        // Keys with an equal value are skipped, so changing a tone does not set the hours or the
        // keywords again.
        if (m_form->value(name) != value)
            m_form->setValue(name, value);
    }
}

namespace {

// The three blocks the overview tab shows, each an object (missing or of
// another kind: empty), out of the overview's "data" (a map, else empty).
Json readBlocks(const Json& answer)
{
    // Only an answer that is no object at all counts as unreadable; gaps inside it are filled
    // below.
    if (!answer.is_object())
        answer::throwUnreadable();
    const Json& data = json::field(answer, "data");
    Json out = Json::object();
    // A "status" of null or a list becomes {}, so the lookups in renderOverview and renderPersonas
    // work on an object and fall to their own defaults.
    for (const char* key : {"status", "kpi_7d", "ab_test_7d"})
        out[key] = json::field(data, key).is_object() ? json::field(data, key) : Json::object();
    return out;
}

// The form's record is the overview's "settings": the overview's "data" a
// map, else empty, then its "settings" the same; an empty one is nothing set yet.
answer::RecordShape settingsShape()
{
    return {.path = {"data", "settings"}, .missingIsEmpty = true, .otherIsEmpty = true};
}

} // namespace

OwnedTask<> AssistantPage::load(LoadMode mode)
{
    // One request serves the form and the overview. The form takes the settings record, described
    // by settingsShape, while the blocks are read from the full answer.
    co_await m_form->load(
        mode, [this] { return m_session.api().get(QStringLiteral("/channels/instagram/smart-assistant/overview")); }, settingsShape(),
        [](const Json& settings, const Json& answer) {
            // Everything is parsed into one value before any member is touched, so an answer that
            // fails to parse leaves the old blocks in place.
            Json loaded = readBlocks(answer);
            loaded["values"] = valuesOf(AssistantSettings::fromJson(settings));
            return loaded;
        },
        [this](Json&& loaded) {
            // The blocks are stored before the form's values, so a redraw set off by setLoaded
            // already finds the new figures.
            m_status = loaded["status"];
            m_kpi = loaded["kpi_7d"];
            m_ab = loaded["ab_test_7d"];
            m_form->setLoaded(loaded["values"]);
        });
}

OwnedTask<> AssistantPage::refreshOverviewQuiet()
{
    // In the background: what is shown stays until the answer, a load the
    // user asked for takes its place, and the form keeps what it holds.
    co_await state().load(
        LoadMode::background, [this] { return m_session.api().get(QStringLiteral("/channels/instagram/smart-assistant/overview")); }, &readBlocks,
        [this](Json&& loaded) {
            // Only the three blocks are taken. The same answer also carries settings, but using
            // them here would overwrite edits the user has not saved.
            m_status = loaded["status"];
            m_kpi = loaded["kpi_7d"];
            m_ab = loaded["ab_test_7d"];
        });
}

OwnedTask<> AssistantPage::save(bool silent)
{
    // The same request and reading of the answer as the controls that save at once, plus a success
    // text. With silent set the save is marked quiet.
    co_await m_form->save({.request = [this](const Json& values) {
                               return m_session.api().put(QStringLiteral("/channels/instagram/smart-assistant"), settingsOf(values).toJson());
                           },
                           .stored = [](const Json& answer) { return valuesOf(AssistantSettings::fromJson(answer::dataObject(answer))); },
                           .successText = tr2(u"تنظیمات دستیار هوشمند ذخیره شد", u"Smart assistant settings saved"),
                           .preferAnswerMessage = false,
                           .quiet = silent});
}

bool AssistantPage::hasUnsavedEdits() const
{
    // The switch is no edit: it saves as it turns, and a refused save puts it back.
    const Json values = m_form->values();
    // Keys are checked one by one so that "enabled" can be left out: if it alone is dirty the
    // result is false and the banner stays hidden, while a dirty "resume" beside it gives true.
    for (const auto& [key, value] : values.items()) {
        if (key != "enabled" && m_form->isDirty(QString::fromStdString(key)))
            return true;
    }
    return false;
}

// Redraws the page from the form and the stored blocks. It runs on each form change, keystrokes
// included, so the parts it calls must cope with a field that is being typed in.
void AssistantPage::render()
{
    const bool dirty = hasUnsavedEdits();
    m_banner->setVisible(dirty);
    m_bannerSave->setVisible(dirty);
    // Both buttons are disabled during a save but stay visible while edits remain; only the one in
    // the app bar shows the busy state.
    m_bannerSave->setEnabled(!m_form->isSaving());
    m_barSave->setVisible(dirty);
    m_barSave->setEnabled(!m_form->isSaving());
    m_barSave->setBusy(m_form->isSaving());
    renderOverview();
    renderPersonas();
    renderRules();
}

// Takes the RouteId as a plain int, which the callers cast. A route that is not registered is
// ignored.
void AssistantPage::openRoute(int route)
{
    const auto id = RouteId(route);
    if (!Routes::has(id))
        return;
    RouteArgs args;
    args.session = &m_session;
    args.context = this;
    // The coroutine lambda captures nothing and gets its values as parameters. Parameters are
    // copied into the coroutine's frame, whereas captures would live in the temporary lambda
    // object, which is gone once this statement ends and the coroutine may still be suspended.
    launch(this, [](AssistantPage*, RouteId id, RouteArgs args) -> OwnedTask<> { co_await Routes::open(id, std::move(args)); }(this, id, args));
}

// ---- Overview.

QWidget* AssistantPage::buildOverview()
{
    auto* tab = new QWidget;
    auto* column = new QVBoxLayout(tab);
    // switchRow hands back the checkbox, not the row around it, so the row is added below through
    // parentWidget().
    m_enabled = switchRow(tr2(u"فعال‌سازی دستیار هوشمند", u"Enable smart assistant"),
                          tr2(u"هزینه توکن از کیف پول فروشگاه کسر می‌شود.", u"Token usage is charged from the store wallet."), tab);
    m_enabled->setObjectName(QStringLiteral("assistantSwitch"));
    m_form->bind(QStringLiteral("enabled"), m_enabled);
    column->addWidget(m_enabled->parentWidget());
    // Left empty here; renderOverview clears and refills it on each pass, while the switch above
    // it stays the same widget.
    m_notices = new QVBoxLayout;
    column->addLayout(m_notices);
    column->addStretch(1);
    return tab;
}

void AssistantPage::renderOverview()
{
    clearLayout(m_notices);
    // Climbs from the switch to its row and from there to the tab. Putting another widget between
    // them would give the new notices the wrong parent.
    QWidget* tab = m_enabled->parentWidget()->parentWidget();
    auto add = [&](const QString& text, bool error, const QString& action = {}, std::function<void()> onAction = {}, const char* name = "") {
        auto* row = new QFrame(tab);
        row->setProperty("tone", error ? "errorContainer" : "primaryContainer");
        row->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(row);
        layout->addWidget(notice(text, error, row), 1);
        // The button needs both a label and a handler. Callers pass an empty label when the target
        // route is not registered, which leaves the notice as text alone.
        if (!action.isEmpty() && onAction) {
            auto* button = ui::button(action, ui::ButtonKind::text, {}, row);
            connect(button, &QPushButton::clicked, this, onAction);
            layout->addWidget(button);
        }
        m_notices->addWidget(row);
    };
    // Only an explicit false brings up this warning, so a missing key stays silent. The connection
    // and checkout tests work the other way round: anything but an explicit true counts as not
    // ready.
    if (json::field(m_status, "platform_enabled") == Json(false))
        add(tr2(u"دستیار در پلتفرم خاموش است؛ با پشتیبانی تماس بگیرید", u"Assistant is disabled on the platform; contact support"), true);
    if (json::field(m_status, "instagram_connected") == Json(true))
        add(tr2(u"اینستاگرام متصل است", u"Instagram connected"), false);
    else
        add(tr2(u"اینستاگرام متصل نیست", u"Instagram not connected"), true);
    const double balance = json::number(json::field(m_status, "wallet_balance_toman")).value_or(0);
    add(tr2(u"موجودی کیف پول: ", u"Wallet balance: ") + AppFormatters::money(balance), false, Routes::has(RouteId::smsWallet) ? tr2(u"کیف پول", u"Wallet") : QString(),
        [this] { openRoute(int(RouteId::smsWallet)); }, "walletNotice");
    if (json::field(m_status, "checkout_ready") == Json(true))
        add(tr2(u"خرید در دایرکت آماده است", u"Checkout in DM is ready"), false);
    else
        add(tr2(u"برای شروع خرید از دستیار، خرید در دایرکت را روشن کنید", u"Enable checkout in DM so the assistant can start orders"), true,
            Routes::has(RouteId::selfServeCheckout) ? InstagramCopy::checkout() : QString(), [this] { openRoute(int(RouteId::selfServeCheckout)); });
    add(QStringLiteral("دانشنامه و سوالات متداول فروشگاه (منبع دانش هوش مصنوعی)"), false,
        Routes::has(RouteId::faqAdmin) ? QStringLiteral("مدیریت دانشنامه") : QString(),
        [this] { openRoute(int(RouteId::faqAdmin)); });
    // A missing or unreadable count is 0. With 3 pending there is a notice with its own button and
    // a tonal chip with an icon; with 0 there is no notice, but an outlined chip remains and still
    // opens the sheet.
    const qint64 pending = json::wholePart(json::field(m_status, "pending_approvals")).value_or(0);
    if (pending > 0)
        add(QStringLiteral("شما ") + QString::number(pending) + QStringLiteral(" پاسخ در انتظار تأیید انسانی دارید."), false, QStringLiteral("بررسی و ارسال"),
            [this] { launch(this, openPendingSheet()); });
    m_notices->addWidget(ui::label(tr2(u"۷ روز اخیر", u"Last 7 days"), ui::TextStyle::titleSmall, tab));
    // The week's figures wrap on a narrow window rather than cut the last one.
    auto* chipsBox = new QWidget(tab);
    auto* chips = new FlowLayout(chipsBox);
    auto chip = [&](const QString& text, const char* name) {
        auto* label = ui::pill(text, palette().color(QPalette::AlternateBase), palette().color(QPalette::Text), tab);
        label->setObjectName(QString::fromLatin1(name));
        chips->addWidget(label);
    };
    // Missing figures are shown as 0, so the row keeps the same chips before the service has
    // anything to report.
    const qint64 replies = json::wholePart(json::field(m_kpi, "replies")).value_or(0);
    const qint64 errors = json::wholePart(json::field(m_kpi, "errors")).value_or(0);
    // The week's counts are plain ASCII figures in both languages.
    chip(QString::number(replies) + tr2(u" پاسخ", u" replies"), "kpiReplies");
    chip(tr2(u"هزینه: ", u"Cost: ") + AppFormatters::money(json::number(json::field(m_kpi, "cost_toman")).value_or(0)), "kpiCost");
    chip(QString::number(errors) + tr2(u" خطا", u" errors"), "kpiErrors");
    auto* pendingChip = ui::button(QString::number(pending) + tr2(u" در انتظار تأیید", u" awaiting approval"),
                                   pending > 0 ? ui::ButtonKind::tonal : ui::ButtonKind::outlined, pending > 0 ? QStringLiteral("pending_actions") : QString(), tab);
    pendingChip->setObjectName(QStringLiteral("pendingChip"));
    connect(pendingChip, &QPushButton::clicked, this, [this] { launch(this, openPendingSheet()); });
    chips->addWidget(pendingChip);
    m_notices->addWidget(chipsBox);
    m_notices->addWidget(wrapped(ui::mutedLabel(tr2(u"حافظه خرید هر مشتری را در صفحهٔ همان مشتری ببینید یا پاک کنید.",
                                                    u"View or clear each customer's shopping memory on their profile."),
                                                ui::TextStyle::bodySmall, tab)));
}

OwnedTask<> AssistantPage::openPendingSheet()
{
    // The sheet gets a callback that fetches the overview again in the background, which brings
    // the pending count here up to date without touching the form.
    co_await showPendingReplies(this, m_session, [this] { launch(this, refreshOverviewQuiet()); });
}

// ---- Persona tab.

} // namespace orvanta::engage
