#pragma once

#include "core/widgets/routes.h"
#include "features/bots/bot_page.h"

#include <QHash>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {
class WidthClassWatcher;
}

namespace orvanta::bots {

// Checkout and payment of a bot: what checkout asks the customer for, which
// payment methods it offers, the discount-code button and the order QR code.
// The card, Zarinpal and Shetab details are the store's, edited on the store
// payment page; this page shows whether a card number and a merchant id are
// set and links there and to the loyalty settings.
class TelegramPaymentPage final : public BotPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramPaymentPage)

public:
    TelegramPaymentPage(SessionState& session, bool bale);
    ~TelegramPaymentPage() override;

    QCheckBox* toggle(const QString& key) const { return m_toggles.value(key); }
    QLineEdit* lineField(const QString& key) const { return m_lines.value(key); }
    QPlainTextEdit* textField(const QString& key) const { return m_texts.value(key); }
    QLabel* cardLine() const { return m_cardLine; }
    QLabel* zarinpalLine() const { return m_zarinpalLine; }
    QWidget* qrFields() const { return m_qrFields; }
    QWidget* baleTokenBlock() const { return m_baleToken; }
    QPushButton* storePaymentLink() const { return m_storePayment; }
    QPushButton* loyaltyLink() const { return m_loyalty; }

    void openStorePayment();
    void openLoyalty();

    static Json valuesOf(const Json& section);
    // The 17 keys a save sends, in order.
    static Json bodyOf(const Json& values);
    // The five keys a save, or a return from the store's pages with edits on
    // screen, takes from the backend.
    static Json copiedBack(const Json& section);

protected:
    OwnedTask<> load(LoadMode mode) override;
    EditSession::Save saveRequest() override;

private:
    QWidget* buildContent();
    QWidget* buildCollect();
    QWidget* buildMethods();
    QWidget* buildQr();
    QWidget* buildLoyalty();
    QCheckBox* addSwitch(QVBoxLayout* layout, QWidget* parent, const QString& key, const QString& title,
                         const QString& line = {}, QLabel** lineLabel = nullptr);
    void arrange();
    void refreshLines();
    OwnedTask<> visit(RouteId route);

    QHash<QString, QCheckBox*> m_toggles;
    QHash<QString, QLineEdit*> m_lines;
    QHash<QString, QPlainTextEdit*> m_texts;
    QLabel* m_cardLine = nullptr;
    QLabel* m_zarinpalLine = nullptr;
    QLabel* m_introTitle = nullptr;
    QWidget* m_qrFields = nullptr;
    QWidget* m_baleToken = nullptr;
    QPushButton* m_storePayment = nullptr;
    QPushButton* m_loyalty = nullptr;
    QWidget* m_intro = nullptr;
    QWidget* m_collect = nullptr;
    QWidget* m_methods = nullptr;
    QWidget* m_qr = nullptr;
    QWidget* m_loyaltyCard = nullptr;
    QPushButton* m_wideSave = nullptr;
    QWidget* m_bottomBar = nullptr;
    QVBoxLayout* m_outer = nullptr;
    QHBoxLayout* m_columns = nullptr;
    QVBoxLayout* m_left = nullptr;
    QVBoxLayout* m_right = nullptr;
    WidthClassWatcher* m_watcher = nullptr;
};

} // namespace orvanta::bots
