#pragma once

#include "core/catalog/basalam_import_client.h"
#include "core/catalog/digikala_import_client.h"
#include "core/catalog/instagram_import_coordinator.h"
#include "core/catalog/product_import_draft.h"
#include "core/catalog/site_import_client.h"
#include "core/catalog/torob_import_client.h"
#include "core/widgets/app_page.h"
#include "features/catalog/product_import/import_sources.h"

#include <QList>
#include <QRect>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace orvanta {
class ImportHttpClient;
class ImportRemoteImage;
class RecordListView;
class SessionState;
} // namespace orvanta

namespace orvanta::catalog {

class ImportHitDelegate;
class InstagramPostGrid;

// The quick add product page: pick a marketplace or a shop site, search it
// or paste a product link or id, then open one hit in the product editor with
// its data filled in, or select up to 30 and review them together. Product
// data comes straight from the sources through the page's own HTTP client;
// nothing reaches the backend until a product is saved. Its Instagram source
// turns a post, or posts of a page's grid, into draft products: the store's
// own page through the backend, any other from the public pages. Closes with
// true once a screen it opened saved a product.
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
    QLineEdit* siteField() const { return m_siteField; }
    // "ووکامرس", "شاپفا" or "مسترکالا" after a site search; empty otherwise.
    const QString& detectedPlatform() const { return m_platformLabel; }
    const SiteImportClient& siteClient() const { return m_site; }

    // The Instagram source.
    const std::optional<QString>& connectedUsername() const { return m_connectedUsername; }
    const std::optional<InstagramImportPost>& instagramPreview() const { return m_preview; }
    const QList<InstagramImportPost>& instagramPosts() const { return m_posts; }
    const std::optional<QString>& instagramPageUsername() const { return m_pageUsername; }
    bool instagramOwnPage() const { return m_ownPage; }
    bool instagramHasMore() const { return m_hasMore; }
    bool instagramLoadingMore() const;
    // The listed posts whose ids are selected, in grid order.
    QList<InstagramImportPost> selectedPosts() const;
    InstagramPostGrid* postGrid() const { return m_grid; }
    QPushButton* morePostsButton() const { return m_more; }
    QPushButton* previewFormButton() const { return m_previewForm; }
    QPushButton* previewDraftButton() const { return m_previewDraft; }
    QWidget* instagramNotice() const { return m_instagramNotice; }
    // The store's Instagram import context: loading, failed (with retry) or read.
    const PageState& instagramContext() const { return *m_context; }
    ImportRemoteImage* instagramImages() const { return m_instagramImages; }

    // The selector: another source, or the chosen one again to choose none.
    void chooseSource(ImportSource source);
    void toggleHitSelection(const QString& id);
    void resetCatalogSelection();

    OwnedTask<> runSearch();
    // A tap on a hit: in selection mode it toggles the hit, else opens it.
    OwnedTask<> openHit(int row);
    OwnedTask<> openCatalogBatchReview();

    OwnedTask<> loadInstagramContext();
    OwnedTask<> runInstagramResolve();
    // A page's first posts, and its next ones after the last cursor.
    OwnedTask<> loadInstagramProfile(QString username, bool ownPage);
    OwnedTask<> loadMoreInstagramPosts();
    void toggleInstagramPost(const QString& id);
    void clearInstagramSelection();
    OwnedTask<> openInstagramPostForm(InstagramImportPost post);
    OwnedTask<> openInstagramReview(QList<InstagramImportPost> posts);

protected:
    OwnedTask<> load(LoadMode mode) override;

private:
    void buildFrame();
    QWidget* buildSelector(QWidget* parent);
    QCoro::Task<ProductImportDraft> fetchDraftForHit(const ProductImportSearchHit& hit) const;
    OwnedTask<> ensureCanFetch();
    void showFailure(const std::exception& failure);
    QWidget* buildSiteBox(QWidget* parent);
    QWidget* buildInstagramBox(QWidget* parent);
    void resetInstagramState();
    void refreshInstagram();
    void refreshInstagramNotice();
    void refreshPreviewImage();
    void closeWith(bool result);
    // Runs a change of what is chosen without moving the item chosen (`chosen`,
    // in `owner`'s coordinates) from under the pointer.
    void keepInPlace(QWidget* owner, const QRect& chosen, const std::function<void()>& change);
    void refresh();
    void refreshHits();
    void refreshSelection();
    Json hitRecord(int row) const;

    SessionState& m_session;
    std::shared_ptr<ImportHttpClient> m_http;
    DigikalaImportClient m_digikala;
    TorobImportClient m_torob;
    BasalamImportClient m_basalam;
    SiteImportClient m_site;
    // Instagram's public pages are read on a client of their own.
    std::shared_ptr<ImportHttpClient> m_instagramHttp;
    InstagramImportCoordinator m_instagram;

    std::optional<ImportSource> m_source;
    QString m_error;
    QList<ProductImportSearchHit> m_hits;
    // Insertion-ordered.
    QStringList m_selected;
    // The base address of the site search that listed the hits.
    std::optional<QString> m_siteBase;
    QString m_platformLabel;

    std::optional<QString> m_connectedUsername;
    std::optional<InstagramImportPost> m_preview;
    QList<InstagramImportPost> m_posts;
    std::optional<QString> m_pageUsername;
    bool m_ownPage = false;
    std::optional<QString> m_cursor;
    bool m_hasMore = false;
    // The next pages of the grid: one at a time, and one asked for a page the
    // grid no longer shows is dropped.
    PageState* m_morePosts = nullptr;
    // The context read each time Instagram is chosen: only a read answer
    // says whether the store has a connected page.
    PageState* m_context = nullptr;
    QSet<QString> m_selectedPosts;

    ImportRemoteImage* m_images = nullptr;
    ImportRemoteImage* m_instagramImages = nullptr;
    QWidget* m_siteBox = nullptr;
    QLineEdit* m_siteField = nullptr;
    QLabel* m_platformText = nullptr;
    QWidget* m_instagramNotice = nullptr;
    QWidget* m_previewCard = nullptr;
    QLabel* m_previewImage = nullptr;
    QLabel* m_previewTitle = nullptr;
    QLabel* m_previewCaption = nullptr;
    QPushButton* m_previewForm = nullptr;
    QPushButton* m_previewDraft = nullptr;
    QWidget* m_gridBox = nullptr;
    QLabel* m_gridTitle = nullptr;
    QPushButton* m_gridClear = nullptr;
    InstagramPostGrid* m_grid = nullptr;
    QPushButton* m_more = nullptr;
    QList<QPushButton*> m_sourceButtons;
    QWidget* m_notices = nullptr;
    QWidget* m_searchBox = nullptr;
    QLabel* m_queryLabel = nullptr;
    QLineEdit* m_query = nullptr;
    QPushButton* m_search = nullptr;
    QLabel* m_errorLabel = nullptr;
    QWidget* m_resultsHeader = nullptr;
    QLabel* m_resultsTitle = nullptr;
    QPushButton* m_clear = nullptr;
    QLabel* m_resultsHint = nullptr;
    RecordListView* m_list = nullptr;
    ImportHitDelegate* m_hitDelegate = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_column = nullptr;
    QWidget* m_continueBar = nullptr;
    QPushButton* m_continue = nullptr;
};

} // namespace orvanta::catalog
