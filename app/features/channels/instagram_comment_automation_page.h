#pragma once

#include "features/channels/keyword_automation_page.h"

#include <QFrame>

class QCheckBox;
class QProgressBar;

namespace orvanta::channels {

// "Comment to DM": the rules that answer a keyword written under a post with
// a private message, the public reply texts posted under the comment, the
// human-like delay and the hourly use of Meta's private-reply cap.
class InstagramCommentAutomationPage final : public KeywordAutomationPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramCommentAutomationPage)

public:
    static constexpr int maxReplyBoxes = 8;
    static constexpr int minReplyBoxes = 3;

    explicit InstagramCommentAutomationPage(SessionState& session);

    // The loaded public reply texts: the list's, else the single text, else the three defaults.
    static QStringList replyTextsOf(const Json& settings);

    QCheckBox* enabledSwitch() const { return m_enabled; }
    QCheckBox* publicReplySwitch() const { return m_publicReply; }
    QCheckBox* humanDelaySwitch() const { return m_humanDelay; }
    QList<QLineEdit*> replyBoxes() const { return m_boxes; }
    QList<QToolButton*> replyBoxDeletes() const;
    QPushButton* addReplyBox() const { return m_addBox; }
    QLineEdit* simulatePostField() const { return m_simulateMedia; }
    QLabel* rateLine() const { return m_rateLine; }
    QLabel* rateNote() const { return m_rateNote; }
    QProgressBar* rateBar() const { return m_rateBar; }
    QWidget* rateCard() const { return m_rateCard; }

    void appendReplyBox(const QString& text = {});
    void removeReplyBox(int index);

protected:
    Json readSettings(const Json& settings, const Json& stats) override;
    Json body(const Json& values) const override;
    QString savedText() const override;
    QStringList ruleLineParts(const InstagramKeywordRuleDraft& rule) const override;
    void onSaved(const Json& answer) override;
    void onStats(const Json& stats) override;
    void renderSettings() override;
    Json simulateExtra() const override;

private:
    void replaceReplyBoxes(QStringList texts);
    void renderBoxes();
    void renderRateLimit();

    QCheckBox* m_enabled;
    QCheckBox* m_publicReply;
    QCheckBox* m_humanDelay;
    QWidget* m_boxesPart;
    QVBoxLayout* m_boxRows;
    QList<QLineEdit*> m_boxes;
    QPushButton* m_addBox;
    QLineEdit* m_simulateMedia;
    Json m_rateLimit = Json::object();
    QFrame* m_rateCard;
    QLabel* m_rateLine;
    QProgressBar* m_rateBar;
    QLabel* m_rateNote;
    QLabel* m_noRecipients;
};

} // namespace orvanta::channels
