#pragma once

#include "core/widgets/app_page.h"
#include "features/catalog/product_import/catalog_import_review_item.h"

#include <QList>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace orvanta {
class ImportHttpClient;
class ImportRemoteImage;
class RecordListView;
class SaveSteps;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::catalog {

// The batch step of the import page: the 1 to 30 products fetched there, each
// name, description and (for a simple product) price correctable, one status
// for all, saved one after another as one save with its progress. It closes
// with true once any product was saved (after the editor on the one product,
// when it was one) and stays with the first failure when none was.
class CatalogImportReviewPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CatalogImportReviewPage)

public:
    CatalogImportReviewPage(SessionState& session, QList<ProductImportDraft> drafts, std::shared_ptr<ImportHttpClient> http,
                            QWidget* parent = nullptr);
    ~CatalogImportReviewPage() override;

    // Not while its products are being saved: the account of what landed comes at the end.
    bool goBack() override;
    // Left with a product saved, or that may have been: true, so the import page reloads.
    QVariant popResult() const override;

    // What tests and the snapshot tool read.
    const QList<CatalogImportReviewItem>& items() const { return m_items; }
    const QString& status() const { return m_status; }
    QString errorText() const;
    RecordListView* list() const { return m_list; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* saveButton() const;

    void setStatus(const QString& status);
    // The fields of one product as the edit dialog leaves them.
    void setItemFields(int index, const QString& name, const QString& description, const QString& price);

    OwnedTask<> saveDrafts();
    OwnedTask<> editItem(int index);

private:
    OwnedTask<Json> saveAll(SaveSteps& steps);
    OwnedTask<Json> saveOne(int index, ProductImportDraft draft, QString status);
    OwnedTask<> finishSaveDialog(int saved, int failed, int unknown);
    OwnedTask<> afterSave();
    Json recordOf(int index) const;
    void refreshRow(int index);
    void refreshControls();
    void setProgress(int done);
    void closeWith(bool result);
    // The products a save would send now: those not saved and not perhaps saved.
    qsizetype toSend() const;

    SessionState& m_session;
    std::shared_ptr<ImportHttpClient> m_http;
    QList<CatalogImportReviewItem> m_items;
    QString m_status = QStringLiteral("draft");
    QString m_error;

    ImportRemoteImage* m_images;
    RecordListView* m_list = nullptr;
    QPushButton* m_draftSegment = nullptr;
    QPushButton* m_activeSegment = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorLabel = nullptr;
    ui::BusyButton* m_save = nullptr;
};

} // namespace orvanta::catalog
