/*
 * Declares the page where a store sets how it is paid. The constructor builds the whole form, so
 * the inline getters return real widgets as soon as the object exists, although the members start
 * as null. The widgets are the editing surface, the edit session holds the values under the
 * record's keys, and settings() reads them back from there. The private build methods create one
 * section each, and the refresh and update methods bring visibility and button states in line with
 * the current input.
 */
#pragma once

#include "core/widgets/app_page.h"
#include "core/widgets/edit_session.h"
#include "features/order_documents/documents_ui.h"
#include "features/order_documents/store_payment_record.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvanta {
class SessionState;
} // namespace orvanta

namespace orvanta::order_documents {

// A forward declaration is enough for the pointer kept here; code that calls into the view needs
// its own header.
class QrCodeView;

// The store's payment methods, shared by every channel: card to card,
// Zarinpal and Shetab automatic verification with the key and endpoint the
// SMS-reader app needs. Fixed Persian texts.
class StorePaymentPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StorePaymentPage)

public:
    explicit StorePaymentPage(SessionState& session, QWidget* parent = nullptr);
    ~StorePaymentPage() override;

    // What the form holds now, as a save would send it.
    StorePaymentSettings settings() const;
    // Worked out on each call from the configured API base and the current store, so the result
    // can change while the page lives.
    QString endpointUrl() const;
    bool isKeyShown() const;

    void save();
    // The edit is made in the key field only and needs a save to be stored. The new-key button
    // passes true; switching verification on, or loading it as on, uses the default.
    void ensureApiKey(bool force = false);
    // Also updates the QR code, which is visible only while the key is shown and not empty.
    void setKeyShown(bool shown);

    QCheckBox* cardSwitch() const { return m_cardSwitch; }
    QWidget* cardFields() const { return m_cardFields; }
    QLineEdit* cardNumberField() const { return m_cardNumber.edit; }
    QLineEdit* cardHolderField() const { return m_cardHolder.edit; }
    QLineEdit* cardBankField() const { return m_cardBank.edit; }
    QPlainTextEdit* receiptNoteField() const { return m_receiptNote; }
    QCheckBox* zarinpalSwitch() const { return m_zarinpalSwitch; }
    QWidget* zarinpalFields() const { return m_zarinpalFields; }
    QLineEdit* merchantField() const { return m_merchant.edit; }
    QCheckBox* sandboxSwitch() const { return m_sandbox; }
    QCheckBox* shetabSwitch() const { return m_shetabSwitch; }
    QWidget* shetabFields() const { return m_shetabFields; }
    QLabel* endpointLabel() const { return m_endpoint; }
    QLineEdit* keyField() const { return m_key.edit; }
    QToolButton* showKeyButton() const { return m_showKey; }
    QToolButton* newKeyButton() const { return m_newKey; }
    QToolButton* scanButton() const { return m_scan; }
    QToolButton* copyKeyButton() const { return m_copyKey; }
    QPushButton* copyEndpointButton() const { return m_copyEndpoint; }
    QPushButton* readerAppButton() const { return m_readerApp; }
    QrCodeView* qrCode() const { return m_qr; }
    QPushButton* appBarSave() const { return m_appBarSave; }
    QPushButton* saveButton() const { return m_save; }
    EditSession* form() const { return m_form; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildForm();
    void bindForm();
    QWidget* buildCardSection(QWidget* parent);
    QWidget* buildZarinpalSection(QWidget* parent);
    QWidget* buildShetabSection(QWidget* parent);
    QWidget* buildKeyRow(QWidget* parent);
    void refreshSections();
    void refreshKey();
    void updateSaveButtons();
    void copy(const QString& text, const QString& label);
    // The return type is nested in EditSession, so this header includes the full class; a forward
    // declaration would not do.
    EditSession::Save saveRequest();
    OwnedTask<> scanApiKey();
    OwnedTask<> openReaderApp();

    // Held by reference and used by later loads and saves, so the session has to outlive the page.
    SessionState& m_session;
    // Created as a child of the page, so Qt's parent ownership deletes it and the destructor only
    // disconnects it.
    EditSession* m_form;
    QCheckBox* m_cardSwitch = nullptr;
    QWidget* m_cardFields = nullptr;
    documents_ui::Field m_cardNumber{};
    documents_ui::Field m_cardHolder{};
    documents_ui::Field m_cardBank{};
    QPlainTextEdit* m_receiptNote = nullptr;
    QCheckBox* m_zarinpalSwitch = nullptr;
    QWidget* m_zarinpalFields = nullptr;
    documents_ui::Field m_merchant{};
    QCheckBox* m_sandbox = nullptr;
    QCheckBox* m_shetabSwitch = nullptr;
    QWidget* m_shetabFields = nullptr;
    QLabel* m_endpoint = nullptr;
    // Holds the field's container, its edit and its note line. The edit's echo mode doubles as the
    // shown or hidden state.
    documents_ui::Field m_key{};
    QToolButton* m_showKey = nullptr;
    QToolButton* m_newKey = nullptr;
    QToolButton* m_scan = nullptr;
    QToolButton* m_copyKey = nullptr;
    QPushButton* m_copyEndpoint = nullptr;
    QPushButton* m_readerApp = nullptr;
    QrCodeView* m_qr = nullptr;
    // Unlike m_save, this button is not handed to the edit session; the page enables and hides it
    // itself.
    QPushButton* m_appBarSave = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace orvanta::order_documents
