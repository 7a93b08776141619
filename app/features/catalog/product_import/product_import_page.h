#pragma once

#include "core/catalog/basalam_import_client.h"
#include "core/catalog/digikala_import_client.h"
#include "core/catalog/product_import_draft.h"
#include "core/catalog/torob_import_client.h"
#include "core/widgets/app_page.h"
#include "features/catalog/product_import/import_sources.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvanta {
class ImportHttpClient;
class ImportRemoteImage;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::catalog {

class ImportHitDelegate;

// The quick add product page: pick a marketplace, search it or paste a
// product link or id, then open one hit in the product editor with its data
// filled in, or select up to 30 and review them together. Product data comes
// straight from the marketplaces through the page's own HTTP client; nothing
// reaches the backend until a product is saved. Closes with true once a
// screen it opened saved a product.
class ProductImportPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductImportPage)

public:
    static constexpr int maxSelection = 30;

    explicit ProductImportPage(SessionState& session, QWidget* parent = nullptr);
    ~ProductImportPage() override;

    // What tests and the snapshot tool read.
    std::optional<ImportSource> source() const { return m_source; }
    const QList<ProductImportSearchHit>& hits() const { return m_hits; }
    const QStringList& selectedIds() const { return m_selected; }
    bool inSelectionMode() const { return !m_selected.isEmpty(); }
    const QString& errorText() const { return m_error; }
    QLineEdit* queryField() const { return m_query; }
    RecordListView* hitList() const { return m_list; }
    QPushButton* continueButton() const { return m_continue; }
    QPushButton* sourceButton(ImportSource source) const;
    const std::shared_ptr<ImportHttpClient>& importHttp() const { return m_http; }

    // The selector: another source, or the chosen one again to choose none.
    void chooseSource(ImportSource source);
    void toggleHitSelection(const QString& id);
    void resetCatalogSelection();

    OwnedTask<> runSearch();
    // A tap on a hit: in selection mode it toggles the hit, else opens it.
    OwnedTask<> openHit(int row);
    OwnedTask<> openCatalogBatchReview();

protected:
    OwnedTask<> load(LoadMode mode) override;

private:
    void buildFrame();
    QWidget* buildSelector(QWidget* parent);
    QCoro::Task<ProductImportDraft> fetchDraftForHit(const ProductImportSearchHit& hit) const;
    OwnedTask<> ensureCanFetch();
    void showFailure(const std::exception& failure);
    void closeWith(bool result);
    void refresh();
    void refreshHits();
    void refreshSelection();
    Json hitRecord(int row) const;

    SessionState& m_session;
    std::shared_ptr<ImportHttpClient> m_http;
    DigikalaImportClient m_digikala;
    TorobImportClient m_torob;
    BasalamImportClient m_basalam;

    std::optional<ImportSource> m_source;
    QString m_error;
    QList<ProductImportSearchHit> m_hits;
    // Insertion-ordered.
    QStringList m_selected;

    ImportRemoteImage* m_images = nullptr;
    QList<QPushButton*> m_sourceButtons;
    QWidget* m_notices = nullptr;
    QWidget* m_searchBox = nullptr;
    QLabel* m_queryLabel = nullptr;
    QLineEdit* m_query = nullptr;
    QPushButton* m_searchIcon = nullptr;
    QPushButton* m_search = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_resultsHeader = nullptr;
    QLabel* m_resultsTitle = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_resultsHint = nullptr;
    RecordListView* m_list = nullptr;
    ImportHitDelegate* m_hitDelegate = nullptr;
    QWidget* m_continueBar = nullptr;
    QPushButton* m_continue = nullptr;
};

} // namespace orvanta::catalog
