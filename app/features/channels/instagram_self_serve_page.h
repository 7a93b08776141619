#pragma once

#include "core/json.h"
#include "core/widgets/app_page.h"
#include "core/widgets/edit_session.h"
#include "core/widgets/routes.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace orvanta {
class InstagramMediaAttachField;
struct AppColors;
class SessionState;
} // namespace orvanta

namespace orvanta::channels {

// Checkout in DM: whether customers can order inside Instagram chats, and how
// the flow behaves (welcome, previews, bot links, search, card menu, follow,
// start words, default payment, list length, expiry, first-menu products and
// the attachments of help and support). Switches save at once; the rest with
// Save. Three resources: the self-serve settings, the first-DM welcome and
// the inbox settings' product links; the welcome or the links that could not
// be read wait, disabled, with the reason, and saves leave them alone.
class InstagramSelfServePage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InstagramSelfServePage)

public:
    explicit InstagramSelfServePage(SessionState& session, QWidget* parent = nullptr);
    ~InstagramSelfServePage() override;

    EditSession& form() const { return *m_form; }
    bool hasActiveProducts() const { return m_hasActiveProducts; }
    const QStringList& availablePaymentMethods() const { return m_methods; }
    bool canEnableCheckout() const { return m_hasActiveProducts && !m_methods.isEmpty(); }
    bool welcomeRead() const { return m_welcomeRead; }
    bool linksRead() const { return m_linksRead; }
    // Why the welcome or the links could not be read; hidden while they were.
    QLabel* welcomeUnread() const { return m_welcomeUnread; }
    QLabel* linksUnread() const { return m_linksUnread; }

    // Start words split at commas, Persian commas and line breaks, trimmed, empty ones dropped.
    static QStringList parseKeywords(const QString& text);
    static QString methodLabel(const QString& method);
    // The self-serve body: exactly its fourteen keys, in order.
    static Json selfServeBody(const Json& values);
    // The form's values of a self-serve record.
    static Json valuesOf(const Json& selfServe);

    OwnedTask<bool> save();
    OwnedTask<> addCatalogProduct();
    void removeCatalogProduct(qint64 id);

    QCheckBox* toggle(const QString& key) const { return m_toggles.value(key); }
    QPlainTextEdit* welcomeField() const { return m_welcome; }
    QLabel* welcomeCounter() const { return m_welcomeCount; }
    QLineEdit* followField() const { return m_follow; }
    QLabel* followCounter() const { return m_followCount; }
    QLineEdit* keywordsField() const { return m_keywords; }
    QComboBox* methodBox() const { return m_method; }
    QSlider* listSlider() const { return m_listSlider; }
    QSlider* timeoutSlider() const { return m_timeoutSlider; }
    QLabel* listValue() const { return m_listValue; }
    QLabel* timeoutValue() const { return m_timeoutValue; }
    QLabel* timeoutNote() const { return m_timeoutNote; }
    QWidget* blockerBox() const { return m_blocker; }
    QLabel* blockerText() const { return m_blockerText; }
    QWidget* productRows() const { return m_productRows; }
    InstagramMediaAttachField* helpMedia() const { return m_help; }
    InstagramMediaAttachField* supportMedia() const { return m_support; }
    QPushButton* saveButton() const { return m_save; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QCheckBox* addSwitch(QVBoxLayout* column, const QString& key, const QString& title, const QString& subtitle);
    void bindMaster(QCheckBox* box);
    void buildBlocker(QVBoxLayout* column, const AppColors& colors);
    void buildSwitches(QVBoxLayout* column);
    void buildSliders(QVBoxLayout* column);
    void buildProductsAndMedia(QVBoxLayout* column, SessionState& session);
    EditSession::Save saveRequest();
    OwnedTask<Json> saveAll(const Json& values, SaveSteps& steps);
    OwnedTask<> openAndReload(RouteId id);
    static void showUnread(QWidget* section, QLabel* line, bool read, const QString& reason);
    QString savedText() const;
    void refreshProducts();
    void refreshDerived();

    SessionState& m_session;
    EditSession* m_form;
    bool m_hasActiveProducts = true;
    QStringList m_methods;
    bool m_welcomeRead = false;
    bool m_linksRead = false;

    QHash<QString, QCheckBox*> m_toggles;
    QLabel* m_promo = nullptr;
    QWidget* m_blocker = nullptr;
    QLabel* m_blockerText = nullptr;
    QPushButton* m_openProducts = nullptr;
    QPushButton* m_openPayment = nullptr;
    QLabel* m_masterSubtitle = nullptr;
    QWidget* m_welcomeSection = nullptr;
    QLabel* m_welcomeUnread = nullptr;
    QWidget* m_linksSection = nullptr;
    QLabel* m_linksUnread = nullptr;
    QWidget* m_welcomeBlock = nullptr;
    QPlainTextEdit* m_welcome = nullptr;
    QLabel* m_welcomeCount = nullptr;
    QWidget* m_followBlock = nullptr;
    QLineEdit* m_follow = nullptr;
    QLabel* m_followCount = nullptr;
    QLineEdit* m_keywords = nullptr;
    QComboBox* m_method = nullptr;
    QSlider* m_listSlider = nullptr;
    QLabel* m_listValue = nullptr;
    QSlider* m_timeoutSlider = nullptr;
    QLabel* m_timeoutValue = nullptr;
    QLabel* m_timeoutNote = nullptr;
    QWidget* m_productRows = nullptr;
    InstagramMediaAttachField* m_help = nullptr;
    InstagramMediaAttachField* m_support = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_barSave = nullptr;
};

} // namespace orvanta::channels
