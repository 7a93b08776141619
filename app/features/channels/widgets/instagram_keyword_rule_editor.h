#pragma once

#include "core/async/owned_task.h"
#include "core/json.h"
#include "features/channels/widgets/instagram_keyword_rule_models.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {
class FlowLayout;
class InstagramMediaAttachField;
class PageState;
class RecordListView;
class SearchField;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

class ExpansionSection;
class InstagramPostRowDelegate;

// The product and showcase pickers the editor opens: one product's record,
// or the showcase's product records in order (none when closed without a
// choice). The inbox's catalog pickers unless a test puts fakes here.
struct KeywordRulePickers
{
    std::function<QCoro::Task<std::optional<Json>>(QWidget* context, SessionState& session)> product;
    std::function<QCoro::Task<std::optional<Json>>(QWidget* context, SessionState& session, QList<qint64> selected)> showcase;
};
KeywordRulePickers& keywordRulePickers();
KeywordRulePickers defaultKeywordRulePickers();

// The form of one keyword rule: the keyword, the reply (text, one product or
// a showcase of products or a ready pack), and more options (follow gate,
// attachments, quick-reply buttons for DM rules, a post scope for comment
// rules). It edits its own copy; "Save rule" checks it and closes with it.
class InstagramKeywordRuleEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramKeywordRuleEditor)

public:
    struct Options
    {
        QStringList knownPayloads;
        bool showPostScope = false;
        bool showQuickReplies = false;
        QList<InstagramVitrinePackOption> vitrinePacks;
    };

    InstagramKeywordRuleEditor(SessionState& session, const InstagramKeywordRuleDraft& initial, Options options,
                               QWidget* parent = nullptr);
    ~InstagramKeywordRuleEditor() override;

    QString title() const;
    QWidget* footer() const { return m_footer; }
    const InstagramKeywordRuleDraft& draft() const { return m_draft; }

    // The first failing check's message, or none.
    std::optional<QString> validate() const;
    // Checks, normalises and closes with the rule; false (and a snack) when a check fails.
    bool submit();
    // The rule as "Save rule" would return it (after validate()).
    InstagramKeywordRuleDraft normalized() const;

    void setReplyType(InstagramReplyType type);
    void setPickMode(InstagramVitrinePickMode mode);
    OwnedTask<> pickProduct();
    OwnedTask<> pickShowcase();
    void removeShowcaseProduct(int index);
    void addQuickReply();
    bool hasUnmatchedQuickReply() const;
    void addManualPostId();
    void togglePost(const QString& id);
    OwnedTask<> ensureRecentMedia();
    OwnedTask<> loadMoreMedia();
    // Posts passing the caption search, in list order.
    Json filteredPosts() const;
    // The label of a chosen post's chip.
    QString postChipLabel(const QString& id) const;
    static QString postListLabel(const Json& post);

    QLineEdit* keywordField() const { return m_keyword; }
    QPlainTextEdit* customField() const { return m_custom; }
    QLabel* customLabel() const { return m_customLabel; }
    QPushButton* typeButton(InstagramReplyType type) const;
    QPushButton* productButton() const { return m_productButton; }
    QPushButton* removeProductButton() const { return m_removeProduct; }
    QPushButton* showcaseButton() const { return m_showcaseButton; }
    QWidget* packChoice() const { return m_packChoice; }
    QComboBox* packBox() const { return m_packBox; }
    ExpansionSection* moreOptions() const { return m_more; }
    QCheckBox* followSwitch() const { return m_follow; }
    QPlainTextEdit* followField() const { return m_followText; }
    QLineEdit* quickReplyField() const { return m_qrField; }
    QWidget* quickReplyWarning() const { return m_qrWarning; }
    QWidget* quickReplyAddRow() const { return m_qrAddRow; }
    SearchField* postSearch() const { return m_mediaSearch; }
    RecordListView* postList() const { return m_postList; }
    QLabel* postMessage() const { return m_postMessage; }
    QPushButton* loadMorePosts() const { return m_loadMore; }
    QLineEdit* manualPostField() const { return m_manualId; }
    InstagramMediaAttachField* attachments() const { return m_attach; }
    const Json& recentMedia() const { return m_recentMedia; }
    PageState& mediaState() const { return *m_media; }

private:
    void build();
    QWidget* buildReply();
    void buildMore();
    void buildQuickReplies(QVBoxLayout* column);
    void buildPostScope(QVBoxLayout* column);
    void refresh();
    void refreshProducts();
    void refreshQuickReplies();
    void refreshPosts();
    OwnedTask<> fetchMedia(bool first);

    SessionState& m_session;
    const InstagramKeywordRuleDraft m_initial;
    const Options m_options;
    InstagramKeywordRuleDraft m_draft;
    Json m_recentMedia = Json::array();
    QString m_mediaAfter;
    bool m_mediaHasMore = false;
    PageState* m_media;

    QWidget* m_footer = nullptr;
    QLineEdit* m_keyword = nullptr;
    QCheckBox* m_enabled = nullptr;
    QList<QPushButton*> m_typeButtons;
    QWidget* m_productPart = nullptr;
    QPushButton* m_productButton = nullptr;
    QPushButton* m_removeProduct = nullptr;
    QWidget* m_showcasePart = nullptr;
    QWidget* m_packChoice = nullptr;
    QPushButton* m_fromPack = nullptr;
    QPushButton* m_fromProducts = nullptr;
    QComboBox* m_packBox = nullptr;
    QWidget* m_productChips = nullptr;
    FlowLayout* m_productChipLayout = nullptr;
    QPushButton* m_showcaseButton = nullptr;
    QLabel* m_customLabel = nullptr;
    QPlainTextEdit* m_custom = nullptr;
    ExpansionSection* m_more = nullptr;
    QCheckBox* m_follow = nullptr;
    QWidget* m_followPart = nullptr;
    QPlainTextEdit* m_followText = nullptr;
    InstagramMediaAttachField* m_attach = nullptr;
    QWidget* m_qrWarning = nullptr;
    FlowLayout* m_qrChips = nullptr;
    QWidget* m_qrAddRow = nullptr;
    QLineEdit* m_qrField = nullptr;
    QLabel* m_selectedLine = nullptr;
    FlowLayout* m_selectedChips = nullptr;
    SearchField* m_mediaSearch = nullptr;
    QWidget* m_mediaProgress = nullptr;
    QLabel* m_postMessage = nullptr;
    RecordListView* m_postList = nullptr;
    InstagramPostRowDelegate* m_postDelegate = nullptr;
    QPushButton* m_loadMore = nullptr;
    QLineEdit* m_manualId = nullptr;
};

// Opens the editor in a form sheet; the saved rule, or none when cancelled.
OwnedTask<std::optional<InstagramKeywordRuleDraft>> showInstagramKeywordRuleEditor(
    QWidget* context, SessionState& session, InstagramKeywordRuleDraft initial, QStringList knownPayloads, bool showPostScope,
    bool showQuickReplies, QList<InstagramVitrinePackOption> vitrinePacks);

} // namespace orvanta::channels
