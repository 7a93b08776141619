/*
 * Shows the club's settings as an editable form and saves them as a whole. m_settings is the
 * working copy: load() fills it, the tier dialog and deleteTier() change it, and save() turns it
 * into the request body. m_form reaches it through a getter and a setter built on settingsValue()
 * and settingsFrom(), so code that changes m_settings directly calls noteEdited() afterwards. The
 * analytics figures have a page state of their own, so they load and fail apart from the form.
 */
#include "features/customers/loyalty_settings_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/page_actions.h"
#include "core/widgets/routes.h"
#include "core/widgets/ui.h"
#include "features/customers/customer_record.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvanta::customers {

namespace {

// The settings as a form value and back.
Json settingsValue(const loyalty::Settings& s)
{
    // These keys belong to the form and partly differ from the store's, such as expiry_days
    // against loyalty_cashback_expiry_days. settingsFrom() must read back each key written here,
    // or that field loses its value when the form sets one. Numbers travel as typed text, so
    // half-typed input survives the round trip.
    return Json{{"wallet_enabled", s.walletEnabled},
                {"loyalty_enabled", s.loyaltyEnabled},
                {"exclude_discounted", s.excludeDiscounted},
                {"tiers_enabled", s.tiersEnabled},
                {"expiry_enabled", s.expiryEnabled},
                {"expiry_notify_enabled", s.expiryNotifyEnabled},
                {"referral_enabled", s.referralEnabled},
                {"sms_notify_enabled", s.smsNotifyEnabled},
                {"percent", json::toStd(s.percent)},
                {"min_order", json::toStd(s.minOrder)},
                {"max_cashback", json::toStd(s.maxCashback)},
                {"expiry_days", json::toStd(s.expiryDays)},
                {"notify_days_before", json::toStd(s.notifyDaysBefore)},
                {"notify_text", json::toStd(s.notifyText)},
                {"expired_text", json::toStd(s.expiredText)},
                {"reward_referrer", json::toStd(s.rewardReferrer)},
                {"reward_friend", json::toStd(s.rewardFriend)},
                {"invite_text", json::toStd(s.inviteText)},
                {"tiers", s.tiers}};
}

loyalty::Settings settingsFrom(const Json& v)
{
    loyalty::Settings s;
    // Only a JSON true counts, the number 1 does not. That is enough here, as settingsValue()
    // writes the switches as booleans.
    const auto flag = [&](const char* key) { return json::field(v, key) == true; };
    s.walletEnabled = flag("wallet_enabled");
    s.loyaltyEnabled = flag("loyalty_enabled");
    s.excludeDiscounted = flag("exclude_discounted");
    s.tiersEnabled = flag("tiers_enabled");
    s.expiryEnabled = flag("expiry_enabled");
    s.expiryNotifyEnabled = flag("expiry_notify_enabled");
    s.referralEnabled = flag("referral_enabled");
    s.smsNotifyEnabled = flag("sms_notify_enabled");
    s.percent = json::text(v, "percent");
    s.minOrder = json::text(v, "min_order");
    s.maxCashback = json::text(v, "max_cashback");
    s.expiryDays = json::text(v, "expiry_days");
    s.notifyDaysBefore = json::text(v, "notify_days_before");
    s.notifyText = json::text(v, "notify_text");
    s.expiredText = json::text(v, "expired_text");
    s.rewardReferrer = json::text(v, "reward_referrer");
    s.rewardFriend = json::text(v, "reward_friend");
    s.inviteText = json::text(v, "invite_text");
    s.tiers = json::field(v, "tiers");
    return s;
}

} // namespace

