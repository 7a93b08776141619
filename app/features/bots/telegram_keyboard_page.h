#pragma once

#include "features/bots/bot_page.h"

#include <QHash>
#include <QList>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QVBoxLayout;

namespace orvanta::bots {

// The keyboard and product-list section of a bot: buttons per row of the
// reply keyboard and of the inline buttons, products per page, the input
// placeholder, the attributes table and the product list style. The styles
// on offer come with the section's answer.
class TelegramKeyboardPage final : public BotPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TelegramKeyboardPage)

public:
    TelegramKeyboardPage(SessionState& session, bool bale);
    ~TelegramKeyboardPage() override;

    QSlider* slider(const QString& key) const { return m_sliders.value(key); }
    QLabel* sliderValue(const QString& key) const { return m_values.value(key); }
    QCheckBox* toggle(const QString& key) const { return m_toggles.value(key); }
    QLineEdit* placeholderField() const { return m_placeholder; }
    // The style choices, in the answer's order.
    const QList<std::pair<QString, QString>>& layouts() const { return m_layouts; }
    QWidget* layoutChoices() const { return m_choices; }
    void chooseLayout(const QString& key);

    // The section value as the form holds it, and the body a save sends.
    static Json valuesOf(const Json& section);
    static Json bodyOf(const Json& values);

protected:
    OwnedTask<> load(LoadMode mode) override;
    EditSession::Save saveRequest() override;

private:
    struct Loaded
    {
        Json values;
        QList<std::pair<QString, QString>> layouts;
    };

    QWidget* buildContent();
    QWidget* sliderRow(const QString& key, const QString& label, int minimum, int maximum, QWidget* parent);
    QCheckBox* switchRow(const QString& key, const QString& title, const QString& line, QVBoxLayout* layout, QWidget* parent);
    void rebuildChoices();
    void refreshValues();

    QHash<QString, QSlider*> m_sliders;
    QHash<QString, QLabel*> m_values;
    QHash<QString, QCheckBox*> m_toggles;
    QLineEdit* m_placeholder = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_choices = nullptr;
    QVBoxLayout* m_choicesLayout = nullptr;
    QButtonGroup* m_group = nullptr;
    QList<std::pair<QString, QString>> m_layouts;
    QString m_layout;
};

} // namespace orvanta::bots
