/*
 * Builds the page that edits a bot's support settings: two switches, the contact fields and links
 * to other pages. valuesOf turns the loaded section into form values, the widgets are bound to the
 * form under the same key names, and bodyOf turns the form's values into the body of a save; the
 * base class gets both functions in the constructor. buildContent creates the widgets once, and
 * arrange moves them between a one-column and a two-column grid when the width class changes.
 */
#include "features/bots/telegram_support_page.h"

#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "core/widgets/width_class_watcher.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::bots {

namespace {

// The texts valuesOf reads. bodyOf spells out the same five keys and buildContent binds a field
// under each, so a new text needs all three.
const char* const textKeys[] = {"title", "body", "phone", "telegram_username", "hours"};

} // namespace

TelegramSupportPage::TelegramSupportPage(SessionState& session, bool bale)
    : BotSectionPage(session, bale, bale ? QStringLiteral("پشتیبانی بله") : QStringLiteral("پشتیبانی تلگرام"),
                     QStringLiteral("botSupportPage"), QStringLiteral("support"), &valuesOf, &bodyOf)
{
    // Runs in the constructor's body because buildContent uses form(), actions() and isBale(),
    // which need the base class constructed.
    setBody(buildContent(), QStringLiteral("supportScroll"));
}

TelegramSupportPage::~TelegramSupportPage() = default;

QWidget* TelegramSupportPage::buildContent()
{
    auto* column = new QWidget;
    m_cards = new QGridLayout(column);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(16);

    const form_ui::Card settings = form_ui::card({}, {}, QStringLiteral("supportSettings"), column);
    m_settings = settings.widget;
    const form_ui::SwitchRow enabled = form_ui::switchRow(
        QStringLiteral("فعال\u200Cسازی پشتیبانی"), QStringLiteral("دکمه پشتیبانی در منوی ربات ظاهر می\u200Cشود."),
        QStringLiteral("enabled"), m_settings);
    settings.content->addWidget(enabled.widget);
    form().bind(QStringLiteral("enabled"), enabled.check);
    guard(enabled.check);
    const form_ui::SwitchRow faqFirst
        = form_ui::switchRow(QStringLiteral("پیشنهاد FAQ قبل از تیکت"), {}, QStringLiteral("show_faq_first"), m_settings);
    settings.content->addWidget(faqFirst.widget);
    form().bind(QStringLiteral("show_faq_first"), faqFirst.check);
    guard(faqFirst.check);
    // With support off the suggestion keeps its value, and it is still sent.
    const auto followSupport = [this, enabled, faqFirst] {
        faqFirst.check->setEnabled(enabled.check->isChecked() && !actions().isBusy());
    };
    // The box depends on the switch, on the busy state and on values the form puts in, so each of
    // them triggers a new check. The direct call after the connections sets the starting state.
    connect(enabled.check, &QCheckBox::toggled, this, followSupport);
    connect(&actions(), &PageActions::busyChanged, this, followSupport);
    connect(&form(), &EditSession::changed, this, followSupport);
    followSupport();

    const form_ui::Card contact = form_ui::card(QStringLiteral("اطلاعات تماس"), {}, QStringLiteral("supportContact"), column);
    m_contact = contact.widget;
    const form_ui::LineField title = form_ui::lineField(QStringLiteral("عنوان"), QStringLiteral("title"), {}, m_contact);
    contact.content->addWidget(title.widget);
    form().bind(QStringLiteral("title"), title.edit);
    guard(title.edit);
    const form_ui::TextField body = form_ui::textField(QStringLiteral("متن راهنما"), QStringLiteral("body"), 3, {}, m_contact);
    contact.content->addWidget(body.widget);
    form().bind(QStringLiteral("body"), body.edit);
    guard(body.edit);
    const form_ui::LineField phone
        = form_ui::lineField(QStringLiteral("تلفن پشتیبانی"), QStringLiteral("phone"), {.leftToRight = true}, m_contact);
    // A hint for on-screen keyboards, not a check: other characters can still be typed or pasted,
    // and bodyOf only trims them.
    phone.edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form().bind(QStringLiteral("phone"), phone.edit);
    guard(phone.edit);
    const form_ui::LineField hours = form_ui::lineField(QStringLiteral("ساعات پاسخگویی"), QStringLiteral("hours"), {}, m_contact);
    form().bind(QStringLiteral("hours"), hours.edit);
    guard(hours.edit);
    // Neither widget is in a layout yet; arrange() places both in m_phoneHours.
    m_phone = phone.widget;
    m_hours = hours.widget;
    m_phoneHours = new QGridLayout;
    m_phoneHours->setContentsMargins(0, 0, 0, 0);
    m_phoneHours->setSpacing(12);
    contact.content->addLayout(m_phoneHours);
    const form_ui::LineField username = form_ui::lineField(
        isBale() ? QStringLiteral("یوزرنیم پیام\u200Cرسان") : QStringLiteral("یوزرنیم تلگرام"), QStringLiteral("telegram_username"),
        {.hint = QStringLiteral(" بدون @"), .leftToRight = true}, m_contact);
    contact.content->addWidget(username.widget);
    form().bind(QStringLiteral("telegram_username"), username.edit);
    guard(username.edit);

    const form_ui::Card links = form_ui::card({}, {}, QStringLiteral("supportLinks"), column);
    m_links = links.widget;
    // Both stay in reach while the page saves; returning changes nothing here.
    m_faq = form_ui::linkRow(QStringLiteral("help"), QStringLiteral("مدیریت سوالات متداول (FAQ)"), {}, QStringLiteral("faqLink"), m_links);
    // Sets the hidden flag explicitly, because the card's own visibility is decided below with
    // isHidden(). isVisible() would not do there: it stays false for both rows until the page
    // itself is on screen.
    m_faq->setVisible(Routes::has(RouteId::faqAdmin));
    connect(m_faq, &QPushButton::clicked, this, [this] { openRoute(int(RouteId::faqAdmin)); });
    links.content->addWidget(m_faq);
    links.content->addWidget(ui::divider(m_links));
    m_tickets = form_ui::linkRow(QStringLiteral("confirmation_number"), QStringLiteral("تیکت\u200Cهای پشتیبانی"), {},
                                 QStringLiteral("ticketsLink"), m_links);
    m_tickets->setVisible(Routes::has(RouteId::support));
    connect(m_tickets, &QPushButton::clicked, this, [this] { openRoute(int(RouteId::support)); });
    links.content->addWidget(m_tickets);
    // Without either page (a build without them) the card would stand empty.
    m_links->setVisible(!m_faq->isHidden() || !m_tickets->isHidden());

    auto* watcher = new WidthClassWatcher(column);
    connect(watcher, &WidthClassWatcher::changed, this, [this] { arrange(); });
    // The first placement. It comes after the visibility of m_links is settled, since arrange()
    // reads it to choose the span of the settings card.
    arrange();
    return column;
}

