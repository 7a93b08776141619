#pragma once

#include "core/catalog/product_import_draft.h"
#include "core/json.h"
#include "core/widgets/app_page.h"
#include "features/catalog/product_form_logic.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <memory>

#include <optional>

class QCheckBox;
class QComboBox;
class QLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace orvanta {
class EditSession;
class PageState;
class SaveSteps;
class SessionState;
namespace ui {
class BusyButton;
class SectionCard;
}
} // namespace orvanta

namespace orvanta::catalog {

class ProductNumberField;
struct BarcodePrintItem;
struct CreateVariantSeed;

// The one screen that creates and edits a product: simple or variable, its
// attributes and variants, images, categories, status; in edit mode the
// actions menu (status, archive, delete, bot links) and the variant rows.
class ProductFormPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductFormPage)

public:
    ProductFormPage(SessionState& session, std::optional<qint64> id = std::nullopt,
                    std::optional<ProductImportDraft> importDraft = std::nullopt, QWidget* parent = nullptr);
    ~ProductFormPage() override;

    bool goBack() override;
    QVariant popResult() const override { return leaveResult(); }
    // A create whose outcome is not known: the product may exist, so back
    // says that instead of "not saved".
    LeaveQuestion leaveQuestion() const override;

    // What tests and the snapshot tool read.
    std::optional<qint64> productId() const { return m_id; }
    const QString& type() const { return m_type; }
    QString status() const;
    bool isSaving() const;
    bool isUploadingImages() const { return m_upload.has_value(); }
    EditSession& form() const { return *m_form; }
    QString errorText() const;
    const Json& images() const { return m_images; }
    const Json& categories() const { return m_categories; }
    QList<qint64> selectedCategoryIds() const { return m_selectedCategoryIds; }
    QStringList pendingImportImageUrls() const { return m_pendingImportImageUrls; }
    std::optional<QString> telegramLink() const;
    std::optional<QString> baleLink() const;
    // The combinations of a new variable product, as shown.
    QStringList createVariantLabels() const;
    int editVariantCount() const { return int(m_editRows.size()); }
    // The result leaving the page gives now.
    bool leaveResult() const;

    void setType(const QString& type);
    void setStatusChoice(const QString& status);
    // Actions the screen starts (also for tests).
    OwnedTask<> save();
    OwnedTask<> setProductStatus(QString status);
    OwnedTask<> archiveProduct();
    OwnedTask<> deleteProduct();
    OwnedTask<> copyTelegramLink();
    OwnedTask<> copyBaleLink();
    OwnedTask<> showAddVariantDialog();
    OwnedTask<> deactivateVariant(int row);
    OwnedTask<> showQuickCreateCategoryDialog();
    OwnedTask<> uploadImages();
    OwnedTask<> addImageUrl();
    OwnedTask<> setPrimaryImage(qint64 imageId);
    OwnedTask<> deleteImage(qint64 imageId);
    void addAttributeRow(const product_form::AttrRow& row = {});
    void removeAttributeRow(int index);
    void toggleCategory(qint64 id, bool selected);
    void removePendingImportImage(int index);
    void printLabels();

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    struct AttrRowWidgets;
    struct CreateVariantRow;
    struct EditVariantRow;

    void buildFrame();
    void bindForm();
    QWidget* buildBasicCard();
    QWidget* buildCategoryCard();
    QWidget* buildPricingCard();
    QWidget* buildImagesCard();
    QWidget* buildAttributesCard();
    // Rows of the variant matrix: shown from seeds (reusing the row widgets).
    void showCreateVariants(const QList<CreateVariantSeed>& seeds);
    void clearCreateVariants();
    Json createVariantsPayload() const;
    bool checkCreateRows();
    bool checkEditRows();
    void refreshImageControls();
    qint64 editRowId(int row) const;
    QList<std::pair<qint64, Json>> editRowUpdates() const;
    QList<BarcodePrintItem> labelItems() const;
    void buildAppBarActions();
    void applyImportDraft(const ProductImportDraft& draft);
    void applyProduct(const Json& product);
    // The form's values of a loaded product.
    Json loadedValues(const Json& product) const;
    void applyChannels(const Json& channels);
    OwnedTask<> loadCategories();
    OwnedTask<> loadChannelBots();
    // The steps of a save: create (then the draft's photos), or the product
    // then each variant.
    OwnedTask<Json> createSteps(SaveSteps& steps, std::shared_ptr<std::optional<qint64>> created);
    OwnedTask<Json> createProduct(Json body);
    OwnedTask<Json> attachImportImages(qint64 id, QStringList urls);
    OwnedTask<Json> updateSteps(SaveSteps& steps);
    OwnedTask<Json> statusSteps(SaveSteps& steps, QString status);
    OwnedTask<Json> uploadSteps(SaveSteps& steps, QStringList paths);
    OwnedTask<> enterEditAfterCreate(qint64 id);
    // Whether the local checks of a save pass (their errors shown).
    bool checkBeforeSave();
    void setError(const QString& message);
    void showFailure(const ApiException& failure);
    void setCreateUnknown(const QString& message);
    void refreshUploadProgress();
    void refreshBanners();
    void refreshCategories();
    void refreshImages();
    void refreshBotLinks();
    void refreshPricing();
    void refreshModeWidgets();
    // Attribute rows and the matrix of a new variable product.
    QList<product_form::AttrRow> attributeRows() const;
    void rebuildCreateVariants();
    // The combinations an import left out, each offered back under the matrix.
    QWidget* buildLeftOutCombos(QWidget* parent);
    void refreshLeftOutCombos();
    void onAttributesEdited();
    void setAttributeRows(const QList<product_form::AttrRow>& rows);
    void refreshAttributeButtons();
    // Rows of the stored variants; what was typed in a row stays.
    void rebuildEditRows(const Json& variants);
    QWidget* buildEditRow(EditVariantRow* row);
    // The typed texts of the matrix and of the stored variants, as form values.
    Json matrixValue() const;
    void setMatrixValue(const Json& value);
    Json editVariantsValue(bool loaded) const;
    void setEditVariantsValue(const Json& value);
    Json attributesValue() const;
    bool checkNumbers();
    Json simpleCreateBody() const;
    Json variableCreateBody() const;
    Json updateBody() const;
    QList<std::pair<qint64, Json>> variantUpdates() const;
    QString productPath() const;

    SessionState& m_session;
    const bool m_openedWithoutId;
    std::optional<qint64> m_id;
    QString m_type = QStringLiteral("simple");
    QString m_source = QStringLiteral("hub");
    EditSession* m_form = nullptr;
    // Images being attached: how many of how many (under the images).
    struct UploadProgress
    {
        int done = 0;
        int total = 0;
    };
    std::optional<UploadProgress> m_upload;
    // A create whose answer had no id: the product may exist; no second create.
    bool m_createUnknown = false;
    Json m_images = Json::array();
    Json m_categories = Json::array();
    // The categories and the bot links load beside the product, each latest-wins.
    PageState* m_categoryState = nullptr;
    PageState* m_channelState = nullptr;
    QList<qint64> m_selectedCategoryIds;
    std::optional<QString> m_telegramBot;
    std::optional<QString> m_baleBot;
    QStringList m_pendingImportImageUrls;
    int m_importImageCount = 0;
    std::optional<QString> m_importSourceLabel;
    // Combinations of an import's own values that its source does not sell:
    // left out of the matrix (they would go out active at 0) until the user
    // adds one back.
    QSet<QString> m_unsoldCombos;
    QWidget* m_leftOutBox = nullptr;
    QLayout* m_leftOutChips = nullptr;

    QLabel* m_wordpressBanner = nullptr;
    QLabel* m_importBanner = nullptr;
    QWidget* m_importBannerBox = nullptr;
    QWidget* m_wordpressBannerBox = nullptr;
    ui::SectionCard* m_botCard = nullptr;
    QVBoxLayout* m_botCardBody = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QComboBox* m_statusField = nullptr;
    QWidget* m_typeSelector = nullptr;
    QPushButton* m_simpleSegment = nullptr;
    QPushButton* m_variableSegment = nullptr;
    QLabel* m_typeLine = nullptr;
    QPushButton* m_newCategory = nullptr;
    QWidget* m_chips = nullptr;
    QLabel* m_noCategories = nullptr;
    QList<QPushButton*> m_chipButtons;
    QVBoxLayout* m_imagesBody = nullptr;
    QLineEdit* m_imageUrl = nullptr;
    QPushButton* m_addUrl = nullptr;
    QPushButton* m_pickImages = nullptr;
    QWidget* m_imageControls = nullptr;
    QWidget* m_imageStrip = nullptr;
    ui::SectionCard* m_attributesCard = nullptr;
    QLabel* m_attributesSubtitle = nullptr;
    QVBoxLayout* m_attributeRowsLayout = nullptr;
    QList<AttrRowWidgets*> m_attrRows;
    ui::SectionCard* m_pricingCard = nullptr;
    QWidget* m_simpleFields = nullptr;
    ProductNumberField* m_price = nullptr;
    ProductNumberField* m_compareAt = nullptr;
    ProductNumberField* m_stock = nullptr;
    ProductNumberField* m_sku = nullptr;
    ProductNumberField* m_barcode = nullptr;
    QToolButton* m_scanSimple = nullptr;
    QWidget* m_createVariantsBox = nullptr;
    QLabel* m_createVariantsNote = nullptr;
    QLabel* m_matrixError = nullptr;
    QVBoxLayout* m_createVariantsLayout = nullptr;
    QList<CreateVariantRow*> m_createRows;
    int m_createRowsShown = 0;
    QWidget* m_editVariantsBox = nullptr;
    QVBoxLayout* m_editVariantsLayout = nullptr;
    QList<EditVariantRow*> m_editRows;
    QPushButton* m_addVariant = nullptr;
    QLabel* m_error = nullptr;
    ui::BusyButton* m_save = nullptr;
    QToolButton* m_printButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    bool m_appBarBuilt = false;
    bool m_frameBuilt = false;
};

} // namespace orvanta::catalog
