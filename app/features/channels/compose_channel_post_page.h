#pragma once

#include "core/widgets/app_page.h"
#include "features/channels/channel_post_draft.h"
#include "features/channels/picked_photo.h"

#include <optional>
#include <utility>

class QStackedWidget;
class QToolButton;

namespace orvanta {
class EditSession;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::channels {

class ChannelPostForm;
class ChannelPostPreview;


// Writes one post for the store's Telegram channel, its Bale channel or both,
// sent at once or at a set time: a new post, one from a product (its text
// from the backend's templates), or an opened post. Closes with true after a
// save.
class ComposeChannelPostPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComposeChannelPostPage)

public:
    ComposeChannelPostPage(SessionState& session, std::optional<Json> post = std::nullopt,
                           std::optional<qint64> productId = std::nullopt, QWidget* parent = nullptr);
    ~ComposeChannelPostPage() override;

    // The form's values as the save would send them.
    ChannelPostDraft draft() const;
    // The posts of the list's first page as its opener showed them, unfiltered:
    // a new post whose answer was lost is one that page did not hold. Without
    // them, an earlier like post cannot be told from it.
    void setKnownPosts(Json posts) { m_knownPosts = std::move(posts); }
    OwnedTask<> save();
    OwnedTask<> chooseTemplate(QString value);
    OwnedTask<> pickPhoto();
    // Sets a picked photo from a file (the photo picker's answer).
    bool setPhoto(const QString& path);
    void removePhoto();
    void removeImageUrl();
    OwnedTask<> addChannel(QString platform);
    OwnedTask<> pickSchedule();
    // A time chosen for the schedule (the picker's answer).
    void setSchedule(QDateTime when);
    void setPublishNow(bool now);
    void setPreview(bool on);
    void setPreviewPlatform(const QString& platform);
    // A suggestion's username or ChannelPostDraft::customChannel.
    void selectChannel(const QString& platform, const QString& value);

    bool isSaving() const;
    bool isGenerating() const;
    bool isPreview() const { return m_preview; }
    const QString& currentTemplate() const { return m_template; }
    std::optional<QString> selection(const QString& platform) const;
    const Json& suggestions(const QString& platform) const;
    const std::optional<PickedPhoto>& photo() const { return m_photo; }

    // True when left while a new post's outcome is not known, or after one
    // was recorded while the page stayed open: the list reads again.
    QVariant popResult() const override;

    ChannelPostForm* form() const { return m_form; }
    ChannelPostPreview* preview() const { return m_previewView; }
    QToolButton* previewToggle() const { return m_previewToggle; }
    ui::BusyButton* barSaveButton() const { return m_barSave; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    OwnedTask<> loadSuggestions();
    OwnedTask<> loadProductDraft(QString templateValue);
    void applyPost(const Json& post);
    void matchSelections();
    void fillPicker(const QString& platform);
    void fillButtonTypes();
    void refreshProduct();
    void refreshImage();
    void refreshPreview();
    void wire();
    void bindForm();
    // The choices the draft holds beside the typed fields, as a form value.
    Json choicesValue() const;
    void setChoices(const Json& value);

    SessionState& m_session;
    const std::optional<Json> m_post;
    const std::optional<qint64> m_startProduct;
    ChannelPostDraft m_draft;
    QString m_template = QStringLiteral("sale");
    std::optional<QString> m_telegramSelection;
    std::optional<QString> m_baleSelection;
    Json m_telegramSuggestions = Json::array();
    Json m_baleSuggestions = Json::array();
    std::optional<PickedPhoto> m_photo;
    bool m_started = false;
    // What was typed and chosen against what the composer opened with.
    EditSession* m_edits = nullptr;
    // A post sent before the user changed the form arrived.
    bool m_recorded = false;
    Json m_knownPosts;
    // The product's text for a template: only the latest one asked for fills the fields.
    PageState* m_productDraft = nullptr;
    bool m_preview = false;
    QString m_previewPlatform = QStringLiteral("telegram");
    QString m_shownRemote;

    QStackedWidget* m_views = nullptr;
    ChannelPostForm* m_form = nullptr;
    ChannelPostPreview* m_previewView = nullptr;
    QToolButton* m_previewToggle = nullptr;
    ui::BusyButton* m_barSave = nullptr;
};

} // namespace orvanta::channels
