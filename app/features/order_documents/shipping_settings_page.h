/*
 * Declares the page that edits a store's shipping settings. The shipping methods live here as a
 * list of owned drafts, while the master switch and the free-shipping threshold are rows of
 * widgets held by value. Loading and drawing come in through the two AppPage overrides, and the
 * public methods that add, remove, move and save work on the same draft list that the index-based
 * reads use.
 */
#pragma once

#include "core/widgets/app_page.h"
#include "features/order_documents/documents_ui.h"
#include "features/order_documents/shipping_method_draft.h"

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orvanta {
class EditSession;
class SessionState;
namespace ui {
class BusyButton;
}
} // namespace orvanta

namespace orvanta::order_documents {

class ShippingMethodCard;


// How orders reach customers: the master switch, the store-wide free-shipping
// threshold and up to 20 methods, each with its cost type, price, tracking
// service, delivery time and active flag. Fixed Persian texts.
class ShippingSettingsPage final : public AppPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShippingSettingsPage)

public:
    explicit ShippingSettingsPage(SessionState& session, QWidget* parent = nullptr);
    ~ShippingSettingsPage() override;

    int methodCount() const { return int(m_methods.size()); }
    // Checked access: at() throws std::out_of_range for a bad index. A negative index turns into a
    // huge size_t, so -1 fails the same way as one past the end. The reference is good only as
    // long as that draft exists.
    const ShippingMethodDraft& method(int index) const { return *m_methods.at(size_t(index)); }
    bool isEnabled() const;
    QList<ShippingMethodCard*> cards() const;

    void addMethod();
    void addPreset(int index);
    void removeMethod(int index);
    void moveMethod(int from, int to);
    void save();

    QCheckBox* enabledSwitch() const { return m_enabled.check; }
    QLabel* enabledLine() const { return m_enabled.line; }
    QWidget* warningCard() const { return m_warning; }
    QLineEdit* thresholdField() const { return m_threshold.edit; }
    QLabel* thresholdLine() const { return m_threshold.line; }
    QLabel* thresholdError() const { return m_threshold.error; }
    QLabel* listHeader() const { return m_listHeader; }
    QPushButton* customButton() const { return m_custom; }
    const QList<QPushButton*>& presetChips() const { return m_presetChips; }
    QWidget* emptyCard() const { return m_empty; }
    ui::BusyButton* saveButton() const { return m_saveButton; }
    EditSession* form() const { return m_form; }

protected:
    OwnedTask<> load(LoadMode mode) override;
    void render() override;

private:
    QWidget* buildForm();
    void bindForm();
    void apply(const Json& values);
    void rebuildCards();
    void refreshThreshold();
    void refreshSummary();
    void updateSaveButton();
    void append(ShippingMethodDraft method);
    OwnedTask<> saveNow();

    SessionState& m_session;
    // No initialiser here, unlike the widget pointers below, so the constructor has to set it,
    // just as it must bind the session reference.
    EditSession* m_form;
    // Each draft has its own allocation, so growing or reordering the vector moves pointers only
    // and a draft keeps its address.
    std::vector<std::unique_ptr<ShippingMethodDraft>> m_methods;

    documents_ui::SwitchRow m_enabled{};
    QWidget* m_warning = nullptr;
    documents_ui::Field m_threshold{};
    QList<QPushButton*> m_presetChips;
    QLabel* m_listHeader = nullptr;
    QPushButton* m_custom = nullptr;
    QWidget* m_cards = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QWidget* m_empty = nullptr;
    ui::BusyButton* m_saveButton = nullptr;
};

} // namespace orvanta::order_documents
