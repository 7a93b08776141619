#include "features/customers/loyalty_settings_page.h"

#include "core/api/answer_reader.h"
#include "core/api/api_exception.h"
#include "core/async/launch.h"
#include "core/session/session_state.h"
#include "core/widgets/app_bar.h"
#include "core/widgets/app_dialog.h"
#include "core/widgets/app_empty_state.h"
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

namespace orvanta {

LoyaltySettingsPage::LoyaltySettingsPage(SessionState& session, QWidget* parent)
    : AppPage(QStringLiteral("باشگاه مشتریان و وفاداری"), parent)
    , m_session(session)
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

    m_stack = new QStackedWidget(this);
    setContent(m_stack);
    refreshSaveState();
    reload();
    launch(this, loadAnalytics());
}

LoyaltySettingsPage::~LoyaltySettingsPage() = default;

OwnedTask<> LoyaltySettingsPage::load(LoadMode)
{
    m_loaded = false;
    refreshSaveState();
    std::optional<QString> failure;
    try {
        // Without its "data" the page would offer the defaults to save.
        const Json answer = co_await m_session.api().get(QStringLiteral("/store/loyalty"));
        m_settings = loyalty::read(answer::dataObject(answer), m_settings);
    } catch (const ApiException& e) {
        failure = e.message();
    }
    // A failed load says why and offers nothing to save: defaults must never
    // overwrite the stored club.
    if (failure) {
        if (!m_failure) {
            m_failure = new AppEmptyState(*failure, QStringLiteral("error_outline"));
            m_failure->setObjectName(QStringLiteral("loyaltyLoadFailure"));
            m_stack->addWidget(m_failure);
        }
        m_failure->messageLabel()->setText(*failure);
        m_stack->setCurrentWidget(m_failure);
    } else {
        m_loaded = true;
        buildTabs();
        m_stack->setCurrentWidget(m_tabs);
    }
    state().setContent();
    refreshSaveState();
}

void LoyaltySettingsPage::refreshSaveState()
{
    const bool can = m_loaded && !m_saving;
    for (ui::BusyButton* button : m_footerSaves) {
        button->setEnabled(can);
        button->setBusy(m_saving);
        button->setLabel(m_saving ? QStringLiteral("در حال ذخیره…") : QStringLiteral("ذخیره تنظیمات"));
    }
    m_save->setEnabled(can);
    m_save->setBusy(m_saving);
    for (QWidget* control : m_controls)
        control->setEnabled(!m_saving);
}

void LoyaltySettingsPage::showFieldErrors(const QMap<QString, QString>& errors)
{
    for (auto it = m_errors.cbegin(); it != m_errors.cend(); ++it) {
        const QString error = errors.value(it.key());
        it.value()->setText(error);
        it.value()->setVisible(!error.isEmpty());
    }
}

OwnedTask<> LoyaltySettingsPage::save()
{
    if (!m_loaded || m_saving)
        co_return;
    const loyalty::Body out = loyalty::body(m_settings);
    showFieldErrors(out.errors);
    if (!out.errors.isEmpty()) {
        showSnack(QStringLiteral("مقدار بعضی از فیلدها عدد معتبر نیست."));
        co_return;
    }
    m_saving = true;
    refreshSaveState();
    struct Done
    {
        QPointer<LoyaltySettingsPage> page;
        ~Done()
        {
            if (page) {
                page->m_saving = false;
                page->refreshSaveState();
            }
        }
    } done{this};
    try {
        co_await m_session.api().put(QStringLiteral("/store/loyalty"), out.body);
    } catch (const ApiException& e) {
        showSnack(e.message());
        co_return;
    }
    showSnack(QStringLiteral("تنظیمات باشگاه مشتریان ذخیره شد"));
    launch(this, loadAnalytics());
}

OwnedTask<> LoyaltySettingsPage::loadAnalytics()
{
    m_analyticsLoading = true;
    refreshAnalytics();
    try {
        const Json answer = co_await m_session.api().get(QStringLiteral("/store/loyalty/analytics"));
        // Figures that cannot be read are not zeros: the ones shown stay.
        if (const Json& data = json::field(answer, "data"); data.is_object())
            m_analytics = data;
    } catch (const ApiException&) {
        // The figures are extra: the ones shown before stay.
    }
    m_analyticsLoading = false;
    refreshAnalytics();
}

OwnedTask<> LoyaltySettingsPage::showTierDialog(std::optional<int> index)
{
    const Json tiers = m_settings.tiers;
    const bool editing = index && *index >= 0 && *index < static_cast<int>(tiers.size());
    const Json tier = editing ? tiers[static_cast<size_t>(*index)] : Json::object();
    ScopedDialog<AppDialog> dialog(new AppDialog(this, QStringLiteral("tierDialog"),
                                                 editing ? QStringLiteral("ویرایش سطح وفاداری") : QStringLiteral("افزودن سطح وفاداری جدید")));
    auto addField = [&](const QString& label, const QString& text, const QString& name) {
        dialog->body()->addWidget(ui::fieldLabel(label, dialog.get()));
        auto* edit = new QLineEdit(text, dialog.get());
        edit->setObjectName(name);
        dialog->body()->addWidget(edit);
        QLabel* error = ui::errorLabel({}, dialog.get());
        error->setObjectName(name + QStringLiteral("Error"));
        error->setVisible(false);
        dialog->body()->addWidget(error);
        return std::pair{edit, error};
    };
    const auto [name, nameError] = addField(QStringLiteral("عنوان سطح (الزامی)"), editing ? json::text(tier, "name") : QString(),
                                            QStringLiteral("tierName"));
    name->setPlaceholderText(QStringLiteral("مثلاً برنزی، نقره\u200Cای، طلایی، VIP..."));
    const QString minSpend = editing ? QString::number(customer_record::count(json::field(tier, "min_spend"))) : QString();
    const auto [spend, spendError] = addField(QStringLiteral("حداقل مجموع خرید (تومان)"), minSpend, QStringLiteral("tierMinSpend"));
    const auto [percent, percentError] = addField(QStringLiteral("درصد کشبک هدیه"), editing ? loyalty::numberText(json::field(tier, "percent")) : QString(),
                                                  QStringLiteral("tierPercent"));
    name->setFocus();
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
    const std::optional<QString> key = editing && json::field(tier, "key").is_string()
                                           ? std::optional<QString>(json::text(tier, "key"))
                                           : std::nullopt;
    const Json made = loyalty::makeTier(name->text(), spend->text(), percent->text(), key, m_nowMs());
    m_settings.tiers = loyalty::putTier(m_settings.tiers, editing ? index : std::nullopt, made);
    refreshTiers();
}

void LoyaltySettingsPage::deleteTier(int index)
{
    if (m_settings.tiers.size() <= 1) {
        showSnack(QStringLiteral("حداقل یک سطح باید وجود داشته باشد."));
        return;
    }
    if (index < 0 || index >= static_cast<int>(m_settings.tiers.size()))
        return;
    m_settings.tiers.erase(m_settings.tiers.begin() + index);
    refreshTiers();
}

} // namespace orvanta
