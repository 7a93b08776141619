/*
 * Builds the settings screen for automatic answers to keywords in Instagram direct messages, on
 * top of a shared keyword page. The constructor lays out the sections, binds three values to the
 * base class's form and ends with reload(). readSettings turns loaded settings into form values,
 * renderSettings draws them, and body turns form values back into a request. The two switches save
 * through InstantControl, the cooldown chips through chooseCooldown. Loading, drawing and saving
 * pass the cooldown length through cooldownOf, so they agree on one range.
 */
#include "features/channels/instagram_dm_automation_page.h"

#include "core/async/launch.h"
#include "core/l10n/app_formatters.h"
#include "core/l10n/instagram_copy.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/instant_control.h"
#include "features/channels/widgets/keyword_form_parts.h"

#include <QCheckBox>

#include <algorithm>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvanta::channels {

InstagramDmAutomationPage::InstagramDmAutomationPage(SessionState& session, bool embedded)
    : KeywordAutomationPage(session,
                            {.comment = false,
                             .settingsPath = QStringLiteral("/channels/instagram/dm-automations"),
                             .statsPath = QStringLiteral("/channels/instagram/dm-automations/stats"),
                             .simulateChannel = QStringLiteral("dm"),
                             .copySource = QStringLiteral("/channels/instagram/comment-automations")},
                            InstagramCopy::keywordReplies(), embedded)
{
    setObjectName(QStringLiteral("dmAutomationPage"));
    buildActions(InstagramCopy::keywordReplies(), embedded);

    const KeywordSwitchRow enabled = keywordSwitchRow(
        pick(QStringLiteral("فعال‌سازی پاسخ کلیدواژه"), QStringLiteral("Enable keyword replies")),
        pick(QStringLiteral("اگر مشتری در دایرکت کلیدواژه بفرستد، پاسخ خودکار ارسال می‌شود."),
             QStringLiteral("When a customer sends a keyword in DM, an automatic reply is sent.")),
        QStringLiteral("enabled"), nullptr);
    m_enabled = enabled.check;

    m_cooldownSection = new ExpansionSection(pick(QStringLiteral("فاصله بین پاسخ‌های تکراری"), QStringLiteral("Gap between repeated replies")), {});
    m_cooldownSection->setObjectName(QStringLiteral("cooldownSection"));
    const KeywordSwitchRow cooldown = keywordSwitchRow(
        pick(QStringLiteral("جلوگیری از تکرار سریع"), QStringLiteral("Prevent rapid repeats")),
        pick(QStringLiteral("اگر همان نفر همان کلیدواژه را زود دوباره بفرستد، دوباره جواب خودکار نرود."),
             QStringLiteral("If the same person sends the same keyword again soon, skip another auto reply.")),
        QStringLiteral("cooldown_enabled"), m_cooldownSection);
    m_cooldown = cooldown.check;
    m_cooldownSection->body()->addWidget(cooldown.widget);
    m_chipRow = new QWidget(m_cooldownSection);
    auto* chips = new FlowLayout(m_chipRow);
    // Chips are appended in the order of cooldownChoices. renderSettings pairs the two lists by
    // index, so skipping or reordering a chip here would highlight the wrong one.
    for (const int seconds : cooldownChoices) {
        QPushButton* chip = ui::choiceChip(cooldownLabel(seconds), false, m_chipRow);
        chip->setObjectName(QStringLiteral("cooldown_%1").arg(seconds));
        actions().guard(chip);
        connect(chip, &QPushButton::clicked, this, [this, seconds] { launch(this, chooseCooldown(seconds)); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    m_cooldownSection->body()->addWidget(m_chipRow);

    m_form->bind(QStringLiteral("enabled"), m_enabled);
    m_form->bind(QStringLiteral("cooldown_enabled"), m_cooldown);
    // No widget is bound to the length; the chips write it through chooseCooldown. The starting
    // 300 equals the fallback in cooldownOf and is also one of the choices, so its chip is the one
    // selected until something else is set.
    m_form->bindValue(QStringLiteral("cooldown_seconds"), 300);
    InstantControl::inForm(*m_form, QStringLiteral("enabled"), [this] { return saveRequest(); });
    InstantControl::inForm(*m_form, QStringLiteral("cooldown_enabled"), [this] { return saveRequest(); });
    // The subtitle and the chip row depend on this switch, and renderSettings reads the check box
    // itself, so they follow a toggle at once.
    connect(m_cooldown, &QCheckBox::toggled, this, [this] { renderSettings(); });

    QVBoxLayout* c = column();
    c->addWidget(introLabel(InstagramCopy::keywordVsVitrine()));
    c->addWidget(enabled.widget);
    c->addWidget(m_cooldownSection);
    c->addWidget(conflictSection());
    c->addWidget(statsChips());
    addStatChip(pick(QStringLiteral("کل ارسال"), QStringLiteral("Total sent")), "total_sent");
    addStatChip(pick(QStringLiteral("امروز"), QStringLiteral("Today")), "sent_today");
    addStatChip(pick(QStringLiteral("کاربر یکتا"), QStringLiteral("Unique users")), "unique_users");
    statsChips()->layout()->addWidget(statsRefresh());
    c->addWidget(recipientDetails());
    setSimulateTexts(pick(QStringLiteral("متن نمونه مشتری"), QStringLiteral("Sample customer text")),
                     pick(QStringLiteral("مثلاً قیمت آیفون"), QStringLiteral("e.g. iPhone price")));
    c->addWidget(simulatorSection());
    c->addWidget(suggestionSection());
    c->addWidget(rulesSection());
    c->addStretch(1);
    // Comes last because renderSettings uses the switch, the section and the chip row without null
    // checks.
    reload();
}

// Takes the largest unit that fits and drops the remainder by integer division: 60 gives "1
// minute", 1800 gives "30 minutes", 5400 gives "1 hour". From 86400 up the text stays "24 hours",
// which is also the upper limit of cooldownOf.
QString InstagramDmAutomationPage::cooldownLabel(int seconds)
{
    if (seconds >= 86400)
        return pick(QStringLiteral("۲۴ ساعت"), QStringLiteral("24 hours"));
    // Plain digits on both screens; English says "1 minute", not "1 minutes".
    const auto words = [](int count, const QString& fa, const QString& one, const QString& many) {
        return QString::number(count) + pick(fa, count == 1 ? one : many);
    };
    if (seconds >= 3600)
        return words(seconds / 3600, QStringLiteral(" ساعت"), QStringLiteral(" hour"), QStringLiteral(" hours"));
    if (seconds >= 60)
        return words(seconds / 60, QStringLiteral(" دقیقه"), QStringLiteral(" minute"), QStringLiteral(" minutes"));
    return words(seconds, QStringLiteral(" ثانیه"), QStringLiteral(" second"), QStringLiteral(" seconds"));
}

int InstagramDmAutomationPage::cooldownOf(const Json& value)
{
    if (!value.is_number())
        return 300;
    // Clamping happens in 64 bits, before the narrowing to int, so a huge number ends at the limit
    // instead of wrapping. 45.9 becomes 45 and then 60; 100000 becomes 86400.
    const qint64 whole = json::truncated(value.get<double>()).value_or(300);
    return int(std::clamp<qint64>(whole, 60, 86400));
}

Json InstagramDmAutomationPage::readSettings(const Json& settings, const Json&)
{
    // The two switches fail in opposite directions. Replies are on only for a literal true, while
    // the cooldown is off only for a literal false, so a null in both fields gives no replies and
    // an active cooldown.
    Json values{{"enabled", json::field(settings, "enabled") == Json(true)},
                {"cooldown_enabled", json::field(settings, "cooldown_enabled") != Json(false)},
                {"cooldown_seconds", cooldownOf(json::field(settings, "cooldown_seconds"))}};
    return values;
}

Json InstagramDmAutomationPage::body(const Json& values) const
{
    Json out = Json::object();
    // The defaults for absent keys match readSettings: replies off, cooldown on, 300 seconds. The
    // rules go in the same body as the switches, and an absent list is sent as an empty array.
    out["enabled"] = values.value("enabled", false) == true;
    out["cooldown_enabled"] = values.value("cooldown_enabled", true) == true;
    out["cooldown_seconds"] = cooldownOf(values.value("cooldown_seconds", Json(300)));
    out["rules"] = values.value("rules", Json::array());
    return out;
}

QString InstagramDmAutomationPage::savedText() const
{
    return pick(QStringLiteral("پاسخ کلیدواژه ذخیره شد"), QStringLiteral("Keyword replies saved"));
}

QStringList InstagramDmAutomationPage::ruleLineParts(const InstagramKeywordRuleDraft& rule) const
{
    // Parts appear in a fixed order and only where they apply, so the list can be empty. A text
    // rule with one attachment and two quick replies gives "1 attachment" and "2 buttons"; its
    // custom text is not mentioned.
    QStringList parts;
    if (rule.customText && rule.replyType != InstagramReplyType::text)
        parts << pick(QStringLiteral("متن سفارشی"), QStringLiteral("Custom text"));
    if (!rule.mediaItems.isEmpty())
        parts << AppFormatters::integer(rule.mediaItems.size()) + pick(QStringLiteral(" پیوست"), rule.mediaItems.size() == 1 ? QStringLiteral(" attachment") : QStringLiteral(" attachments"));
    if (!rule.quickReplies.isEmpty())
        parts << AppFormatters::integer(rule.quickReplies.size()) + pick(QStringLiteral(" دکمه"), rule.quickReplies.size() == 1 ? QStringLiteral(" button") : QStringLiteral(" buttons"));
    return parts;
}

OwnedTask<> InstagramDmAutomationPage::chooseCooldown(int seconds)
{
    // Before loading, the form holds only the bound defaults, and a save could put those over the
    // stored settings, so an early tap does nothing.
    if (!m_form->isLoaded())
        co_return;
    m_form->setValue(QStringLiteral("cooldown_seconds"), seconds);
    // Drawn before the save is awaited, so the chosen chip and the subtitle change without waiting
    // for the server.
    renderSettings();
    co_await save();
}

void InstagramDmAutomationPage::renderSettings()
{
    const int seconds = cooldownOf(m_form->value(QStringLiteral("cooldown_seconds")));
    const bool on = m_cooldown->isChecked();
    m_cooldownSection->setSubtitle(on ? pick(QStringLiteral("هر قانون برای هر نفر حداکثر یک‌بار در "),
                                             QStringLiteral("Each rule fires at most once per person every "))
                                            + cooldownLabel(seconds)
                                      : pick(QStringLiteral("خاموش — هر بار پاسخ می‌دهد"), QStringLiteral("Off — replies every time")));
    m_chipRow->setVisible(on);
    // A stored length need not be one of the choices: 600 passes cooldownOf unchanged, the
    // subtitle says "10 minutes" and no chip is selected.
    for (int i = 0; i < m_chips.size(); ++i)
        ui::setChipSelected(m_chips.at(i), cooldownChoices[i] == seconds);
    // The recipients section shows only when there are recipients.
    recipientDetails()->setVisible(!json::field(stats(), "recipients").empty());
}

} // namespace orvanta::channels
