#pragma once

#include "core/catalog/instagram_import_records.h"
#include "core/catalog/product_import_draft.h"
#include "core/widgets/app_page.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

namespace orvanta {
class ImportRemoteImage;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::catalog {

// A post as the product editor receives it.
ProductImportDraft draftFromInstagramPost(const InstagramImportPost& post);

// One post under review: the post and its three fields as typed.
struct InstagramImportReviewItem
{
    InstagramImportPost post;
    QString name;
    QString description;
    QString price;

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
// from the device. Closes with true once a product was saved (after the
// editor on the one product, when it was one).
class InstagramImportReviewPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramImportReviewPage)

public:
    InstagramImportReviewPage(SessionState& session, QList<InstagramImportPost> posts, bool ownPage, QWidget* parent = nullptr);
    ~InstagramImportReviewPage() override;

    bool goBack() override;

    // What tests and the snapshot tool read and type into.
    const QList<InstagramImportReviewItem>& items() const { return m_items; }
    bool ownPage() const { return m_ownPage; }
    const QString& errorText() const { return m_error; }
    QLineEdit* nameField(int index) const { return m_names.value(index); }
    QPlainTextEdit* descriptionField(int index) const { return m_descriptions.value(index); }
    QLineEdit* priceField(int index) const { return m_prices.value(index); }
    QProgressBar* progressBar() const { return m_progress; }
    ui::BusyButton* saveButton() const { return m_save; }

    OwnedTask<> saveDrafts();

private:
    QWidget* buildCard(int index, QWidget* parent);
    void readFields();
    OwnedTask<> saveViaServer();
    OwnedTask<> saveViaClient();
    OwnedTask<> finish(int saved, int failed, QList<qint64> ids);
    OwnedTask<> finishSaveDialog(int saved, int failed);
    void refreshControls();
    void closeWith(bool result);

    SessionState& m_session;
    QList<InstagramImportReviewItem> m_items;
    bool m_ownPage;
    QString m_error;
    int m_progressIndex = 0;

    ImportRemoteImage* m_images;
    QList<QLineEdit*> m_names;
    QList<QPlainTextEdit*> m_descriptions;
    QList<QLineEdit*> m_prices;
    QList<QLabel*> m_thumbs;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    ui::BusyButton* m_save = nullptr;
};

} // namespace orvanta::catalog