// Signals are connected before reload() and loadAnalytics() at the end, so state changes of the
// first loads already reach the refresh methods. refreshSaveState() is called once by hand to set
// the buttons before a signal arrives.
LoyaltySettingsPage::LoyaltySettingsPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("باشگاه مشتریان و وفاداری"), parent)
    , m_session(session)
    , m_form(new EditSession(this))
    , m_analyticsState(new PageState(this))
    , m_nowMs([] { return QDateTime::currentMSecsSinceEpoch(); })
{
    setObjectName(QStringLiteral("loyaltySettingsPage"));
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_campaigns = ui::iconButton(QStringLiteral("campaign"), QStringLiteral("ارسال پیامک و بازاریابی باشگاه"), bar);
    m_campaigns->setObjectName(QStringLiteral("campaignsButton"));
    m_campaigns->setVisible(Routes::has(RouteId::smsMarketing));
    connect(m_campaigns, &QToolButton::clicked, this, [this] {
        RouteArgs args;
        args.session = &m_session;
        args.context = this;
        launch(this, Routes::open(RouteId::smsMarketing, std::move(args)));
    });
    m_save = new ui::BusyButton(QStringLiteral("ذخیره"), ui::ButtonKind::text, bar);
    m_save->setObjectName(QStringLiteral("barSaveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { launch(this, save()); });
    barLayout->addWidget(m_campaigns);
    barLayout->addWidget(m_save);
    if (appBar())
        appBar()->addActionWidget(bar);

    // A club never set up opens with the defaults under this line.
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QLabel* emptyNote = ui::mutedLabel(QStringLiteral("هنوز چیزی اینجا ذخیره نشده؛ فرم با مقدارهای پیش\u200Cفرض شروع می\u200Cشود."),
                                       ui::TextStyle::bodySmall, body);
    emptyNote->setObjectName(QStringLiteral("startsEmptyNote"));
    emptyNote->setWordWrap(true);
    emptyNote->setContentsMargins(16, 8, 16, 8);
    column->addWidget(emptyNote);
    m_stack = new QStackedWidget(body);
    column->addWidget(m_stack, 1);
    setContent(body);
    m_form->setEmptyNote(emptyNote);
    m_form->bind(QStringLiteral("settings"), EditSession::Binding{nullptr, [this] { return settingsValue(m_settings); },
                                                                  [this](const Json& value) {
                                                                      // The tabs are rebuilt only for a value that
                                                                      // differs; setting the value already held leaves the
                                                                      // widgets as they are.
                                                                      if (value == settingsValue(m_settings))
                                                                          return;
                                                                      m_settings = settingsFrom(value);
                                                                      buildTabs();
                                                                  }});
    connect(m_form, &EditSession::changed, this, [this] { refreshSaveState(); });
    connect(&actions(), &PageActions::busyChanged, this, [this] { refreshSaveState(); });
    connect(&state(), &PageState::changed, this, [this] { refreshSaveState(); });
    connect(m_analyticsState, &PageState::changed, this, [this] { refreshAnalytics(); });
    refreshSaveState();
    reload();
    launch(this, loadAnalytics());
}

LoyaltySettingsPage::~LoyaltySettingsPage() = default;

bool LoyaltySettingsPage::isLoaded() const
{
    return m_form->isLoaded() && state().hasContent();
}

bool LoyaltySettingsPage::isSaving() const
{
    return m_form->isSaving();
}

bool LoyaltySettingsPage::isLoadingAnalytics() const
{
    return m_analyticsState->isFetching();
}

// The first load builds the tabs from the answer. A later one leaves m_settings and the tabs in
// place here and hands the new values to the form as its loaded state.
OwnedTask<> LoyaltySettingsPage::load(LoadMode mode)
{
    // A failed load shows why with a retry and offers nothing to save:
    // defaults must never overwrite the stored club. A "data" that is absent
    // or no object is a club never set up: the defaults, ready to save.
    co_await m_form->load(
        mode, [this] { return m_session.api().get(QStringLiteral("/store/loyalty")); }, {.missingIsEmpty = true, .otherIsEmpty = true},
        [this](const Json& club) { return loyalty::read(club, m_settings); },
        [this](loyalty::Settings&& loaded) {
            // What was changed and not saved stays.
            if (!m_tabs) {
                m_settings = loaded;
                buildTabs();
            }
            // The loaded value is passed, not m_settings, so after a repeat load the two can
            // differ by the unsaved edits. The tabs must exist by now, as the next line makes them
            // current.
            m_form->setLoaded({{"settings", settingsValue(loaded)}});
            m_stack->setCurrentWidget(m_tabs);
        });
    refreshSaveState();
}

// Runs on changes of the form, the page's actions and its state, since each has a part in whether
// saving is possible. It works everything out afresh, so an extra call changes nothing.
void LoyaltySettingsPage::refreshSaveState()
{
    const bool saving = m_form->isSaving();
    const bool can = m_form->canSave() && !actions().isBusy();
    // Only the footer buttons swap their label; the bar button shows a running save through
    // setBusy() alone.
    for (ui::BusyButton* button : m_footerSaves) {
        button->setEnabled(can);
        button->setBusy(saving);
        button->setLabel(saving ? QStringLiteral("در حال ذخیره…") : QStringLiteral("ذخیره تنظیمات"));
    }
    m_save->setEnabled(can);
    m_save->setBusy(saving);
}

void LoyaltySettingsPage::showFieldErrors(const QMap<QString, QString>& errors)
{
    // The walk goes over the labels, not the errors, so a field that is right again loses its old
    // message: value() gives an empty string for a key without an error. Labels must be keyed by
    // the names loyalty::body() uses, such as loyalty_cashback_percent, or an error finds no
    // label.
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it) {
        const QString error = errors.value(it.key());
        it.value()->setText(error);
        it.value()->setVisible(!error.isEmpty());
    }
}

OwnedTask<> LoyaltySettingsPage::save()
{
    if (!m_form->canSave() || actions().isBusy())
        co_return;
    const loyalty::Body out = loyalty::body(m_settings);
    // Runs with an empty map too, which clears the messages of an earlier try. With errors the
    // body holds fallbacks in place of what was typed, so sending it would store 0 for an
    // unreadable minimum order.
    showFieldErrors(out.errors);
    if (!out.errors.isEmpty()) {
        showSnack(QStringLiteral("مقدار بعضی از فیلدها عدد معتبر نیست."));
        co_return;
    }
    // The body is built before the wait and copied into the request, so edits made while it runs
    // do not alter what is sent. The value the form passes in is left unused, as its keys are not
    // the store's.
    const bool saved = co_await m_form->save({.request = [this, body = out.body](const Json&) {
                                                  return m_session.api().put(QStringLiteral("/store/loyalty"), body);
                                              },
                                              .successText = QStringLiteral("تنظیمات باشگاه مشتریان ذخیره شد"),
                                              .preferAnswerMessage = false});
    if (saved)
        launch(this, loadAnalytics());
}

OwnedTask<> LoyaltySettingsPage::loadAnalytics()
{
    // The figures are extra: a failure keeps the ones shown before, and so do
    // figures that cannot be read (they are not zeros).
    co_await m_analyticsState->load(
        LoadMode::quiet, [this] { return m_session.api().get(QStringLiteral("/store/loyalty/analytics")); },
        [](const Json& answer) {
            const Json& data = json::field(answer, "data");
            return data.is_object() ? std::optional<Json>(data) : std::nullopt;
        },
        [this](std::optional<Json>&& figures) {
            if (figures)
                m_analytics = std::move(figures);
        });
}

// Adds a tier, or edits the one at index; an index outside the list counts as adding. The input
// goes through tierErrors() on confirm, then makeTier() and putTier(). A cancelled dialog leaves
// m_settings untouched.
OwnedTask<> LoyaltySettingsPage::showTierDialog(std::optional<int> index)
{
    // A copy, not a reference: the coroutine waits for the dialog below, and m_settings.tiers can
    // be replaced meanwhile.
    const Json tiers = m_settings.tiers;
    const bool editing = index && *index >= 0 && *index < static_cast<int>(tiers.size());
    const Json tier = editing ? tiers[static_cast<size_t>(*index)] : Json::object();
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("tierDialog"),
                                                 editing ? QStringLiteral("ویرایش سطح وفاداری") : QStringLiteral("افزودن سطح وفاداری جدید")));
    // A field with its unit beside it and, under it, its error and what it means.
    auto addField = [&](const QString& label, const QString& text, const QString& name, const QString& suffix = {},
                        const QString& helper = {}) {
        dialog->body()->addWidget(ui::fieldLabel(label, dialog.get()));
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(text, dialog.get());
        edit->setObjectName(name);
        row->addWidget(edit, 1);
        // A unit marks the number fields, which are laid out left to right amid Persian text.
        // Object names build on name: tierPercent gives tierPercentSuffix, tierPercentError and
        // tierPercentHelper.
        if (!suffix.isEmpty()) {
            edit->setLayoutDirection(Qt::LeftToRight);
            QLabel* unit = ui::mutedLabel(suffix, ui::TextStyle::bodyMedium, dialog.get());
            unit->setObjectName(name + QStringLiteral("Suffix"));
            row->addWidget(unit);
        }
        dialog->body()->addLayout(row);
        QLabel* error = ui::errorLabel({}, dialog.get());
        error->setObjectName(name + QStringLiteral("Error"));
        error->setVisible(false);
        dialog->body()->addWidget(error);
        if (!helper.isEmpty()) {
            QLabel* help = ui::mutedLabel(helper, ui::TextStyle::bodySmall, dialog.get());
            help->setObjectName(name + QStringLiteral("Helper"));
            dialog->body()->addWidget(help);
        }
        return std::pair{edit, error};
    };
    const auto [name, nameError] = addField(QStringLiteral("عنوان سطح (الزامی)"), editing ? json::text(tier, "name") : QString(),
                                            QStringLiteral("tierName"));
    name->setPlaceholderText(QStringLiteral("مثلاً برنزی، نقره\u200Cای، طلایی، VIP..."));
    const QString minSpend = editing ? QString::number(customer_record::count(json::field(tier, "min_spend"))) : QString();
    const auto [spend, spendError] = addField(QStringLiteral("حداقل مجموع خرید (تومان)"), minSpend, QStringLiteral("tierMinSpend"),
                                              QStringLiteral("تومان"), QStringLiteral("مجموع پرداختی\u200Cهای قبلی مشتری در فروشگاه"));
    const auto [percent, percentError] = addField(QStringLiteral("درصد کشبک هدیه"), editing ? loyalty::numberText(json::field(tier, "percent")) : QString(),
                                                  QStringLiteral("tierPercent"), QStringLiteral("درصد"),
                                                  QStringLiteral("درصد شارژ هدیه کیف پول پس از هر خرید"));
    name->setFocus();
    // The init-captures copy the pointers under their own names, as some compilers refuse to
    // capture structured bindings directly.
    dialog->addConfirmActions(QStringLiteral("ثبت"), [name = name, spend = spend, percent = percent, nameError = nameError,
                                                     spendError = spendError, percentError = percentError] {
        const QMap<QString, QString> errors = loyalty::tierErrors(name->text(), spend->text(), percent->text());
        const std::pair<QLabel*, QString> shown[] = {{nameError, errors.value(QStringLiteral("name"))},
                                                     {spendError, errors.value(QStringLiteral("min_spend"))},
                                                     {percentError, errors.value(QStringLiteral("percent"))}};
        for (const auto& [label, text] : shown) {
            label->setText(text);
            label->setVisible(!text.isEmpty());
        }
        return errors.isEmpty();
    });
    if (co_await dialog.exec() != QDialog::Accepted)
        co_return;
    // An edited tier keeps its key even when renamed; one whose key is no string gets a new one
    // from the clock, like an added tier.
    const std::optional<QString> key = editing && json::field(tier, "key").is_string()
                                           ? std::optional<QString>(json::text(tier, "key"))
                                           : std::nullopt;
    // The edits are children of the dialog, so their texts have to be read while it is still in
    // scope.
    const Json made = loyalty::makeTier(name->text(), spend->text(), percent->text(), key, m_nowMs());
    // Works on the current list, not the copy above. putTier() sorts again, so an edit can move
    // the row: silver raised from 3000000 to 12000000 ends up after gold at 10000000. Row indexes
    // taken before this may point at another tier.
    m_settings.tiers = loyalty::putTier(m_settings.tiers, editing ? index : std::nullopt, made);
    refreshTiers();
    // Comes after m_settings is changed, because the bound getter reads it as it stands.
    m_form->noteEdited(QStringLiteral("settings"));
}

void LoyaltySettingsPage::deleteTier(int index)
{
    // The last tier stays, in step with loyalty::read(), which ignores an empty list and would
    // keep the earlier tiers instead. This test comes before the index check, so with one tier
    // left any index gets the message.
    if (m_settings.tiers.size() <= 1) {
        showSnack(QStringLiteral("حداقل یک سطح باید وجود داشته باشد."));
        return;
    }
    if (index < 0 || index >= static_cast<int>(m_settings.tiers.size()))
        return;
    m_settings.tiers.erase(m_settings.tiers.begin() + index);
    refreshTiers();
    m_form->noteEdited(QStringLiteral("settings"));
}

} // namespace orvanta::customers
