#pragma once

#include "features/channels/keyword_automation_page.h"

class QCheckBox;

namespace orvanta::channels {

// "Keyword replies": the rules that answer a keyword written in a direct
// message, the master switch and the gap before one rule answers the same
// person again.
class InstagramDmAutomationPage final : public KeywordAutomationPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramDmAutomationPage)

public:
    static constexpr int cooldownChoices[] = {60, 300, 1800, 86400};

    InstagramDmAutomationPage(SessionState& session, bool embedded);

    // The cooldown in words, in plain digits ("2 hours", "24 hours").
    static QString cooldownLabel(int seconds);
    // cooldown_seconds as loaded: a number truncated into 60…86400, else 300.
    static int cooldownOf(const Json& value);

    QCheckBox* enabledSwitch() const { return m_enabled; }
    QCheckBox* cooldownSwitch() const { return m_cooldown; }
    QList<QPushButton*> cooldownChips() const { return m_chips; }
    ExpansionSection* cooldownSection() const { return m_cooldownSection; }
    OwnedTask<> chooseCooldown(int seconds);

protected:
    Json readSettings(const Json& settings, const Json& stats) override;
    Json body(const Json& values) const override;
    QString savedText() const override;
    QStringList ruleLineParts(const InstagramKeywordRuleDraft& rule) const override;
    void renderSettings() override;

private:
    QCheckBox* m_enabled;
    QCheckBox* m_cooldown;
    ExpansionSection* m_cooldownSection;
    QWidget* m_chipRow;
    QList<QPushButton*> m_chips;
};

} // namespace orvanta::channels
