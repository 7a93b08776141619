#pragma once

#include "core/catalog/instagram_import_records.h"
#include "core/catalog/product_import_draft.h"
#include "core/widgets/app_page.h"
#include "features/catalog/product_import/catalog_import_review_item.h"

#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace orvanta {
class ImportRemoteImage;
class SaveSteps;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::catalog {

// A post as the product editor receives it.
ProductImportDraft draftFromInstagramPost(const InstagramImportPost& post);

// One post under review: the post, its three fields as typed, and how its
// save went.
struct InstagramImportReviewItem
{
    // The catalog review's: a post whose save may have landed is never sent again.
    using Outcome = CatalogImportReviewItem::Outcome;

    InstagramImportPost post;
    QString name;
    QString description;
    QString price;

    Outcome outcome = Outcome::pending;
    // The new product's id; none when the backend did not say it.
    std::optional<qint64> productId;
    QString failure;

    static InstagramImportReviewItem fromPost(const InstagramImportPost& post);
    // "post_id", "name", "description", "price" (only when it reads), "image_urls".
    Json toImportPayload() const;
    // The draft the client saves: an empty name is the post's title, an empty
    // description the name.
    ProductImportDraft toDraft() const;
};

// Saves Instagram posts as draft products once their names, descriptions
// and prices are looked over: the store's own page's posts by the backend in
// one request (it keeps their pictures), any other page's posts one by one
// from the device, as one save with its progress, each post's fields read as
// they are when its turn comes. A post whose save landed, or may have, is
// never sent again. Closes with true once a product was, or may have been,
// saved (after the editor on the one product, when it was one); stays with
// the first failure while nothing surely was and a post failed.
class InstagramImportReviewPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramImportReviewPage)

public:
    InstagramImportReviewPage(SessionState& session, QList<InstagramImportPost> posts, bool ownPage, QWidget* parent = nullptr);
    ~InstagramImportReviewPage() override;

    bool goBack() override;
    // Left with a post saved, or that may have been: true, so the import page reloads.
    QVariant popResult() const override;

    // What tests and the snapshot tool read and type into.
    const QList<InstagramImportReviewItem>& items() const { return m_items; }
    bool ownPage() const { return m_ownPage; }
    const QString& errorText() const { return m_error; }
    QLineEdit* nameField(int index) const { return m_names.value(index); }
    QPlainTextEdit* descriptionField(int index) const { return m_descriptions.value(index); }
    QLineEdit* priceField(int index) const { return m_prices.value(index); }
    QLabel* outcomeLabel(int index) const { return m_outcomes.value(index); }
    QProgressBar* progressBar() const { return m_progress; }
    ui::BusyButton* saveButton() const { return m_save; }

    OwnedTask<> saveDrafts();

private:
    QWidget* buildCard(int index, QWidget* parent);
    // The item's fields as they are on screen now.
    void readFields(int index);
    // What a save leaves to tell.
    struct SaveAccount
    {
        int saved = 0;
        int failed = 0;
        int unknown = 0;
        // The one saved product's id, when it reads.
        std::optional<qint64> savedId;
        QString firstFailure;
    };
    SaveAccount accountOfItems() const;
    // None when the page stays with its error.
    OwnedTask<std::optional<SaveAccount>> saveViaServer();
    OwnedTask<Json> saveAll(SaveSteps& steps);
    OwnedTask<Json> saveOne(int index);
    OwnedTask<> finish(SaveAccount account);
    OwnedTask<> finishSaveDialog(int saved, int failed, int unknown);
    void refreshCard(int index);
    void refreshControls();
    void setProgress(int done);
    void closeWith(bool result);
    // The posts a save would send now: those not saved and not perhaps saved.
    qsizetype toSend() const;

    SessionState& m_session;
    QList<InstagramImportReviewItem> m_items;
    bool m_ownPage;
    QString m_error;

    ImportRemoteImage* m_images;
    QList<QLineEdit*> m_names;
    QList<QPlainTextEdit*> m_descriptions;
    QList<QLineEdit*> m_prices;
    QList<QLabel*> m_outcomes;
    QList<QLabel*> m_thumbs;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    ui::BusyButton* m_save = nullptr;
};

} // namespace orvanta::catalog
