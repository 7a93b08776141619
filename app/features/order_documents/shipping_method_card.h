#pragma once

#include "features/order_documents/documents_ui.h"

#include <QFrame>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace orvanta::order_documents {

struct ShippingMethodDraft;

// One method of the shipping page, edited in place: every change goes
// straight into the draft and redraws what depends on it.
class ShippingMethodCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShippingMethodCard)

public:
    struct Actions
    {
        std::function<void()> remove;
        // Empty for the first (up) and the last card (down).
        std::function<void()> moveUp;
        std::function<void()> moveDown;
    };

    ShippingMethodCard(int index, ShippingMethodDraft& method, Actions actions, QWidget* parent = nullptr);

    ShippingMethodDraft& method() const { return m_method; }
    QLabel* titleLabel() const { return m_title; }
    QLineEdit* nameField() const { return m_name.edit; }
    QLineEdit* priceField() const { return m_price.edit; }
    QLineEdit* etaField() const { return m_eta.edit; }
    QComboBox* providerBox() const { return m_provider; }
    QCheckBox* eligibleBox() const { return m_eligible; }
    QCheckBox* activeSwitch() const { return m_active.check; }
    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }
    QToolButton* removeButton() const { return m_remove; }
    // The segment of a cost type ("fixed", "cod", "free").
    QAbstractButton* costButton(const QString& type) const;
    QWidget* priceSection() const { return m_price.widget; }
    QWidget* codInfo() const { return m_codInfo; }
    QLabel* priceLine() const { return m_price.line; }
    QLabel* eligibleLine() const { return m_eligibleLine; }

    // The price's parse error under its field (empty clears it).
    void setPriceError(const QString& message);

signals:
    void changed();

private:
    QWidget* buildHeader();
    QWidget* buildCostChoice();
    void refresh();

    int m_index;
    ShippingMethodDraft& m_method;
    Actions m_actions;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QToolButton* m_remove = nullptr;
    documents_ui::Field m_name{};
    QButtonGroup* m_costGroup = nullptr;
    documents_ui::Field m_price{};
    QWidget* m_codInfo = nullptr;
    QCheckBox* m_eligible = nullptr;
    QLabel* m_eligibleLine = nullptr;
    QComboBox* m_provider = nullptr;
    documents_ui::Field m_eta{};
    documents_ui::SwitchRow m_active{};
};

} // namespace orvanta::order_documents