void TelegramSupportPage::arrange()
{
    const bool desktop = AppBreakpoints::isDesktop(this);
    // Takes the cards out of the grid only; they keep their parent and contents. On the first call
    // there is nothing to take out.
    for (QWidget* card : {m_settings, m_contact, m_links})
        m_cards->removeWidget(card);
    // A grid keeps its stretch factors when cards leave it, so column 1 goes back to 0 in the
    // narrow form; otherwise the empty column would still claim a share of the width.
    m_cards->setColumnStretch(1, desktop ? 1 : 0);
    if (desktop) {
        // Without the links card the settings span both columns. The hidden card still gets its
        // cell, where it takes no room, so cardOrder() finds all three.
        m_cards->addWidget(m_settings, 0, 0, 1, m_links->isHidden() ? 2 : 1);
        m_cards->addWidget(m_links, 0, 1);
        m_cards->addWidget(m_contact, 1, 0, 1, 2);
    } else {
        m_cards->addWidget(m_settings, 0, 0);
        m_cards->addWidget(m_contact, 1, 0);
        m_cards->addWidget(m_links, 2, 0);
    }
    m_cards->setColumnStretch(0, 1);
    m_phoneHours->removeWidget(m_phone);
    m_phoneHours->removeWidget(m_hours);
    m_phoneHours->addWidget(m_phone, 0, 0);
    m_phoneHours->addWidget(m_hours, desktop ? 0 : 1, desktop ? 1 : 0);
    m_phoneHours->setColumnStretch(1, desktop ? 1 : 0);
}

// Sorts by grid row, then by column: settings, links, contact on desktop and settings, contact,
// links when narrow. A hidden card is listed too.
QList<QWidget*> TelegramSupportPage::cardOrder() const
{
    QList<QWidget*> order{m_settings, m_contact, m_links};
    std::sort(order.begin(), order.end(), [this](QWidget* a, QWidget* b) {
        int ra = 0, ca = 0, rb = 0, cb = 0, span = 0;
        m_cards->getItemPosition(m_cards->indexOf(a), &ra, &ca, &span, &span);
        m_cards->getItemPosition(m_cards->indexOf(b), &rb, &cb, &span, &span);
        return ra != rb ? ra < rb : ca < cb;
    });
    return order;
}

void TelegramSupportPage::openRoute(int route)
{
    RouteArgs args;
    args.session = &session();
    args.context = this;
    args.embedded = false;
    launch(this, Routes::open(RouteId(route), std::move(args)), {.context = QStringLiteral("open a support page")});
}

Json TelegramSupportPage::valuesOf(const Json& section)
{
    Json values = Json::object();
    // The two switches default in opposite directions: support is on only for a true value, the
    // FAQ suggestion unless the value is false.
    values["enabled"] = bot_value::onlyTrue(json::field(section, "enabled"));
    values["show_faq_first"] = bot_value::onUnlessFalse(json::field(section, "show_faq_first"));
    for (const char* key : textKeys)
        values[key] = bot_value::textOr(json::field(section, key), {}).toStdString();
    return values;
}

// Comparing with Json(true) turns any other value into false, so both switches go out as booleans.
// A text of blanks is sent as an empty string, not left out. Both switch keys have to be present,
// as they are in what valuesOf returns.
Json TelegramSupportPage::bodyOf(const Json& values)
{
    Json body = Json::object();
    body["enabled"] = values["enabled"] == Json(true);
    for (const char* key : {"title", "body", "phone", "telegram_username", "hours"})
        body[key] = json::text(values, key).trimmed().toStdString();
    body["show_faq_first"] = values["show_faq_first"] == Json(true);
    return body;
}

EditSession::Save TelegramSupportPage::saveRequest()
{
    return plainSave(true);
}

} // namespace orvanta::bots
